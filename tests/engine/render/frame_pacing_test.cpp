/*
 * Checks the parts that decide when the next frame is drawn. The world tells how long until timed
 * work is due, the presenter tells how the picture differs from the one before, and FramePacer
 * combines such facts with input and transfers into the time of the next frame. The world tests
 * run on a ManualClock and the pacer tests on invented frame times, so none of them waits. The
 * last test stands apart and compares the glyph atlas's distance texels with a brute-force search.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/node.h"
#include "engine/render/frame_pacer.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/material.h"
#include "engine/render/sprite_registry.h"
#include "engine/render/ui_renderer.h"
#include "engine/tween.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "tests/harness/gl_fixture.h"

namespace tb {
namespace {

constexpr double kNever = FramePacer::kNever;

// Asks for fixed steps on creation, so adding it to a node is enough to give the world per-frame
// work.
class Stepped : public Component {
 protected:
  void OnCreate() override { UseFixedUpdate(); }
};

Routine WaitGame(double seconds) { co_await WaitSeconds{seconds}; }
Routine WaitReal(double seconds) { co_await WaitRealSeconds{seconds}; }
Routine EveryFrame() {
  for (;;) co_await NextFrame{};
}
// Keeps the pointer for as long as the routine lives, so the flag has to outlive the world that
// runs it.
Routine Until(bool* flag) {
  co_await WaitUntil::Unbound([flag] { return *flag; });
}

// What the frame loop reads from the world to know how long it may sleep.
TEST(WorldDue, IsTheTimeToTheNextTimedWaitOrZeroForPerFrameWork) {
  struct Case {
    std::string name;
    std::function<void(World&)> setup;
    double due;
  };
  // Static, so it outlives each row's world and the setup functions can use it without a capture.
  static bool never = false;
  // A game-time wait is divided by the time scale: 2 seconds at half speed are due in 4 real ones,
  // and at scale 0 they never come due. Real-time waits ignore the scale. With several waits the
  // earliest counts, here 0.75 out of 3, 0.75 and 1, and work needed in each frame gives 0. An
  // endless tween adds nothing, because the pacer is told of it separately and draws it at a lower
  // rate.
  const std::vector<Case> cases = {
      {.name = "nothing", .setup = [](World&) {}, .due = kNever},
      {.name = "game-time wait", .setup = [](World& w) { w.StartRoutine(WaitGame(2)); }, .due = 2},
      {.name = "game time at half speed",
       .setup =
           [](World& w) {
             w.set_time_scale(0.5);
             w.StartRoutine(WaitGame(2));
           },
       .due = 4},
      {.name = "game time frozen",
       .setup =
           [](World& w) {
             w.set_time_scale(0);
             w.StartRoutine(WaitGame(2));
           },
       .due = kNever},
      {.name = "real-time wait with game time frozen",
       .setup =
           [](World& w) {
             w.set_time_scale(0);
             w.StartRoutine(WaitReal(1.5));
           },
       .due = 1.5},
      {.name = "the earliest of several",
       .setup =
           [](World& w) {
             w.StartRoutine(WaitGame(3));
             w.CallLaterUnbound(0.75, [] {});
             w.StartRoutine(WaitReal(1));
           },
       .due = 0.75},
      {.name = "a routine every frame",
       .setup = [](World& w) { w.StartRoutine(EveryFrame()); },
       .due = 0},
      {.name = "a condition", .setup = [](World& w) { w.StartRoutine(Until(&never)); }, .due = 0},
      {.name = "a tween that ends",
       .setup = [](World& w) { w.tweens().Scale(w.CreateNode("n"), 2.f, 1); },
       .due = 0},
      {.name = "a tween that loops for ever is left to the caller",
       .setup =
           [](World& w) {
             w.tweens().Rotate(w.CreateNode("n"), 360, 2).SetLoops(-1);
             w.StartRoutine(WaitGame(5));
           },
       .due = 5},
      {.name = "a posted call", .setup = [](World& w) { w.Post([] {}); }, .due = 0},
      {.name = "components with fixed steps",
       .setup = [](World& w) { w.CreateNode("n")->AddComponent<Stepped>(); },
       .due = 0},
      {.name = "fixed steps of a hidden node",
       .setup =
           [](World& w) {
             Node* n = w.CreateNode("n");
             n->AddComponent<Stepped>();
             n->SetActive(false);
           },
       .due = kNever},
  };
  for (const Case& c : cases) {
    // A new clock and world for each row, so routines and time scale do not carry over. The world
    // is not stepped, so the answer has to be right straight after the setup.
    ManualClock clock;
    World world(clock);
    c.setup(world);
    EXPECT_DOUBLE_EQ(world.SecondsUntilDue(), c.due) << c.name;
  }
}

TEST(WorldDue, CountsDownAsTimePassesAndWakesWhoeverPosts) {
  ManualClock clock;
  World world(clock);
  world.StartRoutine(WaitGame(2));
  clock.Advance(0.25);  // under the longest frame the world counts
  // The wait shrinks as the world is stepped: 2 - 0.25 leaves 1.75.
  world.Step();
  EXPECT_DOUBLE_EQ(world.SecondsUntilDue(), 1.75);
  Node* spinner = world.CreateNode("spinner");
  world.tweens().Rotate(spinner, 360, 2).SetLoops(-1);
  // An endless tween is in both counts, so a caller can tell whether the running tweens are all
  // decoration by comparing them.
  EXPECT_EQ(world.tweens().endless(), 1u);
  EXPECT_EQ(world.tweens().size(), 1u);

  int wakes = 0;
  world.set_wake([&wakes] { ++wakes; });
  world.Post([] {});
  // The wake function runs within Post, without a step. A loop that sleeps until the next due time
  // would otherwise leave the posted call waiting.
  EXPECT_EQ(wakes, 1);
}

// The pacing rule of frame_pacer.h, one row per reason, frames starting at t = 10.
TEST(FramePacer, DrawsAtFullRateForMoversAtDecorationRateForDecorationAndSleepsOtherwise) {
  using F = FramePacer::Frame;
  // Rates are in frames per second, so their inverses are the seconds between two frames.
  const double full = 1 / FramePacer::kFullRate, deco = 1 / FramePacer::kDecorationRate;
  struct Case {
    std::string name;
    F frame;
    double next;  // seconds after the frame's start
  };
  // A frame that took 2 ms and has no reason for another. Start and end differ so that the rows
  // show which one a delay is counted from: the longest sleep runs from the end, hence 0.002 +
  // kMaxSleep, but a due routine or a frame interval from the start.
  const F still{.start = 10, .end = 10.002, .change = FrameChange::kNone};
  // Copies the still frame and changes what a row is about, so the other reasons stay out of the
  // result.
  auto with = [&still](auto change) {
    F f = still;
    change(f);
    return f;
  };
  // Endless tweens lower the rate even when the picture changed, since that change is taken to be
  // theirs. A routine due in 0.01 s still comes before the decoration interval. In the last row
  // the frame ended 0.5 s after it started, past its full-rate slot, so the next one starts at
  // once and not in the past.
  const std::vector<Case> cases = {
      {"nothing moves: asleep at most kMaxSleep", still, 0.002 + FramePacer::kMaxSleep},
      {"a routine due soon", with([](F& f) { f.world_due = 0.1; }), 0.1},
      {"per-frame work", with([](F& f) { f.world_due = 0; }), full},
      {"a picture changed by a component", with([](F& f) { f.change = FrameChange::kChanged; }),
       full},
      {"endless tweens", with([](F& f) { f.endless_tweens = 2; }), deco},
      {"endless tweens that changed the picture",
       with([](F& f) { f.endless_tweens = 1, f.change = FrameChange::kChanged; }), deco},
      {"light bands only", with([](F& f) { f.change = FrameChange::kLightOnly; }), deco},
      {"decoration, but a routine due sooner",
       with([](F& f) { f.endless_tweens = 1, f.world_due = 0.01; }), 0.01},
      {"transfers in flight are polled at full rate", with([](F& f) { f.http_in_flight = true; }),
       full},
      {"a caret blinks", with([](F& f) { f.next_change = 0.2; }), 0.2},
      {"input", with([](F& f) { f.input = true; }), full},
      {"never before the frame ended", with([](F& f) { f.end = 10.5, f.world_due = 0; }), 0.5},
  };
  for (const Case& c : cases) {
    // New for each row, because a pacer remembers recent input and would keep the rows after
    // "input" at full rate.
    FramePacer pacer;
    EXPECT_NEAR(pacer.NextFrameAt(c.frame) - c.frame.start, c.next, 1e-9) << c.name;
  }
}

// One pacer sees all three frames, as the time of the last input is kept inside it. The later
// frames lie 0.1 s before and 0.1 s after the end of kBusyAfterInput, so they enclose the moment
// at which it may sleep again.
TEST(FramePacer, StaysAtFullRateForAWhileAfterInput) {
  FramePacer pacer;
  FramePacer::Frame f{.start = 0, .end = 0, .input = true, .change = FrameChange::kNone};
  EXPECT_NEAR(pacer.NextFrameAt(f), 1 / FramePacer::kFullRate, 1e-9);
  f.input = false;
  f.start = f.end = FramePacer::kBusyAfterInput - 0.1;
  EXPECT_NEAR(pacer.NextFrameAt(f) - f.start, 1 / FramePacer::kFullRate, 1e-9) << "a fling glides";
  f.start = f.end = FramePacer::kBusyAfterInput + 0.1;
  EXPECT_NEAR(pacer.NextFrameAt(f) - f.start, FramePacer::kMaxSleep, 1e-9);
}

class FrameChanges : public testing::GlRenderTest {
 protected:
  // The change is read after drawing, as it belongs to the frame just rendered.
  FrameChange Render() {
    presenter_->Render(world_);
    return presenter_->last_change();
  }
};

// Each result compares with the render before it, so the steps depend on their order. A second
// render without a change in between shows that the first one took the new state as its reference.
TEST_F(FrameChanges, SayWhetherThePictureDiffersFromTheOneShown) {
  Image* red = Rect(canvas_, "Red", {0, 0}, {200, 200}, {1, 0, 0, 1});
  EXPECT_EQ(Render(), FrameChange::kChanged) << "the first frame";
  EXPECT_EQ(Render(), FrameChange::kNone);
  Frame();
  EXPECT_EQ(Render(), FrameChange::kNone) << "time alone changes nothing";

  red->node().set_local_position({10, 0, 0});
  EXPECT_EQ(Render(), FrameChange::kChanged) << "moved";
  red->set_color({1, 0, 0, 0.5f});
  EXPECT_EQ(Render(), FrameChange::kChanged) << "recoloured";
  Node* label = canvas_->AddChild("Label");
  label->set_size({600, 100});
  auto* text = label->AddComponent<Text>();
  text->set_text("5");
  EXPECT_EQ(Render(), FrameChange::kChanged) << "a text appeared";
  EXPECT_EQ(Render(), FrameChange::kNone);
  text->set_text("4");
  EXPECT_EQ(Render(), FrameChange::kChanged) << "a text changed";
  // Nothing in the scene changed here; dropping the remembered picture is enough to have it drawn
  // again.
  presenter_->renderer().Invalidate();
  EXPECT_EQ(Render(), FrameChange::kChanged) << "the surface lost its picture";

  // A screenshot draws whatever the last frame was, and the window is drawn again after it.
  EXPECT_FALSE(presenter_->Capture(world_).empty());
  EXPECT_EQ(Render(), FrameChange::kChanged);

  Sprites(world_).Add("grey", Bitmap(4, 4));
  red->set_sprite("grey");
  auto* material = red->node().AddComponent<Material>();
  material->set_shader("UI/FlowLight");
  // The new sprite and shader count as an ordinary change first. Only the next render, with
  // nothing but time passing in between, can be put down to the light band.
  EXPECT_EQ(Render(), FrameChange::kChanged);
  Frame();
  EXPECT_EQ(Render(), FrameChange::kLightOnly) << "only the light band moved on";
}

// Each glyph's distance texels against a search of its own half-covered texels.
TEST(GlyphDistances, AreTheDistanceToTheGlyphsInkInQuarterTexels) {
  GlyphAtlas& atlas = DefaultGlyphAtlas();
  if (!atlas.font()) GTEST_SKIP() << "no font on this machine";
  // Glyphs rasterised before distances were asked for get theirs then; later ones at once.
  atlas.Get('o', 37, true);
  atlas.Get('!', 37, true);
  atlas.EnableDistances();
  // In this test 'o' and '!' were requested before distances were enabled and 体 only after, so
  // both ways of filling them are compared.
  for (uint32_t code_point : {uint32_t{'o'}, uint32_t{0x4F53} /* 体 */, uint32_t{'!'}}) {
    const AtlasGlyph* g = atlas.Get(code_point, 37, true);
    ASSERT_NE(g, nullptr);
    ASSERT_GT(g->width, 0);
    // Reads a texel by its place within the glyph. The atlas is stored row by row, kSize texels to
    // a row, and the glyph's corner is added to reach its own part.
    const auto at = [&](const std::vector<uint8_t>& texels, int x, int y) {
      return texels[static_cast<size_t>(g->y + y) * GlyphAtlas::kSize + g->x + x];
    };
    std::vector<std::pair<int, int>> ink;
    // A texel counts as ink from half coverage on, 128 of 255.
    for (int y = 0; y < g->height; ++y)
      for (int x = 0; x < g->width; ++x)
        if (at(atlas.pixels(), x, y) >= 128) ink.emplace_back(x, y);
    ASSERT_FALSE(ink.empty());
    int wrong = 0;
    for (int y = 0; y < g->height; ++y)
      for (int x = 0; x < g->width; ++x) {
        // Starts above any distance possible inside the glyph, so the first ink texel replaces it.
        double nearest = 1e9;
        for (auto [ix, iy] : ink) nearest = std::min(nearest, std::hypot(x - ix, y - iy));
        // Ink 3 texels across and 4 down is 5 texels away and should be stored as 5 *
        // kDistanceSteps. The result is capped at 255, the most a byte holds.
        const double expected = std::min(255.0, std::round(nearest * GlyphAtlas::kDistanceSteps));
        // Both values are whole numbers, so the tolerance of 0.5 lets no wrong step through.
        // Counting the misses gives one failure per glyph instead of one per texel.
        wrong += std::abs(at(atlas.distances(), x, y) - expected) > 0.5;
      }
    EXPECT_EQ(wrong, 0) << "glyph U+" << std::hex << code_point;
    // Looks at the row just above the glyph's box, so it relies on the atlas leaving at least one
    // free row there; g->y must not be 0.
    EXPECT_EQ(atlas.distances()[static_cast<size_t>(g->y - 1) * GlyphAtlas::kSize + g->x], 255)
        << "texels of no glyph are far from every glyph";
  }
}

}  // namespace
}  // namespace tb
