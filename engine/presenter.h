#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "engine/window_state.h"

namespace tb {

class World;

// How the last frame's drawing differed from the picture shown before it.
enum class FrameChange : uint8_t {
  kNone,       // the same picture: nothing was drawn
  kLightOnly,  // only the light bands of flow-light pictures moved on: decoration
  kChanged,
};

// What shows a world to a person: the window (or an offscreen surface) and its input. The frame
// loop asks it for input before a frame and to draw after it. Headless runs without GL use none.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // Moves the window's pending events into world.QueueInput (taps, drags, text, Escape as the
  // back key). Returns false when the player closed the window.
  virtual bool PumpEvents(World& world) = 0;
  // Draws the world when its picture differs from the one shown.
  virtual void Render(World& world) = 0;
  // Writes the last drawn frame as PNG. False, with a log line, when nothing can be drawn.
  virtual bool Screenshot(World& world, const std::string& path) = 0;

  // What the last Render changed on screen.
  virtual FrameChange last_change() const { return FrameChange::kChanged; }
  // Real seconds until the picture changes by itself though nothing moves (a caret's blink).
  virtual double seconds_to_next_change() const { return std::numeric_limits<double>::infinity(); }
  // Sleeps until input arrives, Wake is called or `seconds` pass. False (at once) when there is
  // no input to wait for: the caller sleeps in its own way.
  virtual bool WaitForInput(double /*seconds*/) { return false; }
  // Ends a WaitForInput early. Safe from any thread.
  virtual void Wake() {}
  // The window as it is now, to open it the same way next time; nullopt without a window.
  virtual std::optional<WindowState> window_state() const { return std::nullopt; }
};

}  // namespace tb
