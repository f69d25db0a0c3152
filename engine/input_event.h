#pragma once

#include <string>

#include "engine/math.h"

namespace tb {

// Player input as the frame loop hands it to the UI. Positions are canvas points: units of the
// 1080x1920 reference canvas, origin at the centre, y up.
struct InputEvent {
  enum class Type {
    kPointerDown,
    kPointerMove,
    kPointerUp,
    kBack,  // the device back key (Escape on the desktop)
    kText,  // UTF-8 text typed into the focused field
    kBackspace,
    kSubmit,  // Enter in the focused field
  };
  Type type = Type::kPointerDown;
  Vec2 position{};
  std::string text;
};

}  // namespace tb
