#pragma once

#include <cstddef>
#include <limits>

#include "engine/presenter.h"

namespace tb {

// When a real-time run draws its next frame, and how long it sleeps before it:
//  - a frame is drawn only when its picture differs from the one on screen (the renderer
//    compares what it collected: vertices, draw states, light bands, surface), or when the
//    window lost its picture (exposed, resized); a screenshot always draws;
//  - full rate (kFullRate frames a second, or the display's) while something that is not
//    decoration moves or is due every frame: a tween that ends, a routine waiting for the next
//    frame, a condition or a fixed step, components with fixed steps, posted calls, a picture
//    changed by something other than decoration (a component's OnUpdate), and for
//    kBusyAfterInput seconds after any input (a flung list glides on, a drag goes on);
//  - decoration rate (kDecorationRate frames a second) when the only movers are decoration:
//    tweens that loop for ever (turning rays, pulsing glows, looping fills) and the light bands
//    of flow-light pictures (while they move, a change made by a component cannot be told from
//    theirs, and shows at this rate too once kBusyAfterInput has passed);
//  - asleep otherwise, until input, the next timed routine or delayed call, the caret's next
//    blink, a posted call, or kMaxSleep at the most (an OnUpdate hook that changes the picture
//    from time alone is seen at the next wake, and brings full rate back). While HTTP transfers
//    are in flight the run wakes at full rate to poll them.
// Timed things keep their timing: every step reads the clock, and the wake for a routine, a
// delayed call or a blink is set at its due time, not at a frame boundary. Runs with a fixed
// frame length, scripted runs and counted runs (--frames, --screenshot) are not paced: their
// frames come one after the other as they always did. Drawing only what changed holds for all.
// Whatever the pacing, at most two frames wait in the driver (GlPresenter).
class FramePacer {
 public:
  static constexpr double kFullRate = 60;
  static constexpr double kDecorationRate = 20;
  static constexpr double kBusyAfterInput = 1.5;
  static constexpr double kMaxSleep = 0.25;
  static constexpr double kNever = std::numeric_limits<double>::infinity();

  // What one frame did, as the loop saw it.
  struct Frame {
    double start = 0;  // steady real seconds when the frame began
    double end = 0;    // ... and when it was drawn
    bool input = false;
    FrameChange change = FrameChange::kChanged;
    double world_due = kNever;  // World::SecondsUntilDue() after the step
    size_t endless_tweens = 0;
    bool http_in_flight = false;
    double next_change = kNever;  // Presenter::seconds_to_next_change()
  };

  // Steady real seconds at which the next frame should begin (never before `frame.end`).
  double NextFrameAt(const Frame& frame);

 private:
  double last_input_ = -kNever;
};

}  // namespace tb
