#include "engine/script.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/log.h"
#include "engine/ui/back_key.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_input.h"
#include "tests/harness/game_fixture.h"

namespace tb {
namespace {

// A small screen: a button that counts its taps into a label, and a panel the back key hides.
void BuildScreen(World& world, int& taps) {
  Node* canvas = world.CreateNode("Canvas");
  canvas->AddComponent<Canvas>();
  Node* button = canvas->AddChild("Button");
  button->set_size({300, 120});
  button->AddComponent<Image>();
  auto* click = button->AddComponent<Button>();
  auto* label = canvas->AddChild("Label")->AddComponent<Text>();
  label->set_text("taps: 0");
  // The listener holds `taps` by reference, so the counter must outlive any tap. It is raised
  // before the text is built: the first tap shows "taps: 1".
  click->on_click().AddListener(
      label, [&taps, label] { label->set_text("taps: " + std::to_string(++taps)); });
  Node* panel = canvas->AddChild("Panel");
  BackKeyOf(world).Add(nullptr, [panel] { panel->SetActive(false); });
}

class ScriptTest : public testing::GameTest {
 protected:
  // Members are initialised before the constructor body runs, so taps_ is already 0 when the
  // listener takes its reference.
  ScriptTest() { BuildScreen(world_, taps_); }

  // Runs the script frame by frame until it quits (or a generous frame budget runs out).
  int Play(const std::string& text) {
    std::string error;
    auto script = ScriptRunner::Parse("demo.script", text, &error);
    EXPECT_TRUE(script) << error;
    if (!script) return -1;
    script->set_wall_clock(clock_);
    for (int frame = 0; frame < 10000 && !world_.quit_requested(); ++frame) {
      Frame();
      script->Tick(world_, nullptr);
    }
    return world_.quit_requested() ? world_.exit_code() : -1;
  }

  int taps_ = 0;
};

TEST_F(ScriptTest, AScenarioThatHoldsExitsWithZero) {
  EXPECT_EQ(Play(R"(# taps and the back key
check_text Canvas/Label "taps: 0"
tap Canvas/Button
wait_text Canvas/Label "taps: 1" 2
tap Canvas/Button
frames 3
check_text Canvas/Label "taps: 2"
check_visible Canvas/Panel
back
wait_hidden Canvas/Panel 1
wait 0.5
screenshot shot.png
)"),
            0);
  EXPECT_EQ(taps_, 2);
}

TEST_F(ScriptTest, AFailedCheckExitsNonZeroAndNamesTheLine) {
  struct Case {
    const char* script;
    const char* expected_in_log;
  };
  const Case cases[] = {
      {"tap Canvas/Button\ncheck_text Canvas/Label \"taps: 5\"\n",
       "demo.script:2: expected \"taps: 5\", Canvas/Label shows \"taps: 1\""},
      {"wait_visible Canvas/Nowhere 0.5\n", "demo.script:1: timed out waiting for Canvas/Nowhere"},
      {"\n\ntap Canvas/Missing\n", "demo.script:3: no node at Canvas/Missing"},
      {"check_hidden Canvas/Panel\n", "demo.script:1: Canvas/Panel is shown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    LogCapture log;
    ManualClock clock;
    World world(clock);  // a fresh game for each case
    int taps = 0;
    BuildScreen(world, taps);
    InstallUiInput(world);
    std::string error;
    auto script = ScriptRunner::Parse("demo.script", c.script, &error);
    ASSERT_TRUE(script) << error;
    script->set_wall_clock(clock);
    for (int i = 0; i < 600 && !world.quit_requested(); ++i) {
      clock.Advance(1.0 / 60);
      world.Step();
      script->Tick(world, nullptr);
    }
    EXPECT_EQ(world.exit_code(), 1);
    EXPECT_TRUE(log.Contains(c.expected_in_log)) << log.Joined();
  }
}

// A time-out runs out only once both the run's own time and the wall clock have passed it: a
// fixed-step run racing ahead of the wall clock still gives a server reply the time it names, and
// a machine too busy to keep up with game time still gives an animation its time.
TEST_F(ScriptTest, ATimeOutRunsOutOnlyWhenBothClocksHavePassedIt) {
  ScriptVerb game_wait;
  game_wait.run = [](World&, const std::vector<std::string>&, double waited, std::string& failure) {
    if (waited < 2) return ScriptVerb::Outcome::kWait;
    failure = "the game verb timed out";
    return ScriptVerb::Outcome::kFail;
  };
  ScriptRunner::RegisterVerb("game_wait", std::move(game_wait));
  struct Case {
    const char* script;
    double game_step;           // per frame
    double wall_step;           // per frame
    int frames_before_timeout;  // 0: does not time out within the frames tried
  };
  const Case cases[] = {
      // Game time runs ten times ahead of the wall: the wall's 2 s decide.
      {"wait_visible Canvas/Nowhere 2\n", 0.1, 0.01, 200},
      {"wait_hidden Canvas/Label 2\n", 0.1, 0.01, 200},
      {"wait_text Canvas/Label \"never\" 2\n", 0.1, 0.01, 200},
      {"game_wait\n", 0.1, 0.01, 200},
      // The wall runs ten times ahead of game time: the game's 2 s decide.
      {"wait_visible Canvas/Nowhere 2\n", 0.01, 0.1, 200},
      {"game_wait\n", 0.01, 0.1, 200},
      // The default time-out of 10 s, on the wall clock.
      {"wait_visible Canvas/Nowhere\n", 1, 0.01, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    LogCapture log;
    ManualClock game_clock;
    ManualClock wall_clock;
    World world(game_clock);
    int taps = 0;
    BuildScreen(world, taps);
    std::string error;
    auto script = ScriptRunner::Parse("demo.script", c.script, &error);
    ASSERT_TRUE(script) << error;
    script->set_wall_clock(wall_clock);
    int frames = 0;
    // The first frame starts the wait; each later one adds a step to both clocks.
    for (; frames < 5000 && !world.quit_requested(); ++frames) {
      game_clock.Advance(c.game_step);
      wall_clock.Advance(c.wall_step);
      world.Step();
      script->Tick(world, nullptr);
    }
    EXPECT_EQ(world.exit_code(), 1);
    // Within a frame of the slower clock's bound (floating steps may land either side of it).
    EXPECT_NEAR(frames, c.frames_before_timeout + 1, 1.5) << log.Joined();
  }
}

// A windowed run sleeps between frames: the script says how soon it needs the next one.
TEST_F(ScriptTest, SaysHowSoonItWantsItsNextFrame) {
  constexpr double kNever = std::numeric_limits<double>::infinity();
  struct Case {
    const char* script;
    double seconds;  // played before asking
    double due;
  };
  const Case cases[] = {
      {"tap Canvas/Button\nwait 5\n", 0, 0},         // the tap is handled in the next frame
      {"wait 5\n", 0, 5},                            // the whole wait
      {"wait 5\n", 2, 3},                            // the rest of it
      {"frames 100\n", 0.5, 0},                      // every frame counts
      {"wait_visible Canvas/Gone 10\n", 1, kNever},  // the world's own wakes bring the frames
      {"wait_text Canvas/Label \"taps: 9\" 10\n", 1, kNever},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::string error;
    auto script = ScriptRunner::Parse("due.script", c.script, &error);
    ASSERT_TRUE(script) << error;
    Frame();
    script->Tick(world_, nullptr);
    for (double played = 0; played + 1e-9 < c.seconds; played += kFrame) {
      Frame();
      script->Tick(world_, nullptr);
    }
    if (c.due == kNever)
      EXPECT_EQ(script->seconds_until_due(), kNever);
    else
      EXPECT_NEAR(script->seconds_until_due(), c.due, 0.02);
  }
}

TEST_F(ScriptTest, TheTextFitCheckPassesWhenEveryTextFits) {
  Node& label = world_.Get("Canvas/Label");
  label.set_size({400, 80});
  EXPECT_EQ(Play("check_text_fit\ncheck_text_fit Canvas\n"), 0);
}

TEST_F(ScriptTest, TheTextFitCheckFailsNamingTheTextAndTheLanguage) {
  Node& label = world_.Get("Canvas/Label");
  LogCapture log;
  label.set_size({20, 80});  // "taps: 0" on one line no longer fits its width
  label.GetComponent<Text>()->set_wrap(false);
  world_.settings().SetString("Language", "En");
  EXPECT_EQ(Play("check_text_fit Canvas\n"), 1);
  EXPECT_TRUE(log.Contains("demo.script:1: 1 text does not fit (listed above)")) << log.Joined();
  EXPECT_TRUE(log.Contains("text-fit: overflows Canvas/Label [En] \"taps: 0\"")) << log.Joined();
}

TEST_F(ScriptTest, MalformedScriptsAreRefusedWithTheLine) {
  const char* cases[][2] = {
      {"tap\n", "demo.script:1: wrong number of arguments"},
      {"check_text A \"open\n", "demo.script:1: unclosed quote"},
      {"# fine\njump A\n", "demo.script:2: unknown command \"jump\""},
      {"wait soon\n", "demo.script:1: bad seconds: \"soon\" is not a number"},
  };
  for (auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ScriptRunner::Parse("demo.script", c[0], &error));
    EXPECT_NE(error.find(c[1]), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace tb
