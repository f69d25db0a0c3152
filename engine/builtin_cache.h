#pragma once

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tb {

// Things the game makes from code on first ask (its pictures, its sounds) and keeps for the
// process: they never change. Thread-safe, and made outside the lock: threads that prepare
// different names work side by side, and one that asks for a name being made waits for it
// instead of making it again. A name the source does not know is remembered as such.
template <class T>
class BuiltinCache {
 public:
  using Source = std::function<std::shared_ptr<const T>(const std::string& name)>;

  void SetSource(Source source) {
    std::lock_guard lock(mutex_);
    source_ = std::make_shared<const Source>(std::move(source));
    made_.clear();
  }
  bool HasSource() const {
    std::lock_guard lock(mutex_);
    return source_ && *source_;
  }
  // nullptr for a name the source does not know (or without a source).
  std::shared_ptr<const T> Find(const std::string& name) {
    std::promise<std::shared_ptr<const T>> making;
    std::shared_ptr<const Source> source;
    std::shared_future<std::shared_ptr<const T>> ready;
    {
      std::lock_guard lock(mutex_);
      if (auto it = made_.find(name); it != made_.end()) {
        ready = it->second;
      } else {
        if (!source_ || !*source_) return nullptr;
        source = source_;
        made_.emplace(name, making.get_future().share());
      }
    }
    if (ready.valid()) return ready.get();  // made, or being made by another thread
    try {
      auto made = (*source)(name);
      making.set_value(made);
      return made;
    } catch (...) {
      // The next ask tries again; those waiting now get the error.
      making.set_exception(std::current_exception());
      std::lock_guard lock(mutex_);
      if (auto it = made_.find(name); it != made_.end() && source_ == source) made_.erase(it);
      throw;
    }
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const Source> source_;
  std::map<std::string, std::shared_future<std::shared_ptr<const T>>> made_;
};

}  // namespace tb
