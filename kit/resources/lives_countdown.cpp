#include "kit/resources/lives_countdown.h"

#include <algorithm>
#include <cmath>

#include "engine/world.h"

namespace tb {
namespace {

// Past the instant the shown number turns, so that the wake-up reads the new one.
constexpr double kPastTheTurn = 1e-4;
constexpr double kHour = 3600;

double Now() { return World::Current().time().real_time; }

}  // namespace

double LivesCountdown::remaining_seconds() {
  CatchUp();
  return Left(Now());
}

double LivesCountdown::Left(double now) const {
  return std::max(0.0, running_ ? remaining_ - (now - as_of_) : remaining_);
}

void LivesCountdown::set_remaining_seconds(double seconds) {
  Settle();
  remaining_ = std::max(0.0, seconds);
  running_ = !full() && remaining_ > 0;
  changed_.Invoke();
}

double LivesCountdown::SecondsUntilShownChange() {
  const double left = remaining_seconds();
  if (!running_) return kNever;
  const double shown = static_cast<double>(std::llround(left));
  // The number turns half a second before each whole second; under half a second the next
  // thing to happen is the life.
  const double turn = shown >= kHour ? kHour - 0.5 : shown - 0.5;
  const double wait = turn > 0 ? left - turn : left;
  return std::max(0.0, wait) + kPastTheTurn;
}

void LivesCountdown::Tick() {
  Settle();
  changed_.Invoke();
}

void LivesCountdown::OnLivesChanged() {
  // A life added by the settling itself: the settling's caller announces once it is done.
  if (settling_) return;
  Settle();
  changed_.Invoke();
}

void LivesCountdown::CatchUp() {
  if (Settle()) changed_.Invoke();
}

bool LivesCountdown::Settle() {
  if (settling_) return false;
  settling_ = true;
  const double now = Now();
  const bool was_running = running_;
  bool life_came = false;
  if (running_) {
    remaining_ -= now - as_of_;
    while (remaining_ <= 0 && !full()) {
      ++lives_;
      remaining_ += period_;
      life_came = true;
    }
    // Full before the time was made up: the next refill starts with a whole period.
    if (remaining_ <= 0) remaining_ = period_;
  }
  if (was_full_ && !full()) remaining_ = period_;
  was_full_ = full();
  as_of_ = now;
  running_ = !full() && remaining_ > 0;
  settling_ = false;
  return life_came || running_ != was_running;
}

}  // namespace tb
