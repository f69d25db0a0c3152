/*
 * Recognises a full-screen key press from the key, its modifiers and the repeat flag.
 */
#include "engine/render/window_keys.h"

namespace tb {

bool IsFullScreenToggle(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN || event.key.repeat != 0) return false;
  const SDL_Keycode key = event.key.keysym.sym;
  const Uint16 mod = event.key.keysym.mod;
  // Lock keys such as Num Lock are not in the mask, so they do not matter.
  if (key == SDLK_F11) return (mod & (KMOD_CTRL | KMOD_ALT | KMOD_SHIFT | KMOD_GUI)) == 0;
  const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
  return enter && (mod & KMOD_ALT) != 0 && (mod & (KMOD_CTRL | KMOD_SHIFT | KMOD_GUI)) == 0;
}

}  // namespace tb
