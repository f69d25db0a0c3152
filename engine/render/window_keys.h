#pragma once

#include <SDL.h>

namespace tb {

// Whether `event` asks to switch between the window and full screen: F11, or Alt with Enter
// (either Enter key). Held keys repeat; only the first press counts, so holding F11 does not
// flicker the screen.
bool IsFullScreenToggle(const SDL_Event& event);

}  // namespace tb
