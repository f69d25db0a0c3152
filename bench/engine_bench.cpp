// Costs of the frame loop's own machinery, each beside the bare loop it must stay close to.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "engine/clock.h"
#include "engine/component.h"
#include "engine/node.h"
#include "engine/world.h"

namespace tb {
namespace {

constexpr int kRoutines = 10000;

class Host : public Component {};

Routine EveryFrame(long& resumes) {
  for (;;) {
    co_await NextFrame{};
    ++resumes;
  }
}

void BM_ResumeSuspendedRoutines(benchmark::State& state) {
  ManualClock clock;
  World world(clock);
  auto* host = world.CreateNode("host")->AddComponent<Host>();
  long resumes = 0;
  for (int i = 0; i < kRoutines; ++i) host->StartRoutine(EveryFrame(resumes));
  for (auto _ : state) {
    clock.Advance(1.0 / 60);
    world.Step();
  }
  benchmark::DoNotOptimize(resumes);
  state.SetItemsProcessed(state.iterations() * kRoutines);
}
BENCHMARK(BM_ResumeSuspendedRoutines);

void BM_CallStdFunctions(benchmark::State& state) {
  long calls = 0;
  std::vector<std::function<void()>> callbacks;
  for (int i = 0; i < kRoutines; ++i) callbacks.emplace_back([&calls] { ++calls; });
  for (auto _ : state) {
    for (auto& callback : callbacks) callback();
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(calls);
  state.SetItemsProcessed(state.iterations() * kRoutines);
}
BENCHMARK(BM_CallStdFunctions);

// The floor under any scheduler: resuming the same coroutines straight from an array of handles.
struct Bare {
  struct promise_type {
    Bare get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  std::coroutine_handle<promise_type> handle;
};
Bare BareEveryFrame(long& resumes) {
  for (;;) {
    co_await std::suspend_always{};
    ++resumes;
  }
}

void BM_ResumeBareCoroutines(benchmark::State& state) {
  long resumes = 0;
  std::vector<std::coroutine_handle<Bare::promise_type>> handles;
  for (int i = 0; i < kRoutines; ++i) handles.push_back(BareEveryFrame(resumes).handle);
  for (auto _ : state)
    for (auto h : handles) h.resume();
  for (auto h : handles) h.destroy();
  benchmark::DoNotOptimize(resumes);
  state.SetItemsProcessed(state.iterations() * kRoutines);
}
BENCHMARK(BM_ResumeBareCoroutines);

}  // namespace
}  // namespace tb

BENCHMARK_MAIN();
