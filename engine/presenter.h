#pragma once

#include <string>

namespace tb {

class World;

// What shows a world to a person: the window (or an offscreen surface) and its input. The frame
// loop asks it for input before a frame and to draw after it. Headless runs without GL use none.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // Moves the window's pending events into world.QueueInput (taps, drags, text, Escape as the
  // back key). Returns false when the player closed the window.
  virtual bool PumpEvents(World& world) = 0;
  virtual void Render(World& world) = 0;
  // Writes the last drawn frame as PNG. False, with a log line, when nothing can be drawn.
  virtual bool Screenshot(World& world, const std::string& path) = 0;
};

}  // namespace tb
