#include <emscripten.h>

#include <utility>

#include "engine/app_loop.h"

// The page has no second thread, and the browser must get its control back after every frame.
// Between two frames the program waits for the browser's next animation frame without leaving
// the loop: the wait hands control to the browser and resumes the loop where it was (emscripten's
// asyncify, cmake/WebPage.cmake). The loop's state stays on its own stack as on the desktop; the
// browser paces the frames, so no wait of the loop's own is made.
namespace tb {
namespace {

EM_ASYNC_JS(void, WaitForAnimationFrame, (),
            { await new Promise(function(resolve) { requestAnimationFrame(resolve); }); });

}  // namespace

int DriveFrames(FrameLoop loop) {
  while (loop.frame()) WaitForAnimationFrame();
  const int status = loop.finish();
  EM_ASM(
      {
        if (Module.onGameExit) Module.onGameExit($0);
      },
      status);
  return status;
}

struct WorkBeside::Impl {};

WorkBeside::WorkBeside(std::function<void()> work) { work(); }

WorkBeside::~WorkBeside() = default;

}  // namespace tb
