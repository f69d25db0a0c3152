/*
 * Checks the life cycle of a World: its singletons and global slots, scene loads, posted events,
 * clocks, bound callbacks and teardown. Most tests use the fixture's world and step it with Frame
 * or Advance, because destruction, scene loads and posted events take effect only as frames run.
 * Some build a second World with its own ManualClock, which becomes the current one until it is
 * destroyed. Callbacks that capture a component are bound to it or its node and have to vanish
 * with it.
 */
#include "engine/world.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/mono_singleton.h"
#include "engine/tween.h"
#include "engine/ui/button.h"
#include "tests/harness/world_fixture.h"

namespace tb {
namespace {

class NetworkCommunication : public MonoSingleton<NetworkCommunication> {};
class Marker : public Component {};

class WorldTest : public testing::WorldTest {};

TEST_F(WorldTest, SingletonIsCreatedOnceWithItsDocumentedName) {
  // Nothing is in the scene yet, so the first call makes a root node of its own and later calls
  // return the same component.
  NetworkCommunication* first = NetworkCommunication::Instance();
  EXPECT_EQ(first->node().name(), "Singleton of NetworkCommunication");
  EXPECT_EQ(NetworkCommunication::Instance(), first);
  EXPECT_EQ(world_.roots().size(), 1u);
}

TEST_F(WorldTest, SingletonIsFoundInTheSceneAndTheNewestCreatedWins) {
  auto* placed = world_.CreateNode("Network")->AddComponent<NetworkCommunication>();
  EXPECT_EQ(NetworkCommunication::Instance(), placed);
  // Creating a component is enough to replace the known instance, even though one has already been
  // found.
  auto* newer = world_.CreateNode("Other")->AddComponent<NetworkCommunication>();
  EXPECT_EQ(NetworkCommunication::Instance(), newer);
  newer->node().Destroy();
  Frame();
  EXPECT_EQ(NetworkCommunication::Instance(), placed) << "a destroyed instance is searched again";
}

TEST_F(WorldTest, EveryWorldStartsWithEmptySlots) {
  // Global keeps one value per type in each world, made on first use.
  struct Counter {
    int value = 0;
  };
  world_.Global<Counter>().value = 7;
  NetworkCommunication::Instance();
  {
    // Constructing the inner world makes it current, so the static singleton calls now look there;
    // its destructor hands that role back.
    ManualClock other_clock;
    World fresh(other_clock);
    EXPECT_EQ(fresh.Global<Counter>().value, 0);
    // Existing only looks, whereas Instance would create the singleton and hide a leak from the
    // outer world.
    EXPECT_EQ(NetworkCommunication::Existing(), nullptr);
  }
  EXPECT_EQ(world_.Global<Counter>().value, 7) << "the outer world is current again";
  EXPECT_NE(NetworkCommunication::Existing(), nullptr);
}

TEST_F(WorldTest, SceneLoadKeepsSurvivorsAndDropsTheRest) {
  int builds = 0;
  world_.scenes().Register("game", [&](World& w) {
    ++builds;
    w.CreateNode("Map")->AddComponent<Marker>();
  });
  Node* keeper = world_.CreateNode("LoadingCanvas");
  keeper->AddChild("Inner");
  world_.DontDestroyOnLoad(keeper->child(0));  // a child keeps its whole root
  // A Ref turns false once its node is destroyed, so it can be tested after the load where a plain
  // pointer would dangle.
  Ref<Node> dropped = world_.CreateNode("StartMenu");
  world_.scenes().Load("game");
  EXPECT_TRUE(dropped) << "the load happens at the end of the frame";
  Frame();
  EXPECT_FALSE(dropped);
  EXPECT_NE(world_.Find("LoadingCanvas/Inner"), nullptr);
  EXPECT_NE(world_.Find("Map"), nullptr);
  EXPECT_EQ(world_.scenes().current(), "game");
  world_.scenes().Load("game");
  Frame();
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(world_.FindComponents<Marker>().size(), 1u) << "the reload replaced the old map";
  // An unregistered name is refused in the call itself, not at the end of the frame.
  EXPECT_THROW(world_.scenes().Load("nowhere"), std::invalid_argument);
}

TEST_F(WorldTest, BackgroundLoadReportsProgressAndWaitsForActivation) {
  world_.scenes().Register("game", [](World& w) { w.CreateNode("Map"); });
  auto load = world_.scenes().LoadAsync("game");
  // With activation held back, progress stops at 0.9 and the scene's builder does not run, however
  // many frames pass.
  load->allow_activation = false;
  float last = load->progress;
  for (int i = 0; i < 10; ++i) {
    Frame();
    EXPECT_GE(load->progress, last);
    last = load->progress;
  }
  EXPECT_FLOAT_EQ(load->progress, 0.9f);
  EXPECT_FALSE(load->done);
  EXPECT_EQ(world_.Find("Map"), nullptr);
  load->allow_activation = true;
  Frame();
  EXPECT_TRUE(load->done);
  EXPECT_FLOAT_EQ(load->progress, 1.f);
  EXPECT_NE(world_.Find("Map"), nullptr);
}

TEST_F(WorldTest, EventsPostedFromOtherThreadsRunOnTheMainThreadAtTheNextFrame) {
  const auto main_thread = std::this_thread::get_id();
  int calls = 0;
  bool on_main = false;
  std::thread sdk([&] {
    for (int i = 0; i < 100; ++i)
      world_.Post([&] {
        ++calls;
        on_main = std::this_thread::get_id() == main_thread;
      });
  });
  sdk.join();
  // Still 0 after the join, so posting never runs a callback on the calling thread.
  EXPECT_EQ(calls, 0);
  Frame();
  EXPECT_EQ(calls, 100);
  EXPECT_TRUE(on_main);
}

TEST_F(WorldTest, GameTimeScalesAndRealTimeDoesNot) {
  world_.set_time_scale(0.5);
  Advance(2);
  EXPECT_NEAR(world_.time().game_time, 1, 1e-9);
  EXPECT_NEAR(world_.time().real_time, 2, 1e-9);
  world_.set_time_scale(-3);
  // Negative scales become 0: game time can stop but not run backwards.
  EXPECT_EQ(world_.time().time_scale, 0);
}

// Counts the fixed steps it receives.
class FixedCounter : public Component {
 public:
  // A component gets fixed steps only after asking for them.
  FixedCounter() { UseFixedUpdate(); }
  int steps = 0;

 protected:
  void OnFixedUpdate() override { ++steps; }
};

TEST_F(WorldTest, ALongFrameCountsNoMoreGameTimeThanItsFixedStepsCover) {
  struct Case {
    double frame;
    double scale;
    double game;  // game time the frame counts
  };
  // One frame counts at most 0.3 s of game time, and the cap applies after scaling: 0.2 s at scale
  // 2 would be 0.4 and counts as 0.3.
  const Case cases[] = {
      {0.1, 1, 0.1}, {0.3, 1, 0.3}, {0.4, 1, 0.3}, {1, 1, 0.3}, {30, 1, 0.3}, {0.2, 2, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.frame << " s at scale " << c.scale);
    // A fresh clock and world for each case start all times at 0, so the totals after one step
    // belong to that frame alone.
    ManualClock clock;
    World world(clock);
    auto* counter = world.CreateNode("physics")->AddComponent<FixedCounter>();
    world.set_time_scale(c.scale);
    clock.Advance(c.frame);
    world.Step();
    EXPECT_NEAR(world.time().game_time, c.game, 1e-9);
    EXPECT_NEAR(world.time().real_time, c.frame, 1e-9) << "real time counts the whole frame";
    EXPECT_NEAR(world.time().fixed_time, counter->steps * world.time().fixed_delta, 1e-9);
    // Game time may lead fixed time by one step at most; a larger lead would mean that time was
    // counted which no fixed step covered.
    EXPECT_LE(world.time().game_time - world.time().fixed_time, world.time().fixed_delta + 1e-9)
        << "fixed steps keep up with game time";
    // Ordinary frames after the hitch go on from there.
    for (int i = 0; i < 60; ++i) {
      clock.Advance(1.0 / 60);
      world.Step();
    }
    EXPECT_LE(world.time().game_time - world.time().fixed_time, world.time().fixed_delta + 1e-9);
    EXPECT_NEAR(world.time().fixed_time, counter->steps * world.time().fixed_delta, 1e-9);
  }
}

// A screen whose callbacks capture `this`, as screens do.
class CapturingScreen : public Component {
 public:
  int calls = 0;
  int checks = 0;
  float value = 0;
};

Routine WaitsForScreen(CapturingScreen* screen) {
  // The condition holds on its third check. When the screen is destroyed the whole routine has to
  // end here, since resuming it would touch the screen on the next line.
  co_await WaitUntil(screen, [screen] { return ++screen->checks >= 3; });
  ++screen->calls;
}

TEST_F(WorldTest, CallbacksBoundToAScreenEndWithIt) {
  // Each case registers one kind of callback that captures the screen by raw pointer; the owner
  // passed beside it, component or node, is what ties the callback to the screen's life.
  struct Case {
    const char* name;
    std::function<void(World&, CapturingScreen*, Button*)> bind;
  };
  const Case cases[] = {
      {"sequence of an interval and a callback",
       [](World& w, CapturingScreen* s, Button*) {
         w.tweens().NewSequence(s).AppendInterval(0.5).AppendCallback([s] { ++s->calls; });
       }},
      {"delayed call", [](World& w, CapturingScreen* s,
                          Button*) { w.CallLater(&s->node(), 0.5, [s] { ++s->calls; }); }},
      {"click listener of a button that outlives the screen",
       [](World&, CapturingScreen* s, Button* b) {
         b->on_click().AddListener(s, [s] { ++s->calls; });
       }},
      {"value tween's setter",
       [](World& w, CapturingScreen* s, Button*) {
         w.tweens().Value(
             0, 1, 0.5, [s](float v) { s->value = v; }, &s->node());
       }},
      {"condition of a routine the screen does not own",
       [](World& w, CapturingScreen* s, Button*) { w.StartRoutine(WaitsForScreen(s)); }},
  };
  // One button serves all cases, so a listener left behind by a dead screen would show in the
  // count.
  auto* button = world_.CreateNode("Button")->AddComponent<Button>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* screen = world_.CreateNode("Screen")->AddComponent<CapturingScreen>();
    c.bind(world_, screen, button);
    screen->calls = 0;
    screen->node().Destroy();
    Frame();
    // Runs well past the 0.5 s delays, so anything still registered would fire now.
    Advance(1);
    button->Click();
    EXPECT_EQ(world_.tweens().size(), 0u);
    EXPECT_EQ(world_.routines().size(), 0u);
    EXPECT_EQ(button->on_click().listener_count(), 0u);
  }
  // While the screen lives, each runs.
  auto* screen = world_.CreateNode("Screen")->AddComponent<CapturingScreen>();
  for (const Case& c : cases) c.bind(world_, screen, button);
  Advance(1);
  button->Click();
  // Sequence, delayed call, click and routine add one call each; the value tween writes `value`
  // instead and ends on 1.
  EXPECT_EQ(screen->calls, 4);
  EXPECT_EQ(screen->value, 1.f);
}

// Made on first use, as the singletons are: a destroy hook that reaches one adds a root while
// the world tears down.
class Registry : public MonoSingleton<Registry> {
 public:
  // Static, because the count is read after the world and its components are gone.
  static inline int destroyed = 0;

 protected:
  void OnDestroy() override { ++destroyed; }
};
class ReachesRegistryOnDestroy : public Component {
 public:
  static inline int destroyed = 0;

 protected:
  void OnDestroy() override {
    ++destroyed;
    // The first hook creates the singleton during teardown; the later ones find it, so one
    // instance is made for four screens.
    Registry::Instance();
  }
};

TEST_F(WorldTest, TeardownDestroysTheRootsThatDestroyHooksAdd) {
  Registry::destroyed = ReachesRegistryOnDestroy::destroyed = 0;
  {
    ManualClock clock;
    World world(clock);
    for (int i = 0; i < 4; ++i)
      world.CreateNode("screen")->AddComponent<ReachesRegistryOnDestroy>();
    // A full vector makes the added root move the storage, so a teardown loop holding iterators or
    // references into it would be left with dangling ones. The check stops the test if the four
    // roots do not fill the capacity.
    ASSERT_EQ(world.roots().size(), world.roots().capacity()) << "the next root reallocates";
  }
  EXPECT_EQ(ReachesRegistryOnDestroy::destroyed, 4);
  EXPECT_EQ(Registry::destroyed, 1) << "the singleton made during teardown went too";
}

}  // namespace
}  // namespace tb
