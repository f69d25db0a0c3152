#pragma once

#include <chrono>
#include <cstdio>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/presenter.h"
#include "engine/render/bitmap.h"
#include "engine/render/canvas_mapping.h"
#include "engine/render/input_mapper.h"

struct SDL_Window;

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

class UiRenderer;

// The SDL2 window (or offscreen surface) with an OpenGL ES 3.0 context, drawing the world's UI
// and turning mouse, touch and keys into the world's input.
// For the benchmarks (bench/screens.sh), TILEBLOOM_FRAME_STATS=FILE appends a line to FILE for
// every frame the loop renders and every screenshot: "SECONDS DRAWN FRAGMENTS PIXELS", the
// steady clock when the frame was done, 1 if it was drawn (0 when it would have shown the same
// picture, 2 for a screenshot), the pixels its draws shaded, and the window's pixels.
class GlPresenter final : public Presenter {
 public:
  // nullptr, with a log line saying why, when no GL context can be had.
  static std::unique_ptr<GlPresenter> Open(const PresenterOptions& options);
  ~GlPresenter() override;

  bool PumpEvents(World& world) override;
  void Render(World& world) override;
  FrameChange last_change() const override { return last_change_; }
  double seconds_to_next_change() const override;
  bool WaitForInput(double seconds) override;
  void Wake() override;
  std::optional<WindowState> window_state() const override;
  // Draws the world again, reads it back and writes the PNG off the frame (the file is claimed
  // at once, so a bad path fails here).
  bool Screenshot(World& world, const std::string& path) override;

  // Draws the world and returns the pixels (premultiplied, rows top down).
  Bitmap Capture(World& world);
  const CanvasMapping& mapping() const { return mapping_; }
  UiRenderer& renderer() { return *renderer_; }

 private:
  explicit GlPresenter(const PresenterOptions& options);
  std::string Start();
  void UpdateGeometry();
  FrameChange Draw(World& world, bool force);
  void HoldFrameRate();
  // Keeps at most kFramesInFlight frames queued in the driver: a software rasteriser behind
  // the main thread otherwise queues frame after frame (and their memory).
  void BoundFramesInFlight();
  void PlaceImeWindow(World& world);
  enum class FrameStat { kSame = 0, kDrawn = 1, kCaptured = 2 };
  void WriteFrameStats(FrameStat stat);
  void ToggleFullScreen();
  bool IsFullScreen() const;

  PresenterOptions options_;
  bool video_started_ = false;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  std::unique_ptr<UiRenderer> renderer_;
  CanvasMapping mapping_;
  InputMapper input_;
  std::chrono::steady_clock::time_point last_present_{};
  std::vector<std::future<void>> writes_;
  std::FILE* frame_stats_ = nullptr;
  static constexpr size_t kFramesInFlight = 2;
  std::deque<void*> fences_;  // GLsync of the frames swapped and maybe not yet finished
  FrameChange last_change_ = FrameChange::kChanged;
  uint32_t wake_event_ = 0;  // SDL event type that ends WaitForInput; 0 when none
  ObjectId ime_field_{};
  // The size the window has when it is neither full screen nor maximised: what it comes back to.
  int windowed_width_ = 0, windowed_height_ = 0;
};

// The same as a Presenter, for the frame loop: nullptr when there is no GL, and the game runs
// on without drawing.
std::unique_ptr<Presenter> MakeGlPresenter(const PresenterOptions& options);

}  // namespace tb
