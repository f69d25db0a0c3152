// The game scene on the software renderer at the default window (540x960): a frame of the level
// map (699 levels), a frame of a level while moves play, and the frame work of a still map or
// board without drawing.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "assets/gen/art.h"
#include "engine/clock.h"
#include "engine/render/gl_presenter.h"
#include "engine/render/ui_renderer.h"
#include "engine/settings.h"
#include "engine/ui/ui_input.h"
#include "engine/world.h"
#include "kit/level/level_controller.h"
#include "kit/view/board_view.h"
#include "scenes/game.h"

namespace tb {
namespace {

constexpr double kFrame = 1.0 / 60;

struct Game {
  ManualClock clock;
  World world{clock};

  explicit Game(int level) {
    world.set_settings(MakeMemorySettings());
    InstallUiInput(world);
    RegisterGameScene(world);
    if (level > 0)
      OpenLevel(world, level);
    else
      world.scenes().Load("game");
    for (int i = 0; i < 30; ++i) Step();
  }
  void Step() {
    clock.Advance(kFrame);
    world.Step();
  }
  // Keeps moves coming: the hint's move whenever the board takes one.
  void Play() {
    auto* view = world.FindComponent<BoardView>();
    auto* controller = world.FindComponent<LevelController>();
    if (view && controller && view->ready())
      if (auto hint = controller->Hint()) view->PlayMove(*hint);
  }
};

std::unique_ptr<GlPresenter> Open() {
  InstallGeneratedArt();
  PresenterOptions options;
  options.headless = true;
  options.width = 540;
  options.height = 960;
  return GlPresenter::Open(options);
}

void BM_MapFrame(benchmark::State& state) {
  auto presenter = Open();
  if (!presenter) return state.SkipWithError("no GL context");
  Game game(0);
  presenter->Render(game.world);
  for (auto _ : state) {
    game.Step();
    presenter->Render(game.world);
    glFinish();
  }
  state.counters["draw_calls"] = presenter->renderer().stats().draw_calls;
}
BENCHMARK(BM_MapFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LevelInPlayFrame(benchmark::State& state) {
  auto presenter = Open();
  if (!presenter) return state.SkipWithError("no GL context");
  // A long moves level, so the moves do not run out while measuring.
  Game game(2);
  presenter->Render(game.world);
  for (auto _ : state) {
    game.Play();
    game.Step();
    presenter->Render(game.world);
    glFinish();
  }
  state.counters["draw_calls"] = presenter->renderer().stats().draw_calls;
}
BENCHMARK(BM_LevelInPlayFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StillBoardFrame(benchmark::State& state) {
  auto presenter = Open();
  if (!presenter) return state.SkipWithError("no GL context");
  Game game(1);
  presenter->Render(game.world);
  for (auto _ : state) {
    game.Step();
    presenter->Render(game.world);
    glFinish();
  }
}
BENCHMARK(BM_StillBoardFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The frame loop's own work on a still screen, nothing drawn.
void BM_StillMapStep(benchmark::State& state) {
  Game game(0);
  for (auto _ : state) game.Step();
}
BENCHMARK(BM_StillMapStep)->Unit(benchmark::kMicrosecond);

void BM_StillBoardStep(benchmark::State& state) {
  Game game(1);
  for (auto _ : state) game.Step();
}
BENCHMARK(BM_StillBoardStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tb
