#pragma once

// The time to the player's next life. One per running world (the resources keeper holds it), so
// it goes on through reloads of the game scene and while no lives counter is shown: the server
// counts the same time on its own clock, and a countdown that stopped with its screen would
// start late after every level and jump at the next sync.
//
//  - It runs on real time (a paused board does not stop the server's clock) while lives are
//    below their limit and time remains; it stands still with full lives, and at zero while it
//    waits for someone to set it (the local data sync does, from the server's countdown).
//  - A life taken from full lives starts a whole refill period, as the server starts its own.
//  - When it reaches zero a life is added and the refill period starts again, for as long as
//    lives stay below the limit; lives that came while nobody looked are added at the next
//    Tick(), all at once.
//  - changed() is announced when it is set, at each Tick(), and when lives or their limit change
//    (it may start or stop then). Counting down announces nothing by itself: whoever shows it
//    wakes at SecondsUntilShownChange() and calls Tick(), so nothing runs on the frames between.

#include <limits>

#include "engine/ui/ui_event.h"
#include "kit/resources/counter.h"

namespace tb {

class LivesCountdown {
 public:
  static constexpr double kDefaultPeriodSeconds = 30 * 60;
  static constexpr double kNever = std::numeric_limits<double>::infinity();

  // Counts for `lives` up to `limit`, which must outlive it (the keeper's own counters).
  LivesCountdown(Counter& lives, const Counter& limit) : lives_(lives), limit_(limit) {}
  LivesCountdown(const LivesCountdown&) = delete;
  LivesCountdown& operator=(const LivesCountdown&) = delete;

  double period_seconds() const { return period_; }
  // Not above zero: the default period.
  void set_period_seconds(double seconds) {
    period_ = seconds > 0 ? seconds : kDefaultPeriodSeconds;
  }
  // The time left now (not below zero). Reading it past its end adds the lives that came (and
  // announces them), as every reading below does.
  double remaining_seconds();
  // Below zero counts as zero.
  void set_remaining_seconds(double seconds);

  bool full() const { return lives_ >= limit_; }
  bool running() { return !full() && remaining_seconds() > 0; }

  // Real seconds until the time left, rounded to the nearest whole second, reads another number
  // (under an hour; from an hour on, until it falls under an hour) or the next life comes;
  // kNever while it stands still.
  double SecondsUntilShownChange();
  // Brings the count up to now (adding the lives that came) and announces it.
  void Tick();

  UiEvent<>& changed() { return changed_; }

  // For the keeper: lives or their limit changed, so the countdown may start or stop.
  void OnLivesChanged();

 private:
  // Counts the time since the last settling at the running state it had then, adds the lives
  // that came, and takes the running state of now. Whether that changed what a reader sees (a
  // life came, it started or stopped); false while a settling is under way.
  bool Settle();
  // Settles, announcing what changed.
  void CatchUp();
  double Left(double now) const;

  Counter& lives_;
  const Counter& limit_;
  double period_ = kDefaultPeriodSeconds;
  double remaining_ = kDefaultPeriodSeconds;  // as of `as_of_`
  double as_of_ = 0;                          // real time
  bool running_ = false;                      // as of `as_of_`
  bool was_full_ = true;                      // as of `as_of_`
  bool settling_ = false;
  UiEvent<> changed_;
};

}  // namespace tb
