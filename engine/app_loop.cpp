/*
 * Drives the frames on the calling thread and runs side work on a second one.
 */
#include "engine/app_loop.h"

#include <memory>
#include <thread>
#include <utility>

namespace tb {

int DriveFrames(FrameLoop loop) {
  while (loop.frame()) loop.wait();
  return loop.finish();
}

struct WorkBeside::Impl {
  std::thread thread;
};

WorkBeside::WorkBeside(std::function<void()> work)
    : impl_(std::make_unique<Impl>(Impl{std::thread(std::move(work))})) {}

// Blocks until the work returns, so whatever it refers to must outlive this object.
WorkBeside::~WorkBeside() {
  if (impl_->thread.joinable()) impl_->thread.join();
}

}  // namespace tb
