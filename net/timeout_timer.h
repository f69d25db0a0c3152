#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/component.h"
#include "engine/routine.h"

namespace tb {

// A one-shot guard of one request: when `seconds` of real time pass before it is stopped, it
// marks itself timed out (so a late reply is ignored) and offers the player a retry. It lives on
// a node of its own, kept across scene loads so that a request in flight keeps its guard.
class TimeoutTimer : public Component {
 public:
  using Action = std::function<void()>;

  static TimeoutTimer* CreateTimeoutTimer();
  static TimeoutTimer* CreateTimeoutTimer(Action timeout_callback);
  static TimeoutTimer* CreateTimeoutTimer(Action timeout_callback, Action retry_callback);
  static TimeoutTimer* CreateTimeoutTimer(std::vector<RoutineHandle> wait_for_stop);
  static TimeoutTimer* CreateTimeoutTimer(Action timeout_callback,
                                          std::vector<RoutineHandle> wait_for_stop);

  RoutineHandle StartTiming(double seconds);
  // Stops the timing; IsTimeout keeps its value.
  void StopTiming();
  // Removes the timer's node one second later; until then the timer keeps its flags.
  void Destroy();
  void StopTimingAndDestroy();
  void RemoverAllTimeoutCallback() { TimeoutCallback = nullptr; }

  bool IsTimeout = false;
  bool ShowReminderWhenTimeout = false;
  RoutineHandle TimingCoroutine;
  Action TimeoutCallback;
  Action TimeoutRetryCallback;
  // Routines of this timer's own node that a timeout stops.
  std::optional<std::vector<RoutineHandle>> waitForStopCoroutines;

 private:
  Routine Timing(double seconds);
};

}  // namespace tb
