#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tb {

// Things the game makes from code on first ask (its pictures, its sounds) and keeps for the
// process: they never change. Thread-safe; a name the source does not know is remembered as such.
template <class T>
class BuiltinCache {
 public:
  using Source = std::function<std::shared_ptr<const T>(const std::string& name)>;

  void SetSource(Source source) {
    std::lock_guard lock(mutex_);
    source_ = std::move(source);
    made_.clear();
  }
  bool HasSource() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(source_);
  }
  // nullptr for a name the source does not know (or without a source).
  std::shared_ptr<const T> Find(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (auto it = made_.find(name); it != made_.end()) return it->second;
    if (!source_) return nullptr;
    auto made = source_(name);
    made_.emplace(name, made);
    return made;
  }

 private:
  mutable std::mutex mutex_;
  Source source_;
  std::map<std::string, std::shared_ptr<const T>> made_;
};

}  // namespace tb
