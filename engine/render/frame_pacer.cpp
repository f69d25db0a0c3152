#include "engine/render/frame_pacer.h"

#include <algorithm>

namespace tb {

double FramePacer::NextFrameAt(const Frame& frame) {
  if (frame.input) last_input_ = frame.start;
  const double full = frame.start + 1 / kFullRate;
  double next = frame.end + kMaxSleep;
  const bool decoration = frame.endless_tweens > 0 || frame.change == FrameChange::kLightOnly;
  if (frame.world_due <= 0 || frame.start - last_input_ < kBusyAfterInput ||
      (frame.change == FrameChange::kChanged && !decoration))
    next = full;
  else if (decoration)
    next = frame.start + 1 / kDecorationRate;
  if (frame.http_in_flight) next = std::min(next, full);
  // Due times are counted from the step, which reads the clock at the frame's start; work due
  // every frame is done at full rate, above.
  if (frame.world_due > 0) next = std::min(next, frame.start + frame.world_due);
  next = std::min(next, frame.start + frame.next_change);
  return std::max(next, frame.end);
}

}  // namespace tb
