// The scene "game" built again each way a player crosses it: map to level (a level opened from
// the map's start menu) and level to map (back from a won or lost level). Each iteration times
// the one frame that carries the load: the old scene torn down, the new one built (board dealt,
// menus, offers and map screens included) and its first step; only that frame is timed (manual
// time), not the settling frames around it. Run with
// --benchmark_repetitions=N for the median over N runs.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/clock.h"
#include "engine/settings.h"
#include "engine/ui/ui_input.h"
#include "engine/world.h"
#include "kit/view/board_view.h"
#include "scenes/game.h"

namespace tb {
namespace {

constexpr double kFrame = 1.0 / 60;
// A plain moves level, as a player's second level is.
constexpr int kLevel = 2;

struct Game {
  ManualClock clock;
  World world{clock};

  Game() {
    world.set_settings(MakeMemorySettings());
    InstallUiInput(world);
    RegisterGameScene(world);
    world.scenes().Load("game");
    Settle();
  }
  void Step() {
    clock.Advance(kFrame);
    world.Step();
  }
  // Lets the screen's opening animations and routines run out between two loads.
  void Settle() {
    for (int i = 0; i < 30; ++i) Step();
  }
  bool InLevel() { return world.FindComponent<BoardView>() != nullptr; }
  // The frame that carries a load asked for before it, in milliseconds of wall time.
  double TimedStep() {
    const auto start = std::chrono::steady_clock::now();
    Step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
  }
};

void BM_MapToLevel(benchmark::State& state) {
  Game game;
  for (auto _ : state) {
    OpenLevel(game.world, kLevel);
    state.SetIterationTime(game.TimedStep() / 1000);
    if (!game.InLevel()) return state.SkipWithError("the level did not open");
    game.Settle();
    game.world.scenes().Load("game");
    game.Settle();
  }
}
BENCHMARK(BM_MapToLevel)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_LevelToMap(benchmark::State& state) {
  Game game;
  for (auto _ : state) {
    OpenLevel(game.world, kLevel);
    game.Settle();
    game.world.scenes().Load("game");
    state.SetIterationTime(game.TimedStep() / 1000);
    if (game.InLevel()) return state.SkipWithError("the map did not open");
    game.Settle();
  }
}
BENCHMARK(BM_LevelToMap)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
}  // namespace tb
