#pragma once

// The lives counter's clock (its display comes with the map). While the keeper's lives are below
// their limit and time remains, each fixed step of game time counts the remaining time down;
// at zero a life is added and the refill period starts again, for as long as lives stay below
// the limit. With full lives the counter stops and reads as full; with no time remaining it
// waits until someone sets it (the local data sync does, from the server's countdown).
//
// Seams: creation_hook() runs for every counter when it is created (the level shell takes the
// period and the first remaining time from the player record there); Find() reaches the
// counter of the loaded scene, if any.

#include "engine/component.h"
#include "engine/ui/ui_event.h"
#include "kit/kit_hook.h"

namespace tb {

class LivesCounter : public Component {
 public:
  static constexpr double kDefaultPeriodSeconds = 30 * 60;

  LivesCounter();

  static LivesCounter* Find();
  static KitHook<void(LivesCounter&)>& creation_hook();

  double period_seconds() const { return period_; }
  void set_period_seconds(double seconds) {
    period_ = seconds > 0 ? seconds : kDefaultPeriodSeconds;
  }
  double remaining_seconds() const { return remaining_; }
  void set_remaining_seconds(double seconds) { remaining_ = seconds > 0 ? seconds : 0; }

  bool full() const;
  bool running() const { return !full() && remaining_ > 0; }

  UiEvent<> life_added;

 protected:
  void OnCreate() override;
  void OnFixedUpdate() override;

 private:
  double period_ = kDefaultPeriodSeconds;
  double remaining_ = kDefaultPeriodSeconds;
};

}  // namespace tb
