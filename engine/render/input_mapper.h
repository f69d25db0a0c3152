#pragma once

#include <SDL.h>

#include <optional>

#include "engine/input_event.h"
#include "engine/render/canvas_mapping.h"

namespace tb {

// Turns SDL events into the world's input events: the left mouse button and the first finger
// are the pointer (positions mapped through the letterbox into canvas points); typed text,
// Backspace, Enter and Escape (the device back key) go to the UI. Mouse events SDL makes up
// from touches are ignored, so a tap never counts twice.
class InputMapper {
 public:
  // Window size in points and drawable size in pixels differ on HiDPI screens.
  void SetGeometry(int window_width, int window_height, const CanvasMapping& mapping);
  std::optional<InputEvent> Map(const SDL_Event& event);

 private:
  Vec2 FromWindowPoint(float x, float y) const;

  int window_width_ = 1, window_height_ = 1;
  CanvasMapping mapping_;
  bool mouse_down_ = false;
  bool finger_down_ = false;
  SDL_FingerID finger_ = 0;
};

}  // namespace tb
