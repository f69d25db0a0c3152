#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/render/gl_presenter.h"
#include "tests/harness/world_fixture.h"

namespace tb {
namespace {

// A real window, so this needs a display (xvfb-run gives one); without it the test skips.
class WindowToggle : public testing::WorldTest {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "no display: the window's full screen is not tested";
    PresenterOptions options;
    options.width = 300;
    options.height = 400;
    presenter_ = GlPresenter::Open(options);
    if (!presenter_) GTEST_SKIP() << "no GL window on this display";
    presenter_->PumpEvents(world_);
  }

  void Press(SDL_Keycode key, Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    presenter_->PumpEvents(world_);
  }

  std::string Kept() const {
    auto state = presenter_->window_state();
    return state ? FormatWindowState(*state) : "none";
  }

  std::unique_ptr<GlPresenter> presenter_;
};

TEST_F(WindowToggle, F11AndAltEnterSwitchFullScreenAndBackToTheWindowsSize) {
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Kept(), "300x400");
  Press(SDLK_F11, KMOD_NONE);
  presenter_->PumpEvents(world_);  // the resizes the switch brought
  EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
  // Full screen is not the size to come back to, nor the one kept for the next start.
  EXPECT_EQ(Kept(), "300x400 fullscreen");
  EXPECT_FALSE(world_.has_input()) << "the game never sees the key";
  Press(SDLK_RETURN, KMOD_LALT);
  presenter_->PumpEvents(world_);
  EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 400);
  EXPECT_EQ(Kept(), "300x400");
  EXPECT_FALSE(world_.has_input());
}

}  // namespace
}  // namespace tb
