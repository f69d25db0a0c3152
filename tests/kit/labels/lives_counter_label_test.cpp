/*
 * Checks the lives display in two stages: first the function that turns seconds into text, then
 * the built display, where lives in the keeper's counts and the countdown decide between the time
 * and the full label. Tests write the counts or the remaining seconds directly and step a few
 * frames to let the labels follow.
 */
#include "kit/labels/lives_counter_label.h"

#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/ui/text.h"
#include "kit/resources/lives_counter.h"
#include "kit/resources/resources_keeper.h"
#include "kit/ui/layout.h"
#include "tests/harness/game_fixture.h"

namespace tb::testing {
namespace {

TEST(LivesCountdown, LabelFormats) {
  struct Case {
    double remaining;
    std::optional<std::string> text;
  };
  // Seconds are rounded before they are split: 59.5 becomes 60 and reads 1:0, and 125.49 becomes
  // 125, which is 2:5 without a leading zero. From 3599.5 up the result is an hour or more and
  // there is no text; below zero it reads 0s.
  const Case cases[] = {
      {65, "1:5"},   {245, "4:5"},      {59, "59s"},  {59.4, "59s"},   {59.5, "1:0"}, {60, "1:0"},
      {600, "10:0"}, {3599.4, "59:59"}, {3599.5, {}}, {3600, {}},      {7265, {}},    {0.4, "0s"},
      {0, "0s"},     {-0.2, "0s"},      {9.6, "10s"}, {125.49, "2:5"},
  };
  for (const Case& c : cases) EXPECT_EQ(LivesCountdownText(c.remaining), c.text) << c.remaining;
}

class LivesLabel : public GameTest {
 protected:
  void SetUp() override {
    // Set before the display is built, 3 of 5 lives, so it starts below the limit with the
    // countdown wanted.
    counts_.heartNum = 3;
    counts_.heartContainer = 5;
    root_ = BuildLivesCounter(ui::CanvasRoot("Map"), {0, 0});
    counter_ = &root_->Require<LivesCounter>();
  }
  // A couple of frames: the display follows the countdown without waiting for any of them.
  void Step() { Advance(0.03); }
  std::string Time() { return ui::LabelText(root_->Get("Time")); }
  bool TimeShown() { return root_->Get("Time").Require<Text>().is_active_and_enabled(); }
  bool FullShown() { return root_->Get("Full").active_in_hierarchy(); }

  ResourceCounts& counts_ = ResourcesKeeper::Current().counts();
  Node* root_ = nullptr;
  LivesCounter* counter_ = nullptr;
};

TEST_F(LivesLabel, CountsDownInMinutesThenSeconds) {
  counter_->set_remaining_seconds(65);
  Step();
  EXPECT_EQ(Time(), "1:5");
  EXPECT_TRUE(TimeShown());
  EXPECT_FALSE(FullShown());
  // Together with the step above about 6.01 seconds have passed, so some 58.99 are left and round
  // to 59.
  Advance(5.98);
  EXPECT_EQ(Time(), "59s");
  EXPECT_EQ(ui::LabelText(root_->Get("Lifes")), "3");
}

TEST_F(LivesLabel, FullLivesShowTheFullLabelAndTheCountdownComesBackBelowTheLimit) {
  counter_->set_period_seconds(120);
  counter_->set_remaining_seconds(1);
  counts_.heartNum = 4;
  // The second that was left runs out and the fifth life is added, which reaches the limit.
  Advance(1.1);
  EXPECT_EQ(counts_.heartNum, 5);
  Step();
  EXPECT_FALSE(TimeShown());
  EXPECT_TRUE(FullShown());
  counts_.heartNum = 4;  // a level started
  Step();
  EXPECT_TRUE(TimeShown());
  EXPECT_FALSE(FullShown());
  // A whole period of 120 seconds is ahead again; rounding keeps 2:0 on show while at least 119.5
  // are left.
  EXPECT_EQ(Time(), "2:0");
}

TEST_F(LivesLabel, WithoutTimeBelowTheLimitTheLabelsWait) {
  counter_->set_remaining_seconds(30);
  Step();
  EXPECT_EQ(Time(), "30s");
  // No time left and lives still below the limit: the old text stays, and the full label must not
  // appear.
  counter_->set_remaining_seconds(0);
  Advance(1);
  EXPECT_EQ(Time(), "30s") << "waits for the server's countdown";
  EXPECT_TRUE(TimeShown());
  EXPECT_FALSE(FullShown());
  counter_->set_remaining_seconds(4000);
  Step();
  EXPECT_EQ(Time(), "30s") << "an hour or more leaves the label as it was";
}

}  // namespace
}  // namespace tb::testing
