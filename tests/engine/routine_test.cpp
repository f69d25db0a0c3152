/*
 * Checks how routines, coroutines owned by a component, start, wait, resume and end. The test
 * coroutines report through counters, flags or a log that the test passes by reference, so those
 * variables must outlive the routine. Frame() takes the world one frame on and Advance() a stretch
 * of time; the checks between these calls pin down when each step runs. Where freeing matters, an
 * Alive guard inside the coroutine shows that its frame is gone, which a handle that is no longer
 * running does not prove.
 */
#include "engine/routine.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/node.h"
#include "tests/harness/world_fixture.h"

namespace tb {
namespace {

// Has no behaviour of its own; it is there to own routines and delayed calls.
class Host : public Component {};

// Counts how many frames of a routine are still alive, to see that stopped routines are freed.
struct Alive {
  // In the body, count is the parameter, not the member, but both refer to the caller's variable.
  explicit Alive(int& count) : count(count) { ++count; }
  ~Alive() { --count; }
  int& count;
};

class RoutineTest : public testing::WorldTest {
 protected:
  // The base class is built before this initialiser runs, so world_ is ready to use.
  Host* host_ = world_.CreateNode("host")->AddComponent<Host>();
  std::vector<std::string> log_;
};

// The coroutine keeps a reference to the log across its suspensions, not a copy.
Routine Steps(std::vector<std::string>& log) {
  log.push_back("a");
  co_await NextFrame{};
  log.push_back("b");
  co_await NextFrame{};
  log.push_back("c");
}

TEST_F(RoutineTest, RunsSynchronouslyUntilItsFirstSuspension) {
  RoutineHandle h = host_->StartRoutine(Steps(log_));
  EXPECT_EQ(log_, (std::vector<std::string>{"a"}));
  EXPECT_TRUE(h.running());
  Frame();
  EXPECT_EQ(log_, (std::vector<std::string>{"a", "b"}));
  // The first of these two frames writes "c" and runs off the end; the second shows that a
  // finished routine is not resumed.
  Frame();
  Frame();
  EXPECT_EQ(log_.size(), 3u);
  EXPECT_FALSE(h.running());
}

// Never ends by itself. The guard is a local of the coroutine, so alive drops again only when the
// frame is destroyed; ticks counts the start as well as each resume.
Routine Forever(int& alive, int& ticks) {
  Alive guard(alive);
  for (;;) {
    ++ticks;
    co_await NextFrame{};
  }
}

TEST_F(RoutineTest, EndsWhenItsNodeOrAnAncestorIsHiddenAndNotBefore) {
  struct Case {
    const char* name;
    bool hide_parent;
  };
  for (Case c : {Case{"own node", false}, Case{"parent", true}}) {
    SCOPED_TRACE(c.name);
    Node* parent = world_.CreateNode("parent");
    Node* child = parent->AddChild("child");
    auto* owner = child->AddComponent<Host>();
    int alive = 0, ticks = 0;
    RoutineHandle h = owner->StartRoutine(Forever(alive, ticks));
    Frame();
    Frame();
    // One tick from the start and one from each of the two frames.
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(h.running());
    (c.hide_parent ? parent : child)->SetActive(false);
    EXPECT_FALSE(h.running());
    EXPECT_EQ(alive, 0) << "the routine's frame is freed at once";
    (c.hide_parent ? parent : child)->SetActive(true);
    Frame();
    EXPECT_EQ(ticks, 3) << "showing the node again does not restart it";
  }
}

TEST_F(RoutineTest, EndsWhenItsNodeIsDestroyed) {
  Node* node = world_.CreateNode("doomed");
  auto* owner = node->AddComponent<Host>();
  int alive = 0, ticks = 0;
  RoutineHandle h = owner->StartRoutine(Forever(alive, ticks));
  node->Destroy();
  EXPECT_TRUE(h.running()) << "destroying is deferred to the end of the frame";
  Frame();
  EXPECT_FALSE(h.running());
  EXPECT_EQ(alive, 0);
}

// However the owner ends them, every routine and delayed call it owns ends, not only the first
// it started; another owner's go on.
TEST_F(RoutineTest, EveryRoutineOfAnOwnerEnds) {
  struct Case {
    const char* name;
    // The lambdas capture nothing, so they convert to this plain function pointer; each gets all
    // three objects and uses the one it ends.
    void (*end)(Node& parent, Node& child, Host& owner);
  };
  const Case cases[] = {
      {"StopAllRoutines", [](Node&, Node&, Host& owner) { owner.StopAllRoutines(); }},
      {"its node hidden", [](Node&, Node& child, Host&) { child.SetActive(false); }},
      {"its parent hidden", [](Node& parent, Node&, Host&) { parent.SetActive(false); }},
      {"its node destroyed", [](Node&, Node& child, Host&) { child.Destroy(); }},
      {"its parent destroyed", [](Node& parent, Node&, Host&) { parent.Destroy(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* parent = world_.CreateNode("parent");
    // Some cases destroy the parent, which would leave the raw pointer dangling; the clean-up
    // below asks this reference whether the node is still there.
    const Ref<Node> parent_ref = parent;
    Node* child = parent->AddChild("child");
    auto* owner = child->AddComponent<Host>();
    int alive = 0, ticks = 0, calls = 0;
    owner->StartRoutine(Forever(alive, ticks));
    // Placed between the routines, so that an end which handles only the first or the last thing
    // started is caught.
    owner->Invoke([&calls] { ++calls; }, 1);
    owner->StartRoutine(Forever(alive, ticks));
    owner->StartRoutine(Forever(alive, ticks));
    int other_alive = 0, other_ticks = 0;
    RoutineHandle other = host_->StartRoutine(Forever(other_alive, other_ticks));
    // Three and not four: the delayed call holds no Alive guard.
    ASSERT_EQ(alive, 3);
    c.end(*parent, *child, *owner);
    Frame();
    EXPECT_EQ(alive, 0) << "a routine of the owner lives on";
    // Goes past the call's delay of 1 second, so a call that survived would show in calls.
    Advance(2);
    EXPECT_EQ(calls, 0) << "the delayed call ran";
    EXPECT_TRUE(other.running());
    // This routine refers to locals of the current loop turn, so it has to end before they go out
    // of scope.
    host_->StopAllRoutines();
    if (Node* left = parent_ref.get()) left->Destroy();
    Frame();
  }
}

// Hiding stops the routine, but its code runs on to the next co_await, because a coroutine's frame
// must not be destroyed while it executes. From then on after_hide stays true; a resume would set
// it back to false.
Routine HideSelfThenWait(Node* node, int& alive, bool& after_hide) {
  Alive guard(alive);
  co_await NextFrame{};
  node->SetActive(false);  // stops this very routine while it runs
  after_hide = true;
  co_await NextFrame{};
  after_hide = false;  // never reached
}

TEST_F(RoutineTest, ARoutineThatHidesItsOwnNodeFinishesItsStepAndIsFreed) {
  int alive = 0;
  bool after_hide = false;
  RoutineHandle h = host_->StartRoutine(HideSelfThenWait(&host_->node(), alive, after_hide));
  Frame();
  EXPECT_TRUE(after_hide);
  EXPECT_FALSE(h.running());
  EXPECT_EQ(alive, 0);
  host_->node().SetActive(true);
  Frame();
  EXPECT_TRUE(after_hide);
}

Routine WaitGame(double seconds, bool& done) {
  co_await WaitSeconds{seconds};
  done = true;
}
Routine WaitReal(double seconds, bool& done) {
  co_await WaitRealSeconds{seconds};
  done = true;
}

// Even a wait that is already over suspends, so the code after it does not run inside
// StartRoutine.
TEST_F(RoutineTest, AWaitOfZeroSecondsResumesInTheNextFrame) {
  bool done = false;
  host_->StartRoutine(WaitGame(0, done));
  EXPECT_FALSE(done);
  Frame();
  EXPECT_TRUE(done);
}

TEST_F(RoutineTest, GameTimeWaitsFreezeAtTimeScaleZeroWhileRealTimeWaitsGoOn) {
  bool game_done = false, real_done = false;
  host_->StartRoutine(WaitGame(1.0, game_done));
  host_->StartRoutine(WaitReal(1.0, real_done));
  world_.set_time_scale(0);
  // At scale 0 these 5 seconds add nothing to game time, so the game wait still has its full
  // second ahead: 0.9 later falls short of it, and 0.2 more passes it.
  Advance(5);
  EXPECT_FALSE(game_done);
  EXPECT_TRUE(real_done);
  world_.set_time_scale(1);
  Advance(0.9);
  EXPECT_FALSE(game_done);
  Advance(0.2);
  EXPECT_TRUE(game_done);
}

TEST_F(RoutineTest, GameTimeWaitsFollowTheTimeScale) {
  bool done = false;
  host_->StartRoutine(WaitGame(1.0, done));
  world_.set_time_scale(2);
  // At scale 2 this makes 0.9 game seconds, and the next 0.1 brings it to 1.1, so the 1.0 waited
  // for lies between the two checks.
  Advance(0.45);
  EXPECT_FALSE(done);
  Advance(0.1);
  EXPECT_TRUE(done);
}

Routine Until(const bool& flag, int& checks, bool& done) {
  // The lambda refers to the parameters, which live in the coroutine's frame and so stay valid
  // while it is suspended.
  co_await WaitUntil::Unbound([&] {
    ++checks;
    return flag;
  });
  done = true;
}

TEST_F(RoutineTest, AConditionIsCheckedOncePerFrame) {
  bool flag = false, done = false;
  int checks = 0;
  host_->StartRoutine(Until(flag, checks, done));
  Frame();
  Frame();
  // Two frames give two checks, so the start itself makes none.
  EXPECT_EQ(checks, 2);
  flag = true;
  Frame();
  EXPECT_TRUE(done);
  EXPECT_EQ(checks, 3);
}

Routine FixedSteps(int& count) {
  for (;;) {
    co_await NextFixedStep{};
    ++count;
  }
}

TEST_F(RoutineTest, FixedStepWaitsResumeFiftyTimesPerGameSecond) {
  int count = 0;
  host_->StartRoutine(FixedSteps(count));
  // Fifty steps a second are 0.02 s each. The extra microsecond keeps rounding in the summed time
  // from losing the fiftieth.
  Advance(1.0 + 1e-6);
  EXPECT_EQ(count, 50);
  world_.set_time_scale(0);
  Advance(1.0);
  EXPECT_EQ(count, 50);
}

Routine Child(std::vector<std::string>& log) {
  log.push_back("child runs");
  co_await NextFrame{};
  log.push_back("child resumed");
}
Routine Starter(Host* host, std::vector<std::string>& log) {
  co_await NextFrame{};
  RoutineHandle child = host->StartRoutine(Child(log));
  log.push_back("parent waits");
  // Suspends until the child has ended; the parent goes on in the frame after that, not in the
  // same one.
  co_await child;
  log.push_back("parent resumed");
}

// Frame 1 resumes the parent, which starts the child and waits; frame 2 resumes and ends the
// child; frame 3 resumes the parent. A child resumed in the pass that started it would show "child
// resumed" after frame 1 already.
TEST_F(RoutineTest, ARoutineStartedDuringAPassFirstResumesInALaterFrame) {
  host_->StartRoutine(Starter(host_, log_));
  Frame();
  EXPECT_EQ(log_, (std::vector<std::string>{"child runs", "parent waits"}));
  Frame();
  EXPECT_EQ(log_.back(), "child resumed");
  Frame();
  EXPECT_EQ(log_.back(), "parent resumed");
}

TEST_F(RoutineTest, StopThroughTheHandleFreesTheRoutine) {
  int alive = 0, ticks = 0;
  RoutineHandle h = host_->StartRoutine(Forever(alive, ticks));
  h.Stop();
  EXPECT_FALSE(h.running());
  EXPECT_EQ(alive, 0);
  Frame();
  // The one tick comes from the start, before Stop().
  EXPECT_EQ(ticks, 1);
}

TEST_F(RoutineTest, DelayedCallsRunOnceAfterTheirTime) {
  int component_calls = 0, world_calls = 0, real_calls = 0;
  host_->Invoke([&] { ++component_calls; }, 1.0);
  world_.CallLaterUnbound(1.0, [&] { ++world_calls; });
  host_->Invoke([&] { ++real_calls; }, 1.0, TimeKind::kReal);
  // With game time frozen only the real-time call comes due; the other two keep their full second
  // until the scale is 1 again.
  world_.set_time_scale(0);
  Advance(1.1);
  EXPECT_EQ(real_calls, 1);
  EXPECT_EQ(component_calls + world_calls, 0);
  world_.set_time_scale(1);
  Advance(1.1);
  EXPECT_EQ(component_calls, 1);
  EXPECT_EQ(world_calls, 1);
  Advance(2);
  EXPECT_EQ(component_calls + world_calls + real_calls, 3);
}

// Waits a frame before it throws, so the error comes out of a resume inside Frame() and not out of
// StartRoutine.
Routine Throws() {
  co_await NextFrame{};
  throw std::runtime_error("broken screen");
}

TEST_F(RoutineTest, AnErrorInARoutineReachesTheFrameLoop) {
  host_->StartRoutine(Throws());
  EXPECT_THROW(Frame(), std::runtime_error);
  Frame();  // the routine is gone; the world goes on
}

TEST_F(RoutineTest, AnInactiveNodeStartsNoRoutine) {
  host_->node().SetActive(false);
  std::vector<std::string> log;
  RoutineHandle h = host_->StartRoutine(Steps(log));
  EXPECT_FALSE(h.running());
  // Steps logs "a" before its first suspension, so an empty log shows that the body was not
  // entered at all.
  EXPECT_TRUE(log.empty());
}

// Starts a routine or a delayed call on itself from one of its hooks while its node is destroyed;
// both touch the component, so one that outlived it would run on freed memory. The routine
// touches before its first suspension: one that was started at all shows in `touches`.
class StartsWhileDestroyed : public Component {
 public:
  enum class Hook { kDisable, kDestroy };
  enum class What { kRoutine, kDelayedCall };
  StartsWhileDestroyed(Hook hook, What what, RoutineHandle& started, int& touches)
      : hook_(hook), what_(what), started_(started), touches_(touches) {}

 protected:
  void OnDisable() override {
    if (hook_ == Hook::kDisable) Start();
  }
  void OnDestroy() override {
    if (hook_ == Hook::kDestroy) Start();
  }

 private:
  Routine Touch() {
    for (;;) {
      ++touches_;
      co_await NextFrame{};
    }
  }
  void Start() {
    // Both calls give a RoutineHandle, so one variable serves either case. The delay of 0 makes a
    // call that was accepted due as early as possible.
    started_ = what_ == What::kRoutine ? StartRoutine(Touch()) : Invoke([this] { ++touches_; }, 0);
  }
  Hook hook_;
  What what_;
  // These refer to variables of the test, because the component is gone by the time they are
  // checked.
  RoutineHandle& started_;
  int& touches_;
};

TEST_F(RoutineTest, NothingStartedWhileItsNodeIsDestroyedRunsAndTheRefusalIsLogged) {
  using Hook = StartsWhileDestroyed::Hook;
  using What = StartsWhileDestroyed::What;
  struct Case {
    const char* name;
    Hook hook;
    What what;
  };
  const Case cases[] = {
      {"routine from OnDestroy", Hook::kDestroy, What::kRoutine},
      {"delayed call from OnDestroy", Hook::kDestroy, What::kDelayedCall},
      {"routine from OnDisable", Hook::kDisable, What::kRoutine},
      {"delayed call from OnDisable", Hook::kDisable, What::kDelayedCall},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case, so a refusal logged in one cannot satisfy the next.
    LogCapture log;
    RoutineHandle started;
    int touches = 0;
    Node* node = world_.CreateNode("doomed");
    node->AddComponent<StartsWhileDestroyed>(c.hook, c.what, started, touches);
    node->Destroy();
    // Destroy() is deferred, so the hooks make their attempt during this frame.
    Frame();
    EXPECT_FALSE(started.running());
    EXPECT_EQ(world_.routines().size(), 0u);
    // Gives anything that slipped through time to run before touches is checked.
    Frame();
    Frame();
    EXPECT_EQ(touches, 0) << "it ran";
    EXPECT_TRUE(log.Contains("Routine not started")) << log.Joined();
  }
}

// Reaches its node from its constructor, before it is on one.
class EagerPart : public Component {
 public:
  enum class Reach { kNode, kWorld, kRoutine, kDelayedCall };
  explicit EagerPart(Reach reach) {
    switch (reach) {
      case Reach::kNode:
        node().name();
        break;
      case Reach::kWorld:
        world().time();
        break;
      case Reach::kRoutine:
        StartRoutine(Waits());
        break;
      case Reach::kDelayedCall:
        Invoke([] {}, 1);
        break;
    }
  }

 private:
  // Static, so the coroutine holds no pointer to a component whose constructor is failing.
  static Routine Waits() { co_await NextFrame{}; }
};

TEST_F(RoutineTest, AConstructorThatReachesItsNodeFailsClearly) {
  using Reach = EagerPart::Reach;
  for (Reach reach : {Reach::kNode, Reach::kWorld, Reach::kRoutine, Reach::kDelayedCall}) {
    SCOPED_TRACE(static_cast<int>(reach));
    Node* node = world_.CreateNode("eager");
    try {
      node->AddComponent<EagerPart>(reach);
      // Reached only if the constructor threw nothing; it records the failure and lets the
      // remaining cases run.
      ADD_FAILURE() << "expected a logic_error";
    } catch (const std::logic_error& e) {
      // Asking for the hook's name in the message keeps an unrelated logic_error from passing.
      EXPECT_NE(std::string(e.what()).find("OnCreate"), std::string::npos) << e.what();
    }
    // A constructor that throws must leave neither a component on the node nor a routine in the
    // world.
    EXPECT_TRUE(node->components().empty());
    EXPECT_EQ(world_.routines().size(), 0u);
  }
  // The nodes from the failed attempts are still in the world, which must be able to step with
  // them.
  Frame();
}

}  // namespace
}  // namespace tb
