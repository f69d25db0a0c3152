#pragma once

#include "engine/clock.h"

namespace tb {

// Runs every live tween and sequence; the world advances it once per frame, after the fixed steps.
class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  void Advance(const FrameTime& time);
};

}  // namespace tb
