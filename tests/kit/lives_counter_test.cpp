/*
 * Checks the countdown that adds a life to the shared stock each time it reaches zero. Lives and
 * their limit are heartNum and heartContainer in the ResourcesKeeper, which the countdown tests
 * set before they create a counter.
 */
#include "kit/resources/lives_counter.h"

#include <gtest/gtest.h>

#include "kit/resources/resources_keeper.h"
#include "tests/harness/world_fixture.h"

namespace tb::testing {
namespace {

class Lives : public WorldTest {
 protected:
  LivesCounter* Make() { return world_.CreateNode("Lives")->AddComponent<LivesCounter>(); }
  // A reference to the counts the counter itself changes, so added lives show here at once.
  ResourceCounts& counts_ = ResourcesKeeper::Current().counts();
};

TEST_F(Lives, CountsDownAndAddsALifeAtZeroUntilFull) {
  counts_.heartNum = 3;
  counts_.heartContainer = 5;
  LivesCounter* counter = Make();
  counter->set_period_seconds(10);
  counter->set_remaining_seconds(2);
  int added = 0;
  counter->life_added.AddUnboundListener([&] { ++added; });
  // Of 2 s, 1.9 s leaves 0.1 s. The next 0.15 s crosses zero, adds the fourth life and starts a
  // new 10 s period, which brings the fifth and last.
  Advance(1.9);
  EXPECT_EQ(counts_.heartNum, 3);
  EXPECT_NEAR(counter->remaining_seconds(), 0.1, 0.03);
  Advance(0.15);
  EXPECT_EQ(counts_.heartNum, 4);
  EXPECT_NEAR(counter->remaining_seconds(), 10, 0.05) << "the period starts again";
  Advance(10);
  EXPECT_EQ(counts_.heartNum, 5);
  EXPECT_TRUE(counter->full());
  EXPECT_FALSE(counter->running());
  Advance(30);
  EXPECT_EQ(counts_.heartNum, 5) << "stops at the limit";
  EXPECT_EQ(added, 2);
}

TEST_F(Lives, WaitsWithoutTimeAndInGameTimeOnly) {
  counts_.heartNum = 0;
  counts_.heartContainer = 5;
  LivesCounter* counter = Make();
  counter->set_remaining_seconds(0);
  Advance(5);
  EXPECT_EQ(counts_.heartNum, 0) << "nothing to count until the sync sets a time";
  counter->set_remaining_seconds(1);
  // At time scale 0 the 5 s take nothing off, so the whole second is still to run afterwards.
  world_.set_time_scale(0);
  Advance(5);
  EXPECT_EQ(counts_.heartNum, 0);
  world_.set_time_scale(1);
  Advance(1.05);
  EXPECT_EQ(counts_.heartNum, 1);
}

TEST_F(Lives, CreationHookConfiguresEachCounter) {
  // Runs while a counter is being created, so it has to be set before Make.
  LivesCounter::creation_hook().Set(nullptr, [](LivesCounter& c) {
    c.set_period_seconds(600);
    c.set_remaining_seconds(120);
  });
  LivesCounter* counter = Make();
  EXPECT_EQ(counter->period_seconds(), 600);
  EXPECT_EQ(counter->remaining_seconds(), 120);
  EXPECT_EQ(LivesCounter::Find(), counter);
}

}  // namespace
}  // namespace tb::testing
