#pragma once

#include <functional>
#include <memory>

namespace tb {

// How the program's frames are driven. The desktop loops itself and sleeps between frames; a
// browser page must return to the browser after every frame and is called again for the next
// (engine/web/app_loop_web.cpp), so the loop is handed over in pieces.
struct FrameLoop {
  std::function<bool()> frame;  // one frame; false when the program is to stop
  std::function<void()> wait;   // after a frame that goes on: until the next one is due
  std::function<int()> finish;  // once, after the last frame: the program's exit status
};

// Runs `loop` to its end and returns finish()'s status. In the browser each wait hands control
// back to the page until its next animation frame, and the page also learns the status through
// Module.onGameExit(status).
int DriveFrames(FrameLoop loop);

// Work beside the opening of the window: on a thread of its own on the desktop, joined by the
// destructor; run at once where there is no second thread (the browser).
class WorkBeside {
 public:
  explicit WorkBeside(std::function<void()> work);
  ~WorkBeside();
  WorkBeside(const WorkBeside&) = delete;
  WorkBeside& operator=(const WorkBeside&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tb
