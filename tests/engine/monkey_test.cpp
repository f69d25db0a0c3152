// The monkey on a small planted game: a counter with an Earn button, and a dialog opened from
// the base screen that closes with Ok, Close and the back key. Each planted fault takes one of
// those away; the monkey must find it, and must find nothing in the sound game.
#include "engine/monkey.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/clock.h"
#include "engine/node.h"
#include "engine/ui/back_key.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_input.h"
#include "engine/ui_driver.h"
#include "engine/world.h"

namespace tb {
namespace {

// Build and Hooks copy this struct into their lambdas, where each flag switches off one effect. A
// value-initialised Faults is the sound game.
struct Faults {
  bool dialog_without_way_out = false;
  bool counter_not_updated = false;
  bool request_never_ends = false;
};

// The planted game's state beside its nodes: the record the counter label must show.
struct PlantedGame {
  // The lambdas made by Build and Hooks hold this struct by reference, so it has to stay in place
  // for as long as the world is stepped.
  int coins = 0;
  bool request_out = false;
  int request_frames = 0;
  Node* dialog = nullptr;
  Text* label = nullptr;
};

Node* Add(Node* parent, const std::string& name, Vec2 at, Vec2 size) {
  Node* node = parent->AddChild(name);
  node->set_local_position({at.x, at.y, 0});
  node->set_size(size);
  return node;
}

// Rectangles are centred on their position: a button 300 wide at x = -300 covers -450 to -150, so
// Earn and Send (at x = 300) do not overlap.
Button* AddButton(Node* parent, const std::string& name, Vec2 at) {
  Node* node = Add(parent, name, at, {300, 120});
  node->AddComponent<Image>();
  return node->AddComponent<Button>();
}

Node* AddCanvas(World& world, const std::string& name, DrawLayer layer) {
  Node* root = world.CreateNode(name);
  root->set_size({1080, 1920});
  root->AddComponent<Canvas>()->set_layer(layer);
  return root;
}

void Build(World& world, PlantedGame& game, const Faults& faults) {
  Node* base = AddCanvas(world, "Game", DrawLayer::kScreen);
  game.label = Add(base, "Coins", {0, 700}, {300, 100})->AddComponent<Text>();
  game.label->set_text("0");
  AddButton(base, "Earn", {-300, 0})->on_click().AddUnboundListener([&game, faults] {
    game.coins += 10;
    if (!faults.counter_not_updated) game.label->set_text(std::to_string(game.coins));
  });
  AddButton(base, "Send", {300, 0})->on_click().AddUnboundListener([&game] {
    game.request_out = true;
  });
  // The listener reads game.dialog when it is clicked, not when it is wired, so it can be added
  // before the dialog exists.
  AddButton(base, "Open", {0, -300})->on_click().AddUnboundListener([&game] {
    game.dialog->SetActive(true);
  });

  Node* dialogs = AddCanvas(world, "Dialogs", DrawLayer::kOverScreen);
  game.dialog = Add(dialogs, "Dialog", {0, 0}, {1080, 1920});
  Add(game.dialog, "Dim", {0, 0}, {1080, 1920})->AddComponent<Image>();
  Node* panel = Add(game.dialog, "Panel", {0, 0}, {800, 600});
  panel->AddComponent<Image>();
  // One closure serves Ok, Close and the back key, so the fault blocks the three ways out together
  // while the listeners themselves still run.
  auto close = [&game, faults] {
    if (!faults.dialog_without_way_out) game.dialog->SetActive(false);
  };
  AddButton(panel, "Ok", {-150, -150})->on_click().AddUnboundListener(close);
  AddButton(panel, "Close", {300, 230})->on_click().AddUnboundListener(close);
  // No listener: a tap here is a legal action that leaves the dialog open, even in the sound game.
  AddButton(panel, "Nothing", {150, 0});
  BackKeyOf(world).Add(nullptr, close);
  game.dialog->SetActive(false);
}

MonkeyGame Hooks(PlantedGame& game, const Faults& faults) {
  MonkeyGame hooks;
  hooks.busy = [&game, faults](World&) {
    // A request that ends by itself two frames later, unless the fault keeps it out for good.
    if (!game.request_out) return false;
    // Each call counts one frame of the request: calls 1 and 2 return true and call 3 ends it. The
    // counter is never reset, but a request ends on a multiple of three, so the next one starts
    // from the same phase. With the fault the && stops before the increment.
    if (!faults.request_never_ends && ++game.request_frames % 3 == 0) game.request_out = false;
    return game.request_out;
  };
  // An empty string means that the label and the record agree; any other text is the finding that
  // the case table below looks for in the report.
  hooks.check = [&game](World&) -> std::string {
    if (game.label->text() == std::to_string(game.coins)) return "";
    return "Game/Coins shows " + game.label->text() + ", the record says " +
           std::to_string(game.coins);
  };
  return hooks;
}

struct Outcome {
  Monkey::Status status;
  std::string report;
};

// Plays one seeded run on a clock moved by hand, so real time plays no part. The loop gives up
// after 60 * 600 = 36000 frames, ten simulated minutes; a monkey still undecided then comes back
// as kRunning, which matches no expected status.
Outcome Play(const Faults& faults, uint64_t seed, double seconds = 120) {
  ManualClock clock;
  World world(clock);
  InstallUiInput(world);
  PlantedGame game;
  Build(world, game, faults);
  MonkeyOptions options;
  options.seed = seed;
  options.seconds = seconds;
  options.stuck_actions = 30;
  options.busy_limit_seconds = 30;
  Monkey monkey(options, Hooks(game, faults));
  for (int frame = 0; frame < 60 * 600 && monkey.status() == Monkey::Status::kRunning; ++frame) {
    clock.Advance(1.0 / 60);
    world.Step();
    monkey.Tick(world);
  }
  return {monkey.status(), monkey.report()};
}

TEST(Monkey, FindsEachPlantedFaultAndNothingInTheSoundGame) {
  // The findings stop where the measured seconds go on, as in "30.", so the fraction is not
  // pinned. The 30 actions and 30 seconds come from the options set in Play.
  struct Case {
    const char* name;
    Faults faults;
    Monkey::Status status;
    std::string finding;
  } cases[] = {
      {"sound", {}, Monkey::Status::kPassed, "no finding in"},
      {"dialog without a way out",
       {.dialog_without_way_out = true},
       Monkey::Status::kFailed,
       "the screen Dialogs/Dialog could not be left in 30 actions"},
      {"counter not updated",
       {.counter_not_updated = true},
       Monkey::Status::kFailed,
       "Game/Coins shows 0, the record says 10 (for 5."},
      {"request that never ends",
       {.request_never_ends = true},
       Monkey::Status::kFailed,
       "a request has been out for 30."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = Play(c.faults, 11);
    EXPECT_EQ(run.status, c.status) << run.report;
    EXPECT_NE(run.report.find(c.finding), std::string::npos) << run.report;
    EXPECT_NE(run.report.find("seed 11"), std::string::npos) << run.report;
  }
}

// The report ends with the actions that led there, as script lines a scenario can replay.
TEST(Monkey, AFindingListsTheLastActionsAsScriptLines) {
  const Outcome run = Play({.dialog_without_way_out = true}, 11);
  ASSERT_EQ(run.status, Monkey::Status::kFailed);
  const size_t list = run.report.find("\nthe last 25 of ");
  ASSERT_NE(list, std::string::npos) << run.report;
  EXPECT_NE(run.report.find("\ntap Dialogs/Dialog/Panel/Nothing  # ", list), std::string::npos);
  EXPECT_NE(run.report.find("\nback  # ", list), std::string::npos);
  // Searched from the start of the report: the monkey needs 30 actions in the dialog to call it
  // stuck and the list holds 25, so the opening tap has dropped out of it.
  EXPECT_NE(run.report.find("it showed after tap Game/Open  # "), std::string::npos)
      << "the tap that opened the dialog is named, though it is older than the last actions";
}

TEST(Monkey, TheSameSeedPlaysTheSameActions) {
  // A failing run is compared because its report lists the last actions, so the text differs when
  // the play does.
  const Faults trap{.dialog_without_way_out = true};
  EXPECT_EQ(Play(trap, 5).report, Play(trap, 5).report);
  EXPECT_NE(Play(trap, 5).report, Play(trap, 6).report);
}

// What the monkey may press: only what a player's tap would reach now.
TEST(Monkey, PressesOnlyWidgetsATapWouldReach) {
  ManualClock clock;
  World world(clock);
  InstallUiInput(world);
  PlantedGame game;
  Build(world, game, {});
  auto paths = [&] {
    std::vector<std::string> out;
    for (const Node* node : PressableWidgets(world)) out.push_back(node->Path());
    return out;
  };
  world.Step();
  EXPECT_EQ(paths(), (std::vector<std::string>{"Game/Earn", "Game/Send", "Game/Open"}));
  EXPECT_TRUE(ScreensOf(world).empty());

  world.Get("Game/Send").Require<Button>().set_interactable(false);
  game.dialog->SetActive(true);
  world.Step();
  // Nothing is listed although it has no listener: what counts is whether a tap reaches the
  // button, not whether it does anything.
  EXPECT_EQ(paths(),
            (std::vector<std::string>{"Dialogs/Dialog/Panel/Ok", "Dialogs/Dialog/Panel/Close",
                                      "Dialogs/Dialog/Panel/Nothing"}))
      << "the dim layer covers the base screen";
  ASSERT_EQ(ScreensOf(world).size(), 1u);
  EXPECT_EQ(ScreensOf(world)[0]->Path(), "Dialogs/Dialog");
}

}  // namespace
}  // namespace tb
