/*
 * Checks which key events count as a full-screen switch, first by handing hand-built SDL events to
 * IsFullScreenToggle, then by sending such events through the queue of a live window. The second
 * test reads the outcome from three sides: SDL's own window flags and size, the presenter's state
 * as text, and whether the world received input. Its steps build on each other, as the second
 * press starts from the full screen the first one left.
 */
#include "engine/render/window_keys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/clock.h"
#include "engine/render/gl_presenter.h"
#include "engine/world.h"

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

// Modifiers count as well as the key: Num Lock makes no difference, but Shift with F11 or Ctrl
// with Alt+Enter turns the press down.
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

// A real window, so this needs a display (xvfb-run gives one); without it the test skips.
TEST(WindowKeys, F11AndAltEnterSwitchFullScreenAndBackToTheWindowsSize) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display: the window's full screen is not tested";
  ManualClock clock;
  World world(clock);
  PresenterOptions options;
  options.width = 300;
  options.height = 400;
  const std::unique_ptr<GlPresenter> presenter = GlPresenter::Open(options);
  if (!presenter) GTEST_SKIP() << "no GL window on this display";
  // Open leaves its GL context current on this thread, which is how the test gets at the window
  // without asking the presenter.
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr);
  // One string covers both size and mode; "none" stands for a presenter that has no state to give.
  auto kept = [&] {
    auto state = presenter->window_state();
    return state ? FormatWindowState(*state) : "none";
  };
  // Each press is followed by a second look at the queue, for the resizes the switch brought.
  auto press = [&](SDL_Keycode key, Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    presenter->PumpEvents(world);
    presenter->PumpEvents(world);
  };
  // Works off whatever opening the window put in the queue before the first check.
  presenter->PumpEvents(world);
  EXPECT_EQ(kept(), "300x400");
  press(SDLK_F11, KMOD_NONE);
  EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
  // Full screen is not the size to come back to, nor the one kept for the next start.
  EXPECT_EQ(kept(), "300x400 fullscreen");
  EXPECT_FALSE(world.has_input()) << "the game never sees the key";
  press(SDLK_RETURN, KMOD_LALT);
  EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 400);
  EXPECT_EQ(kept(), "300x400");
  EXPECT_FALSE(world.has_input());
}

}  // namespace
}  // namespace tb
