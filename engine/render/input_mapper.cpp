/*
 * Merges the mouse and one finger into a single pointer. Whichever presses first claims it through
 * mouse_down_ or finger_down_, and a press from the other is dropped until the claim is released.
 * Map needs the latest SetGeometry for its positions, which pass through FromWindowPoint; text and
 * key events use none of this state.
 */
#include "engine/render/input_mapper.h"

namespace tb {

// Sizes below 1 become 1 because FromWindowPoint divides by them.
void InputMapper::SetGeometry(int window_width, int window_height, const CanvasMapping& mapping) {
  window_width_ = window_width > 0 ? window_width : 1;
  window_height_ = window_height > 0 ? window_height : 1;
  mapping_ = mapping;
}

// Goes from window points to drawable pixels, then to canvas units. With a window 800 wide and a
// drawable 1600 wide, sx is 2, so x = 100 becomes pixel 200 before PixelToCanvas.
Vec2 InputMapper::FromWindowPoint(float x, float y) const {
  const float sx = static_cast<float>(mapping_.drawable_width) / window_width_;
  const float sy = static_cast<float>(mapping_.drawable_height) / window_height_;
  return mapping_.PixelToCanvas({x * sx, y * sy});
}

std::optional<InputEvent> InputMapper::Map(const SDL_Event& e) {
  InputEvent out;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || finger_down_)
        return std::nullopt;
      mouse_down_ = true;
      out.type = InputEvent::Type::kPointerDown;
      out.position =
          FromWindowPoint(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      return out;
    case SDL_MOUSEMOTION:
      // Motion with no accepted press is dropped, so hovering produces no events.
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouse_down_) return std::nullopt;
      out.type = InputEvent::Type::kPointerMove;
      out.position =
          FromWindowPoint(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      return out;
    case SDL_MOUSEBUTTONUP:
      // A release counts only after an accepted press. If a finger held the pointer when the
      // button went down, mouse_down_ stayed false and this release is dropped too.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouse_down_)
        return std::nullopt;
      mouse_down_ = false;
      out.type = InputEvent::Type::kPointerUp;
      out.position =
          FromWindowPoint(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      return out;
    case SDL_FINGERDOWN:
      if (finger_down_ || mouse_down_) return std::nullopt;  // one pointer at a time
      finger_down_ = true;
      // The id ties later motion and release to this finger; a second finger's events fail the
      // comparison.
      finger_ = e.tfinger.fingerId;
      out.type = InputEvent::Type::kPointerDown;
      // SDL reports touches as 0..1 across the window, so 0.5 on an 800 wide window becomes 400
      // before the shared mapping.
      out.position = FromWindowPoint(e.tfinger.x * window_width_, e.tfinger.y * window_height_);
      return out;
    case SDL_FINGERMOTION:
      if (!finger_down_ || e.tfinger.fingerId != finger_) return std::nullopt;
      out.type = InputEvent::Type::kPointerMove;
      out.position = FromWindowPoint(e.tfinger.x * window_width_, e.tfinger.y * window_height_);
      return out;
    case SDL_FINGERUP:
      if (!finger_down_ || e.tfinger.fingerId != finger_) return std::nullopt;
      finger_down_ = false;
      out.type = InputEvent::Type::kPointerUp;
      out.position = FromWindowPoint(e.tfinger.x * window_width_, e.tfinger.y * window_height_);
      return out;
    case SDL_TEXTINPUT:
      out.type = InputEvent::Type::kText;
      out.text = e.text.text;
      return out;
    case SDL_KEYDOWN:
      switch (e.key.keysym.sym) {
        case SDLK_BACKSPACE:
          out.type = InputEvent::Type::kBackspace;
          return out;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
          out.type = InputEvent::Type::kSubmit;
          return out;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
          // Holding the key down gives one kBack. Backspace and Enter have no such check, so their
          // repeats pass through.
          if (e.key.repeat) return std::nullopt;
          out.type = InputEvent::Type::kBack;
          return out;
        case SDLK_v:
          if ((e.key.keysym.mod & KMOD_CTRL) && SDL_HasClipboardText()) {
            char* text = SDL_GetClipboardText();
            out.type = InputEvent::Type::kText;
            out.text = text ? text : "";
            // SDL hands over ownership of the clipboard string, so it is freed before either way
            // out. An empty result then falls through to nullopt.
            SDL_free(text);
            if (!out.text.empty()) return out;
          }
          return std::nullopt;
        default:
          return std::nullopt;
      }
    default:
      return std::nullopt;
  }
}

}  // namespace tb
