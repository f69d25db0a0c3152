#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tb {

// A widget's list of listeners (click, value changed, end of edit). Invoking runs the listeners
// registered when the call began, in order, and skips any that a listener removed meanwhile; a
// listener may add, remove or clear listeners while it runs.
template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  int AddListener(Listener listener) {
    const int id = next_id_++;
    entries_.push_back({id, std::make_shared<Listener>(std::move(listener))});
    return id;
  }
  void RemoveListener(int id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveAllListeners() { entries_.clear(); }
  size_t listener_count() const { return entries_.size(); }

  void Invoke(Args... args) {
    if (entries_.empty()) return;
    // Shared copies keep a listener alive while it runs, even if it clears the list.
    const std::vector<Entry> snapshot = entries_;
    for (const Entry& entry : snapshot)
      if (Registered(entry.id)) (*entry.listener)(args...);
  }

 private:
  struct Entry {
    int id;
    std::shared_ptr<Listener> listener;
  };
  bool Registered(int id) const {
    for (const Entry& e : entries_)
      if (e.id == id) return true;
    return false;
  }

  std::vector<Entry> entries_;
  int next_id_ = 1;
};

}  // namespace tb
