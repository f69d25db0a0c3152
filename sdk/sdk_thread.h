#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tb {

// The thread an SDK stand-in reports its events on, as the real SDKs do: tasks run one at a time
// in the order they were handed over. The destructor drops what has not started and joins.
class SdkThread {
 public:
  explicit SdkThread(std::string name);
  ~SdkThread();
  SdkThread(const SdkThread&) = delete;
  SdkThread& operator=(const SdkThread&) = delete;

  // Safe from any thread.
  void Run(std::function<void()> task);
  // Blocks until every task handed over before the call has run: tests use it to know that the
  // events are delivered, without sleeping. Not to be called from the thread itself.
  void Flush();
  bool IsThisThread() const { return std::this_thread::get_id() == thread_.get_id(); }
  const std::string& name() const { return name_; }

 private:
  void Loop();

  std::string name_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> tasks_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the members above exist
};

}  // namespace tb
