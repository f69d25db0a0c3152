// Costs of the frame loop's own machinery, each beside the bare loop it must stay close to.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "engine/clock.h"
#include "engine/component.h"
#include "engine/node.h"
#include "engine/tween.h"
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

constexpr int kNodes = 5000;
constexpr int kTweens = 200;

class Idle : public Component {
 protected:
  void OnUpdate() override {}
};

// An idle frame of a scene: 5,000 nodes with a component each, 200 running tweens (looping so they
// never end), nothing else.
void BM_IdleFrame(benchmark::State& state) {
  ManualClock clock;
  World world(clock);
  Node* root = world.CreateNode("Canvas");
  std::vector<Node*> nodes;
  for (int i = 0; i < kNodes; ++i) {
    Node* parent = i % 10 == 0 ? root : nodes[i - i % 10];  // groups of ten, two levels deep
    nodes.push_back(parent->AddChild("n"));
    nodes.back()->AddComponent<Idle>();
  }
  for (int i = 0; i < kTweens; ++i)
    world.tweens().MoveLocal(nodes[i * (kNodes / kTweens)], {100, 50, 0}, 2.0).SetLoops(-1);
  for (auto _ : state) {
    clock.Advance(1.0 / 60);
    world.Step();
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_IdleFrame);

// The bare loop it is measured against: the same nodes visited with an empty virtual call each,
// and the same tweens' clocks advanced and their values written.
struct BareBehaviour {
  virtual ~BareBehaviour() = default;
  // Kept out of line and not elided, like a component's hook in another file.
  [[gnu::noinline]] virtual void Update() { asm volatile(""); }
};
struct BareTween {
  Node* target;
  double elapsed, duration;
  Vec3 from, to;
};

void BM_BareIdleLoop(benchmark::State& state) {
  ManualClock clock;
  World world(clock);
  Node* root = world.CreateNode("Canvas");
  std::vector<Node*> nodes;
  std::vector<std::unique_ptr<BareBehaviour>> behaviours;
  for (int i = 0; i < kNodes; ++i) {
    Node* parent = i % 10 == 0 ? root : nodes[i - i % 10];
    nodes.push_back(parent->AddChild("n"));
    behaviours.push_back(std::make_unique<BareBehaviour>());
  }
  std::vector<BareTween> tweens;
  for (int i = 0; i < kTweens; ++i)
    tweens.push_back({nodes[i * (kNodes / kTweens)], 0, 2.0, {}, {100, 50, 0}});
  for (auto _ : state) {
    for (int i = 0; i < kNodes; ++i)
      if (nodes[i]->active_in_hierarchy()) behaviours[i]->Update();
    for (BareTween& t : tweens) {
      t.elapsed += 1.0 / 60;
      if (t.elapsed > t.duration) t.elapsed -= t.duration;
      const float k = static_cast<float>(t.elapsed / t.duration);
      const float e = 1 - (1 - k) * (1 - k);
      t.target->set_local_position(Lerp(t.from, t.to, e));
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_BareIdleLoop);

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
