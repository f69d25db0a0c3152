#include <emscripten/emscripten.h>

#include <exception>
#include <unordered_set>

#include "engine/log.h"
#include "sdk/sdk_thread.h"

// A page has no second thread: an SDK's events still arrive later than the call that caused
// them, one at a time and in order, but from the browser's event loop between two frames (as a
// browser SDK's callbacks do), and Flush runs what is waiting at once.
namespace tb {
namespace {

// The threads alive: a drain the browser calls after its thread has gone does nothing.
std::unordered_set<const SdkThread*>& Living() {
  static std::unordered_set<const SdkThread*> living;
  return living;
}

}  // namespace

SdkThread::SdkThread(std::string name) : name_(std::move(name)) { Living().insert(this); }

SdkThread::~SdkThread() {
  stopping_ = true;
  tasks_.clear();
  Living().erase(this);
}

void SdkThread::Run(std::function<void()> task) {
  if (stopping_) return;
  tasks_.push_back(std::move(task));
  if (busy_) return;  // a drain is already due
  busy_ = true;
  emscripten_async_call(
      [](void* self) {
        auto* thread = static_cast<SdkThread*>(self);
        if (Living().contains(thread)) thread->Loop();
      },
      this, 0);
}

void SdkThread::Flush() { Loop(); }

void SdkThread::Loop() {
  while (!stopping_ && !tasks_.empty()) {
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    try {
      task();
    } catch (const std::exception& error) {
      // An event handler that throws must not take the SDK's events (and the game) down.
      LogError(name_ + ": an event handler failed: " + error.what());
    }
  }
  busy_ = false;
}

}  // namespace tb
