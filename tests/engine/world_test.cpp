#include "engine/world.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/mono_singleton.h"
#include "tests/harness/world_fixture.h"

namespace tb {
namespace {

class NetworkCommunication : public MonoSingleton<NetworkCommunication> {};
class Marker : public Component {};

class WorldTest : public testing::WorldTest {};

TEST_F(WorldTest, SingletonIsCreatedOnceWithItsDocumentedName) {
  NetworkCommunication* first = NetworkCommunication::Instance();
  EXPECT_EQ(first->node().name(), "Singleton of NetworkCommunication");
  EXPECT_EQ(NetworkCommunication::Instance(), first);
  EXPECT_EQ(world_.roots().size(), 1u);
}

TEST_F(WorldTest, SingletonIsFoundInTheSceneAndTheNewestCreatedWins) {
  auto* placed = world_.CreateNode("Network")->AddComponent<NetworkCommunication>();
  EXPECT_EQ(NetworkCommunication::Instance(), placed);
  auto* newer = world_.CreateNode("Other")->AddComponent<NetworkCommunication>();
  EXPECT_EQ(NetworkCommunication::Instance(), newer);
  newer->node().Destroy();
  Frame();
  EXPECT_EQ(NetworkCommunication::Instance(), placed) << "a destroyed instance is searched again";
}

TEST_F(WorldTest, EveryWorldStartsWithEmptySlots) {
  struct Counter {
    int value = 0;
  };
  world_.Global<Counter>().value = 7;
  NetworkCommunication::Instance();
  {
    ManualClock other_clock;
    World fresh(other_clock);
    EXPECT_EQ(fresh.Global<Counter>().value, 0);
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
  EXPECT_THROW(world_.scenes().Load("nowhere"), std::invalid_argument);
}

TEST_F(WorldTest, BackgroundLoadReportsProgressAndWaitsForActivation) {
  world_.scenes().Register("game", [](World& w) { w.CreateNode("Map"); });
  auto load = world_.scenes().LoadAsync("game");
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
  EXPECT_EQ(world_.time().time_scale, 0);
}

}  // namespace
}  // namespace tb
