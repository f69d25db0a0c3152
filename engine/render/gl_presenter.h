#pragma once

#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/presenter.h"

namespace tb {

struct PresenterOptions {
  // No window and no X server: an offscreen EGL surface (SDL's "offscreen" video driver).
  bool headless = false;
  // Window size in screen points (the drawable may have more pixels on HiDPI screens); the
  // offscreen surface's size in pixels when headless.
  int width = 540;
  int height = 960;
  bool fullscreen = false;
  bool vsync = true;
  // Frames per second at most when windowed (0: no cap). Headless frames are never held back.
  int frame_cap = 60;
  std::string title = "Tile Bloom";
  // Colour of the canvas before anything is drawn, and of the bars around it.
  Color clear_color{0, 0, 0, 1};
  Color letterbox_color = Color::Rgba(24, 20, 48);
};

// The SDL2 window (or offscreen surface) with an OpenGL ES 3.0 context, drawing the world's UI
// and turning mouse, touch and keys into the world's input. nullptr, with a log line saying why,
// when no GL context can be had: the game then runs on without drawing.
std::unique_ptr<Presenter> MakeGlPresenter(const PresenterOptions& options);

}  // namespace tb
