/*
 * Opens an SDL window or offscreen surface with an OpenGL ES 3.0 context, feeds SDL events to the
 * world, and draws, presents, paces and captures its frames. Open runs Start and hands the
 * presenter out only when a context and built shaders exist, so the other public calls can count
 * on the window and renderer. Render draws through Draw and, when the picture changed, swaps,
 * bounds the driver's queue and holds the frame rate. The mapping set by UpdateGeometry is shared
 * state: drawing, pointer input, captures and the input method's placement all work from it. GL
 * calls need the context current on the calling thread.
 */
#include "engine/render/gl_presenter.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <set>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/bitmap.h"
#include "engine/render/canvas_mapping.h"
#include "engine/render/driver_libraries.h"
#include "engine/render/input_mapper.h"
#include "engine/render/ui_renderer.h"
#include "engine/render/window_keys.h"
#include "engine/sdl_start.h"
#include "engine/ui/input_field.h"
#include "engine/ui/ui_input.h"
#include "engine/world.h"

namespace tb {

GlPresenter::GlPresenter(const PresenterOptions& options)
    : options_(options), windowed_width_(options.width), windowed_height_(options.height) {}

// Returns an empty string on success, otherwise the reason for the failure. A failed start may
// leave some members set; the destructor checks each of them, so nothing is undone here.
std::string GlPresenter::Start() {
  RouteSdlLogToLog();
  if (options_.headless) {
    // Left to itself SDL tries Wayland and X11 first; headless runs must never need a display.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  } else {
    PrepareWindowSystem();  // a window: SDL's own choice, or SDL_VIDEODRIVER's, where it can work
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return std::string("cannot start SDL video: ") + SDL_GetError();
  // Set only after SDL has started, because SDL counts subsystem starts and the destructor must
  // quit exactly what was started.
  video_started_ = true;

  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);  // screenshots keep their alpha
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);  // turned scroll views clip by stencil
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

  // Taken before the window and context are made and compared after the context is current, so
  // that libraries loaded in between are the ones pinned.
  const std::set<std::string> libraries_before = LoadedLibraries();
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (!options_.headless) {
    flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  // A zero or negative size falls back to 540x960, each side on its own.
  const int w = options_.width > 0 ? options_.width : 540;
  const int h = options_.height > 0 ? options_.height : 960;
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             w, h, flags);
  if (!window_) return std::string("cannot open a GL window: ") + SDL_GetError();
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) return std::string("cannot make an OpenGL ES 3.0 context: ") + SDL_GetError();
  SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
  PinLibrariesLoadedSince(libraries_before);
  SDL_GL_SetSwapInterval(options_.vsync && !options_.headless ? 1 : 0);

  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  renderer_ = std::make_unique<UiRenderer>();
  if (!renderer_->ok()) return "the UI shaders do not build: " + renderer_->error();
  // An unset or empty variable turns the statistics off. Fragments are counted only once the file
  // is open, since nothing else here reads them.
  if (const char* stats = std::getenv("TILEBLOOM_FRAME_STATS"); stats && *stats) {
    frame_stats_ = std::fopen(stats, "a");
    if (frame_stats_)
      renderer_->set_count_fragments(true);
    else
      LogWarn(std::string("render: cannot write frame statistics to ") + stats);
  }
  UpdateGeometry();
  LogDebug(std::string("render: ") + (version ? version : "?") + " on " +
           (renderer ? renderer : "?") + " (video driver " + SDL_GetCurrentVideoDriver() + ", " +
           std::to_string(mapping_.drawable_width) + "x" +
           std::to_string(mapping_.drawable_height) + " pixels" +
           (options_.headless ? ", offscreen" : "") + ")");
  if (!options_.headless) {
    SDL_StartTextInput();
    // SDL returns all ones when it has no event number left. wake_event_ then stays 0, and Wake
    // does nothing.
    const Uint32 type = SDL_RegisterEvents(1);
    if (type != static_cast<Uint32>(-1)) wake_event_ = type;
  }
  return {};
}

// The order matters: screenshot writes finish first, then the fences and the renderer's GL objects
// go while their context is still current, then the context, its window and at last SDL's video.
GlPresenter::~GlPresenter() {
  for (auto& w : writes_) w.wait();
  if (frame_stats_) std::fclose(frame_stats_);
  if (context_) {
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    for (void* fence : fences_) glDeleteSync(static_cast<GLsync>(fence));
    renderer_.reset();
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  }
  if (window_) SDL_DestroyWindow(window_);
  if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void GlPresenter::UpdateGeometry() {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  // Without a usable drawable size, points are taken as pixels, a scale of 1.
  if (dw <= 0 || dh <= 0) {
    dw = ww;
    dh = wh;
  }
  mapping_ = CanvasMapping::Fit(dw, dh);
  input_.SetGeometry(ww, wh, mapping_);
}

// Returns false once a quit event was seen, but still empties the queue, so input that arrived
// with it reaches the world.
bool GlPresenter::PumpEvents(World& world) {
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) {
      open = false;
      continue;
    }
    // The wake event has done its work by ending WaitForInput; it carries no input.
    if (wake_event_ != 0 && e.type == wake_event_) continue;
    // A phone sends the app to the background and back; SDL tells it on the platforms that
    // have it.
    if (e.type == SDL_APP_WILLENTERBACKGROUND || e.type == SDL_APP_DIDENTERFOREGROUND) {
      world.SetPaused(e.type == SDL_APP_WILLENTERBACKGROUND);
      continue;
    }
    if (e.type == SDL_WINDOWEVENT) {
      // A headless run's hidden window has no player to leave it: its focus tells nothing,
      // and scripted runs pause through their own verb.
      if (!options_.headless) {
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
            e.window.event == SDL_WINDOWEVENT_MINIMIZED)
          world.SetPaused(true);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) world.SetPaused(false);
      }
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          UpdateGeometry();
          // Full-screen and maximised sizes are not remembered, so the stored size stays the one
          // to come back to.
          if (!options_.headless && !IsFullScreen() &&
              !(SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED))
            SDL_GetWindowSize(window_, &windowed_width_, &windowed_height_);
          [[fallthrough]];
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          // The window's picture may be gone: the next frame draws even if nothing moved.
          if (renderer_) renderer_->Invalidate();
          break;
        default:
          break;
      }
      continue;
    }
    // The switch is the window's own business: the game never sees the key.
    if (!options_.headless && IsFullScreenToggle(e)) {
      // Checked before Map, which would otherwise get the key and could queue it for the world.
      ToggleFullScreen();
      continue;
    }
    if (auto event = input_.Map(e)) world.QueueInput(std::move(*event));
  }
  return open;
}

bool GlPresenter::IsFullScreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void GlPresenter::ToggleFullScreen() {
  const bool to_full = !IsFullScreen();
  // The desktop's own mode: no mode switch, and the picture keeps its shape by letterboxing.
  if (SDL_SetWindowFullscreen(window_, to_full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    LogWarn(std::string("window: cannot switch ") + (to_full ? "to" : "out of") +
            " full screen: " + SDL_GetError());
    return;
  }
  // Leaving full screen asks for the remembered size explicitly; UpdateGeometry then reads what
  // the window really got.
  if (!to_full) SDL_SetWindowSize(window_, windowed_width_, windowed_height_);
  UpdateGeometry();
  if (renderer_) renderer_->Invalidate();
}

// The size is the windowed one even in full screen: a 540x960 window switched to full screen
// reports 540, 960 and true.
std::optional<WindowState> GlPresenter::window_state() const {
  if (options_.headless || !window_) return std::nullopt;
  return WindowState{windowed_width_, windowed_height_, IsFullScreen()};
}

// Shared by Render and Capture. Geometry is read again for every draw, so a size change is picked
// up even before its event has been pumped.
FrameChange GlPresenter::Draw(World& world, bool force) {
  SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
  UpdateGeometry();
  return renderer_->Render(world, mapping_, options_.clear_color, options_.letterbox_color, force);
}

// Called right after a swap. With a limit of 2, the third fence makes the queue too long, and the
// call waits for the oldest frame before returning.
void GlPresenter::BoundFramesInFlight() {
  if (GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)) fences_.push_back(fence);
  while (fences_.size() > kFramesInFlight) {
    auto oldest = static_cast<GLsync>(fences_.front());
    fences_.pop_front();
    // A lost or hung driver must not hang the game: give up on a frame after a few seconds.
    for (int tries = 0; tries < 50; ++tries) {
      // The timeout is in nanoseconds: 0.1 seconds a try, 50 tries, so about 5 seconds at most.
      // The flush bit sends the fence to the GPU; an unsent fence might never signal. A failed
      // wait also ends the loop, as it is not a timeout.
      const GLenum state = glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, 100'000'000);
      if (state != GL_TIMEOUT_EXPIRED) break;
    }
    glDeleteSync(oldest);
  }
}

double GlPresenter::seconds_to_next_change() const { return renderer_->seconds_to_blink(); }

// Returns false at once when headless, telling the caller that no waiting was done; true means it
// waited, whether an event or the timeout ended it.
bool GlPresenter::WaitForInput(double seconds) {
  if (options_.headless) return false;
  // Rounded up so that a short wait does not become a poll: 0.0004 seconds gives 1 ms, not 0. The
  // clamp keeps an infinite wait within int range, as one hour.
  const double ms = std::ceil(std::clamp(seconds, 0.0, 3600.0) * 1000);
  // With a null event SDL leaves what arrived in the queue, where PumpEvents finds it.
  SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
  return true;
}

// SDL_PushEvent may be called from any thread, so a thread other than the waiting one can end the
// wait.
void GlPresenter::Wake() {
  if (wake_event_ == 0) return;
  SDL_Event e{};
  e.type = wake_event_;
  SDL_PushEvent(&e);
}

void GlPresenter::HoldFrameRate() {
  if (options_.headless || options_.frame_cap <= 0) return;
  // Whole microseconds: a cap of 60 gives 16666.
  const auto frame = std::chrono::microseconds(1'000'000 / options_.frame_cap);
  const auto due = last_present_ + frame;
  const auto now = std::chrono::steady_clock::now();
  if (now < due) std::this_thread::sleep_until(due);
  // An early frame counts from its due time, so oversleeping does not add up over frames. A late
  // one counts from now, so no burst of frames follows to catch up.
  last_present_ = std::max(due, now);
}

void GlPresenter::PlaceImeWindow(World& world) {
  const InputField* field = world.Global<UiInput>().focused();
  const ObjectId id = field ? field->id() : ObjectId{};
  // The rectangle is set only when the focused field changes. Losing focus stores the empty id, so
  // focusing the same field again places it anew.
  if (id == ime_field_) return;
  ime_field_ = id;
  if (!field) return;
  // The input method's candidate window opens under the field being typed into.
  const Node& node = field->node();
  const Vec3 at = node.world_position();
  const Vec3 scale = node.world_scale();
  // A mirrored node has a negative scale; the absolute value keeps the half extents positive and
  // the corners in order.
  const Vec2 half{node.size().x * std::abs(scale.x) / 2, node.size().y * std::abs(scale.y) / 2};
  // Canvas y grows upwards and pixel y downwards, so the top edge is at.y plus half the height.
  const Vec2 top_left = mapping_.CanvasToPixel({at.x - half.x, at.y + half.y});
  const Vec2 bottom_right = mapping_.CanvasToPixel({at.x + half.x, at.y - half.y});
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  // SDL wants window points, not pixels: a 540-point window with 1080 pixels across gives 0.5. The
  // max avoids dividing by zero.
  const float kx = static_cast<float>(ww) / std::max(mapping_.drawable_width, 1);
  const float ky = static_cast<float>(wh) / std::max(mapping_.drawable_height, 1);
  SDL_Rect rect{static_cast<int>(top_left.x * kx), static_cast<int>(top_left.y * ky),
                static_cast<int>((bottom_right.x - top_left.x) * kx),
                static_cast<int>((bottom_right.y - top_left.y) * ky)};
  SDL_SetTextInputRect(&rect);
}

// A minimised window reports no change and writes no statistics line. An unchanged picture writes
// one but skips the swap, leaving the shown frame in place, and skips the frame rate hold too.
void GlPresenter::Render(World& world) {
  if (!options_.headless) PlaceImeWindow(world);
  if (!options_.headless && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) {
    last_change_ = FrameChange::kNone;
    renderer_->Invalidate();  // drawn again when shown
    return;
  }
  last_change_ = Draw(world, false);
  if (last_change_ == FrameChange::kNone) {
    WriteFrameStats(FrameStat::kSame);
    return;
  }
  SDL_GL_SwapWindow(window_);
  BoundFramesInFlight();
  WriteFrameStats(FrameStat::kDrawn);
  HoldFrameRate();
}

void GlPresenter::WriteFrameStats(FrameStat stat) {
  if (!frame_stats_) return;
  const double now =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  std::fprintf(frame_stats_, "%.6f %d %.0f %d\n", now, static_cast<int>(stat),
               stat == FrameStat::kSame ? 0.0 : renderer_->stats().fragments,
               mapping_.drawable_width * mapping_.drawable_height);
  // Flushed line by line, so finished lines are in the file even if the process ends abruptly.
  std::fflush(frame_stats_);
}

// True means the pixels were captured and the write was started; a later encoding error is only
// logged.
bool GlPresenter::Screenshot(World& world, const std::string& path) {
  // The file is claimed now, so a bad path fails here with a clear answer; the slow PNG
  // encoding then runs off the frame.
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fclose(f);
  } else {
    LogError("screenshot: cannot write " + path);
    return false;
  }
  Bitmap frame = Capture(world);
  if (frame.empty()) {
    LogError("screenshot: the surface has no pixels");
    return false;
  }
  // Destroying a future from std::async blocks until its task ends, so only finished ones are
  // dropped here and the rest are kept in writes_.
  std::erase_if(writes_, [](auto& w) {
    return w.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  // The task owns the moved bitmap and a copy of the path, so it uses none of the presenter's
  // members.
  writes_.push_back(std::async(std::launch::async, [frame = std::move(frame), path] {
    std::string error;
    if (WritePng(frame, path, &error))
      LogInfo("screenshot: wrote " + path);
    else
      LogError("screenshot: " + error);
  }));
  return true;
}

// Reads the back buffer without swapping, since its content is undefined after a swap.
// last_change_ is left alone and keeps describing the last Render.
Bitmap GlPresenter::Capture(World& world) {
  Draw(world, true);
  WriteFrameStats(FrameStat::kCaptured);
  // Drawn but never shown: the window still shows the frame before, so the next one draws.
  renderer_->Invalidate();
  Bitmap frame(mapping_.drawable_width, mapping_.drawable_height);
  if (frame.empty()) return frame;
  std::vector<uint8_t> rows(frame.rgba.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, frame.width, frame.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  const size_t stride = static_cast<size_t>(frame.width) * 4;
  // Rows are flipped while copying: with a height of 960, output row 0 comes from GL row 959.
  for (int y = 0; y < frame.height; ++y)  // GL rows go bottom up
    std::copy_n(&rows[(frame.height - 1 - y) * stride], stride, frame.at(0, y));
  return frame;
}

std::unique_ptr<GlPresenter> GlPresenter::Open(const PresenterOptions& options) {
  std::unique_ptr<GlPresenter> presenter(new GlPresenter(options));
  const std::string why = presenter->Start();
  if (!why.empty()) {
    LogWarn("render: no GL context (" + why + "); running on without drawing");
    // Returning destroys the half-started presenter, and its destructor releases whatever Start
    // had got.
    return nullptr;
  }
  return presenter;
}

std::unique_ptr<Presenter> MakeGlPresenter(const PresenterOptions& options) {
  return GlPresenter::Open(options);
}

}  // namespace tb
