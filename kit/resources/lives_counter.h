#pragma once

// The lives counter of a screen: the scene's handle on the world's lives countdown (the keeper's
// LivesCountdown, which counts on through reloads and while no counter is shown; its display
// comes with the map). Its period and remaining time are the countdown's.
//
// Seams: creation_hook() runs for every counter when it is created (the level shell takes the
// period and the first remaining time from the player record there); Find() reaches the
// counter of the loaded scene, if any.

#include "engine/component.h"
#include "kit/kit_hook.h"
#include "kit/resources/lives_countdown.h"

namespace tb {

class LivesCounter : public Component {
 public:
  static constexpr double kDefaultPeriodSeconds = LivesCountdown::kDefaultPeriodSeconds;

  static LivesCounter* Find();
  static KitHook<void(LivesCounter&)>& creation_hook();

  double period_seconds() const { return countdown().period_seconds(); }
  void set_period_seconds(double seconds) { countdown().set_period_seconds(seconds); }
  double remaining_seconds() const { return countdown().remaining_seconds(); }
  void set_remaining_seconds(double seconds) { countdown().set_remaining_seconds(seconds); }

  bool full() const { return countdown().full(); }
  bool running() const { return countdown().running(); }

  static LivesCountdown& countdown();

 protected:
  void OnCreate() override;
};

}  // namespace tb
