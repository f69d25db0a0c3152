/*
 * Runs a real-time countdown for a request on a node of its own and reports when it expires. The
 * factories make the node and store the optional actions and routines; StartTiming then launches
 * the Timing coroutine, which does nothing further if stopped in time. On expiry it informs the
 * player, stops the listed routines and runs the timeout callback, in that order.
 */
#include "net/timeout_timer.h"

#include "engine/mono_singleton.h"
#include "engine/node.h"
#include "engine/world.h"
#include "kit/localization.h"
#include "net/retry_panel.h"
#include "net/server_link_host.h"

namespace tb {

TimeoutTimer* TimeoutTimer::CreateTimeoutTimer() {
  World& world = World::Current();
  Node* node = world.CreateNode("TimeoutTimer");
  world.DontDestroyOnLoad(node);
  return node->AddComponent<TimeoutTimer>();
}

TimeoutTimer* TimeoutTimer::CreateTimeoutTimer(Action timeout_callback) {
  TimeoutTimer* timer = CreateTimeoutTimer();
  timer->TimeoutCallback = std::move(timeout_callback);
  return timer;
}

TimeoutTimer* TimeoutTimer::CreateTimeoutTimer(Action timeout_callback, Action retry_callback) {
  TimeoutTimer* timer = CreateTimeoutTimer(std::move(timeout_callback));
  timer->TimeoutRetryCallback = std::move(retry_callback);
  return timer;
}

TimeoutTimer* TimeoutTimer::CreateTimeoutTimer(std::vector<RoutineHandle> wait_for_stop) {
  TimeoutTimer* timer = CreateTimeoutTimer();
  timer->waitForStopCoroutines = std::move(wait_for_stop);
  return timer;
}

TimeoutTimer* TimeoutTimer::CreateTimeoutTimer(Action timeout_callback,
                                               std::vector<RoutineHandle> wait_for_stop) {
  TimeoutTimer* timer = CreateTimeoutTimer(std::move(timeout_callback));
  timer->waitForStopCoroutines = std::move(wait_for_stop);
  return timer;
}

RoutineHandle TimeoutTimer::StartTiming(double seconds) {
  // Ends a countdown still running, so a restart counts the full time again and only one can
  // expire.
  StopTiming();
  TimingCoroutine = StartRoutine(Timing(seconds));
  return TimingCoroutine;
}

void TimeoutTimer::StopTiming() {
  if (TimingCoroutine) StopRoutine(TimingCoroutine);
}

void TimeoutTimer::Destroy() {
  // The node goes after a delay; the pending check keeps a repeated call from scheduling it twice.
  if (!node().destroy_pending()) node().Destroy(1.0);
}

void TimeoutTimer::StopTimingAndDestroy() {
  // The timing must stop first: the node outlives this call, and a running countdown could still
  // expire meanwhile.
  StopTiming();
  Destroy();
}

Routine TimeoutTimer::Timing(double seconds) {
  IsTimeout = false;
  co_await WaitRealSeconds{seconds};
  // Set before the code 9 exit, so IsTimeout reads true even when that exit skips the message, the
  // routines and the callback.
  IsTimeout = true;
  ServerLinkHost* hub = FindSingleton<ServerLinkHost>();
  if (hub && hub->ISCode_9) co_return;
  if (ShowReminderWhenTimeout) {
    if (hub) hub->HideLoading();
    const std::string message = Localization::Get(138, "Connection timed out");
    // A retry action selects the panel with its button; without one the hub's short notice is
    // used. The panel stores its own copy of the action, independent of this timer.
    if (TimeoutRetryCallback) {
      if (RetryPanel* panel = RetryPanel::Instance())
        panel->Show(message, Localization::Get(137, "Click to retry"), TimeoutRetryCallback);
    } else if (hub) {
      hub->ShowError(message);
    }
  }
  // Comes before the callback, which may destroy this timer and the list with it.
  if (waitForStopCoroutines)
    for (const RoutineHandle& routine : *waitForStopCoroutines) routine.Stop();
  // Copied: the callback may destroy this timer.
  if (Action callback = TimeoutCallback) callback();
}

}  // namespace tb
