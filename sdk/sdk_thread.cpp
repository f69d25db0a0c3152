#include "sdk/sdk_thread.h"

#include <exception>

#include "engine/log.h"

namespace tb {

SdkThread::SdkThread(std::string name) : name_(std::move(name)), thread_([this] { Loop(); }) {}

SdkThread::~SdkThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    tasks_.clear();
  }
  wake_.notify_all();
  idle_.notify_all();
  thread_.join();
}

void SdkThread::Run(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void SdkThread::Flush() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return stopping_ || (tasks_.empty() && !busy_); });
}

void SdkThread::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    if (stopping_) return;
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    busy_ = true;
    lock.unlock();
    try {
      task();
    } catch (const std::exception& error) {
      // An event handler that throws must not take the SDK's thread (and the game) down.
      LogError(name_ + ": an event handler failed: " + error.what());
    }
    task = nullptr;  // the handler's captures go before the thread reports idle
    lock.lock();
    busy_ = false;
    if (tasks_.empty()) idle_.notify_all();
  }
}

}  // namespace tb
