/*
 * Drives TimeoutTimer by moving the test world's clock with Advance and looks at what the player
 * would see. A timer takes an optional timeout callback and an optional retry action, and counts
 * once StartTiming is called. The tests cover how expiry then depends on the reminder flag, on the
 * hub's code 9 flag and on whether a retry was given. The last test works the retry panel
 * directly, without a timer.
 */
#include "net/timeout_timer.h"

#include <gtest/gtest.h>

#include "tests/net/hub_fixture.h"

namespace tb::testing {
namespace {

class Timer : public HubTest {};

TEST_F(Timer, AReplyInTimeStopsItForGood) {
  int retries = 0;
  TimeoutTimer* timer = TimeoutTimer::CreateTimeoutTimer(nullptr, [&] { ++retries; });
  timer->ShowReminderWhenTimeout = true;
  // The Ref turns false once the timer is destroyed, so it can still be asked after the raw
  // pointer has gone stale.
  Ref<TimeoutTimer> ref = timer;
  timer->StartTiming(20);
  Advance(5);
  timer->StopTimingAndDestroy();
  Advance(0.5);
  EXPECT_TRUE(ref) << "removed one second after, not at once";
  // This takes the clock to 35.5 seconds, well past the 20 the timer was started with, so an
  // expiry that still fired would show up in the checks below.
  Advance(30);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(RetryShown());
  EXPECT_EQ(retries, 0);
}

TEST_F(Timer, CountsRealTimeWhileTheGameIsPaused) {
  hub().ShowLoading();
  int retries = 0;
  TimeoutTimer* timer = TimeoutTimer::CreateTimeoutTimer(nullptr, [&] { ++retries; });
  timer->ShowReminderWhenTimeout = true;
  timer->StartTiming(20);
  // At scale 0 game time stands still, so only real time can bring the timer to its limit: 19.9
  // seconds is just short of 20, and 0.2 more makes 20.1.
  world_.set_time_scale(0);
  Advance(19.9);
  EXPECT_FALSE(timer->IsTimeout);
  Advance(0.2);
  EXPECT_TRUE(timer->IsTimeout);
  EXPECT_FALSE(LoadingShown());
  ASSERT_TRUE(RetryShown());
  EXPECT_EQ(RetryText(), "Connection timed out");
  EXPECT_EQ(RetryButtonText(), "Click to retry");
  Tap(kRetryButton);
  EXPECT_EQ(retries, 1);
  EXPECT_FALSE(RetryShown());
}

TEST_F(Timer, WithoutReminderOrAfterCode9NothingIsShown) {
  TimeoutTimer* quiet = TimeoutTimer::CreateTimeoutTimer(nullptr, [] {});
  // The reminder flag was not set, so expiry marks IsTimeout but shows nothing, even though a
  // retry action exists.
  quiet->StartTiming(20);
  Advance(20.1);
  EXPECT_TRUE(quiet->IsTimeout);
  EXPECT_FALSE(RetryShown());
  EXPECT_FALSE(NoticeShown());

  hub().ISCode_9 = true;
  int calls = 0;
  TimeoutTimer* silenced = TimeoutTimer::CreateTimeoutTimer([&] { ++calls; }, [] {});
  // The reminder is on and both callbacks are given, so the code 9 flag alone accounts for the
  // silence; IsTimeout is still set.
  silenced->ShowReminderWhenTimeout = true;
  silenced->StartTiming(20);
  Advance(20.1);
  EXPECT_TRUE(silenced->IsTimeout);
  EXPECT_FALSE(RetryShown());
  EXPECT_EQ(calls, 0) << "no callback after a code 9";
}

TEST_F(Timer, WithoutRetryTheNoticeShowsAndTheCallbackRuns) {
  int calls = 0;
  // With no retry action, expiry brings up the notice instead of the retry panel, and the notice
  // is gone again within 1.5 seconds.
  TimeoutTimer* timer = TimeoutTimer::CreateTimeoutTimer([&] { ++calls; });
  timer->ShowReminderWhenTimeout = true;
  timer->StartTiming(20);
  Advance(20.05);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(NoticeShown());
  EXPECT_EQ(NoticeText(), "Connection timed out");
  EXPECT_FALSE(RetryShown());
  Advance(1.5);
  EXPECT_FALSE(NoticeShown());

  // Cleared callbacks do not run; the retry stays.
  TimeoutTimer* cleared = TimeoutTimer::CreateTimeoutTimer([&] { ++calls; }, [] {});
  cleared->RemoverAllTimeoutCallback();
  EXPECT_TRUE(static_cast<bool>(cleared->TimeoutRetryCallback));
  cleared->StartTiming(1);
  Advance(1.1);
  // The count is still 1 from the first timer; the cleared one added nothing.
  EXPECT_EQ(calls, 1);
}

TEST_F(Timer, StopsTheRoutinesItWasGiven) {
  TimeoutTimer* timer = TimeoutTimer::CreateTimeoutTimer();
  int ticks = 0;
  // The lambda needs a name that outlives the routine: a coroutine reads captures from the lambda
  // object, and a temporary would be gone by the first resume.
  auto counting = [&ticks]() -> Routine {
    for (;;) {
      ++ticks;
      co_await NextFrame{};
    }
  };
  RoutineHandle routine = timer->StartRoutine(counting());
  // The routine loops forever, so it can only end by being stopped, which the timer does at expiry
  // for the handles listed here.
  timer->waitForStopCoroutines = std::vector<RoutineHandle>{routine};
  timer->StartTiming(1);
  Advance(1.1);
  EXPECT_FALSE(routine.running());
  const int at_stop = ticks;
  Advance(0.5);
  EXPECT_EQ(ticks, at_stop);
}

TEST_F(Timer, TheRetryPanelRunsItsActionOncePerPressAndTheLastShowWins) {
  int first = 0, second = 0;
  Retry().Show("one", "retry", [&] { ++first; });
  // Enabling the panel again must not add a second listener.
  Retry().node().SetActive(false);
  Retry().node().SetActive(true);
  Retry().Show("two", "again", [&] { ++second; });
  EXPECT_EQ(RetryText(), "two");
  EXPECT_EQ(RetryButtonText(), "again");
  Tap(kRetryButton);
  EXPECT_EQ(first, 0);
  // Exactly 1 covers both rules: a second listener would have run the action twice, and a kept
  // first action would have raised the other count.
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(RetryShown());
}

}  // namespace
}  // namespace tb::testing
