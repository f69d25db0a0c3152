// The map left alone, frame after frame: what its labels and screens do while nothing they show
// changes. Each iteration is one frame of 1/60 s on the manual clock (step only, no drawing).
// Counters per frame:
//   text_writes  labels written (every Text's writes, changed or not): 0 but on the frames where
//                a shown number changes, here the lives countdown once a second;
//   awake        frames after which the loop could not sleep (World::SecondsUntilDue() of 0);
//   sleep_s      the mean time the loop could sleep after a frame, capped at one second.
// With the lives full nothing counts down, and the map should write no text at all.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "engine/clock.h"
#include "engine/node.h"
#include "engine/settings.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_input.h"
#include "engine/world.h"
#include "kit/resources/resources_keeper.h"
#include "scenes/game.h"

namespace tb {
namespace {

constexpr double kFrame = 1.0 / 60;

uint64_t TextWrites(World& world) {
  uint64_t writes = 0;
  for (const auto& root : world.roots())
    for (const Text* text : root->GetComponentsInChildren<Text>(true)) writes += text->writes();
  return writes;
}

void BM_IdleMapFrame(benchmark::State& state) {
  const bool counting_down = state.range(0) == 1;
  ManualClock clock;
  World world(clock);
  world.set_settings(MakeMemorySettings());
  InstallUiInput(world);
  RegisterGameScene(world);
  world.scenes().Load("game");
  const auto step = [&] {
    clock.Advance(kFrame);
    world.Step();
  };
  step();  // the map is built at the end of this frame, with the offline player's counters
  ResourcesKeeper& keeper = ResourcesKeeper::Current();
  keeper.counts().heartContainer = 5;
  keeper.counts().heartNum = counting_down ? 4 : 5;
  // Half an hour: no life comes while measuring, and the shown number turns every second.
  keeper.lives_countdown().set_remaining_seconds(30 * 60);
  // The map's opening (its menus, the start button's first hints) is not idle.
  for (int i = 0; i < 600; ++i) step();

  const uint64_t writes_before = TextWrites(world);
  int64_t awake = 0;
  double sleep = 0;
  for (auto _ : state) {
    step();
    const double due = world.SecondsUntilDue();
    if (due == 0) ++awake;
    sleep += std::min(due, 1.0);
  }
  const auto frames = static_cast<double>(state.iterations());
  state.counters["text_writes"] = static_cast<double>(TextWrites(world) - writes_before) / frames;
  state.counters["awake"] = static_cast<double>(awake) / frames;
  state.counters["sleep_s"] = sleep / frames;
}
BENCHMARK(BM_IdleMapFrame)
    ->ArgName("counting_down")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(60 * 60)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tb
