#include "kit/resources/lives_counter.h"

#include <gtest/gtest.h>

#include "kit/resources/resources_keeper.h"
#include "tests/harness/world_fixture.h"

namespace tb::testing {
namespace {

class Lives : public WorldTest {
 protected:
  void SetUp() override {
    counts_.heartNum = 3;
    counts_.heartContainer = 5;
  }
  LivesCounter* Make() { return world_.CreateNode("Lives")->AddComponent<LivesCounter>(); }
  ResourceCounts& counts_ = ResourcesKeeper::Current().counts();
  LivesCountdown& countdown_ = ResourcesKeeper::Current().lives_countdown();
};

TEST_F(Lives, CountsDownOnRealTimeAndAddsALifeAtZeroUntilFull) {
  countdown_.set_period_seconds(10);
  countdown_.set_remaining_seconds(2);
  world_.set_time_scale(0);  // a paused board does not stop the server's clock
  Advance(1.9);
  EXPECT_NEAR(countdown_.remaining_seconds(), 0.1, 0.02);
  Advance(0.15);
  countdown_.Tick();
  EXPECT_EQ(counts_.heartNum, 4);
  EXPECT_NEAR(countdown_.remaining_seconds(), 9.95, 0.02) << "the period starts again";
  Advance(10);
  countdown_.Tick();
  EXPECT_EQ(counts_.heartNum, 5);
  EXPECT_TRUE(countdown_.full());
  EXPECT_FALSE(countdown_.running());
  Advance(30);
  countdown_.Tick();
  EXPECT_EQ(counts_.heartNum, 5) << "stops at the limit";
}

// Nobody shows the countdown during a level; back on the map it has run as the server's did,
// and the lives that came meanwhile are there at once.
TEST_F(Lives, RunsOnWhileNoCounterIsShownAndAddsTheLivesThatCame) {
  countdown_.set_period_seconds(60);
  LivesCounter* map_counter = Make();
  map_counter->set_remaining_seconds(100);
  map_counter->node().Destroy();
  Frame();
  Advance(78);
  EXPECT_NEAR(Make()->remaining_seconds(), 22, 0.05) << "a new counter shows the same time";
  Advance(22 + 60 + 5);
  countdown_.Tick();
  EXPECT_EQ(counts_.heartNum, 5) << "two lives came while nobody looked";
  EXPECT_FALSE(countdown_.running());
}

// The sync of a full player names no countdown (0); the server starts its refill with the
// first life taken, and so does the countdown.
TEST_F(Lives, FullLivesHoldItAndALifeTakenFromFullStartsAWholePeriod) {
  countdown_.set_period_seconds(600);
  counts_.heartNum = 5;
  countdown_.set_remaining_seconds(0);
  Advance(100);
  EXPECT_FALSE(countdown_.running());
  counts_.heartNum = 4;  // a level started
  Advance(10);
  EXPECT_NEAR(countdown_.remaining_seconds(), 590, 0.05);
  counts_.heartNum = 3;  // below full already: the refill goes on
  Advance(10);
  EXPECT_NEAR(countdown_.remaining_seconds(), 580, 0.05);
}

TEST_F(Lives, WithoutTimeItWaitsForTheSync) {
  countdown_.set_remaining_seconds(0);
  Advance(5);
  countdown_.Tick();
  EXPECT_EQ(counts_.heartNum, 3) << "nothing to count until the sync sets a time";
  EXPECT_EQ(countdown_.SecondsUntilShownChange(), LivesCountdown::kNever);
  countdown_.set_remaining_seconds(1);
  Advance(1.05);
  countdown_.Tick();
  EXPECT_EQ(counts_.heartNum, 4);
}

// Whoever shows the countdown wakes when the shown number turns, half a second before each whole
// second, and at the life under half a second; from an hour on, when it falls under an hour.
TEST_F(Lives, TheNextShownChangeIsWhereTheRoundedNumberTurns) {
  struct Case {
    double remaining, wait;
  };
  const Case cases[] = {
      {65, 0.5}, {64.8, 0.3}, {64.5, 0}, {64.4, 0.9}, {0.4, 0.4}, {3600, 0.5}, {3700, 100.5},
  };
  for (const Case& c : cases) {
    countdown_.set_remaining_seconds(c.remaining);
    EXPECT_NEAR(countdown_.SecondsUntilShownChange(), c.wait, 1e-3) << c.remaining;
  }
  counts_.heartNum = 5;
  EXPECT_EQ(countdown_.SecondsUntilShownChange(), LivesCountdown::kNever) << "full";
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
