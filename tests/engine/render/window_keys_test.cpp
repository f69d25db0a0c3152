#include "engine/render/window_keys.h"

#include <gtest/gtest.h>

namespace tb {
namespace {

struct Key {
  const char* name;
  Uint32 type;
  SDL_Keycode sym;
  Uint16 mod;
  Uint8 repeat;
  bool toggles;
};

TEST(WindowKeys, F11AndAltEnterSwitchFullScreenOnTheirFirstPressOnly) {
  const Key cases[] = {
      {"F11", SDL_KEYDOWN, SDLK_F11, KMOD_NONE, 0, true},
      {"F11 with Num Lock on", SDL_KEYDOWN, SDLK_F11, KMOD_NUM, 0, true},
      {"Alt+Enter", SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT, 0, true},
      {"right Alt+Enter", SDL_KEYDOWN, SDLK_RETURN, KMOD_RALT, 0, true},
      {"Alt+keypad Enter", SDL_KEYDOWN, SDLK_KP_ENTER, KMOD_LALT, 0, true},
      {"Enter alone goes to the game", SDL_KEYDOWN, SDLK_RETURN, KMOD_NONE, 0, false},
      {"Ctrl+Alt+Enter", SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT | KMOD_LCTRL, 0, false},
      {"Shift+F11", SDL_KEYDOWN, SDLK_F11, KMOD_LSHIFT, 0, false},
      {"Alt+F4", SDL_KEYDOWN, SDLK_F4, KMOD_LALT, 0, false},
      {"F11 held", SDL_KEYDOWN, SDLK_F11, KMOD_NONE, 1, false},
      {"Alt+Enter held", SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT, 1, false},
      {"F11 released", SDL_KEYUP, SDLK_F11, KMOD_NONE, 0, false},
  };
  for (const Key& c : cases) {
    SDL_Event e{};
    e.type = c.type;
    e.key.keysym.sym = c.sym;
    e.key.keysym.mod = c.mod;
    e.key.repeat = c.repeat;
    EXPECT_EQ(IsFullScreenToggle(e), c.toggles) << c.name;
  }
}

}  // namespace
}  // namespace tb
