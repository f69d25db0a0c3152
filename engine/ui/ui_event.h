#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/object.h"

namespace tb {

// A widget's list of listeners (click, value changed, end of edit). Invoking runs the listeners
// registered when the call began, in order, and skips any that a listener removed meanwhile; a
// listener may add, remove or clear listeners while it runs.
//
// A listener is bound to an owner (a node or a component, usually the screen whose `this` it
// captures): once the owner is gone the listener is never called again and is dropped, so a
// widget that outlives its screen cannot reach freed memory. AddUnboundListener is the explicit
// exception, for a listener that captures nothing that can go away before the widget.
template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  UiEvent() = default;
  // A copy (the event of a cloned widget) starts without listeners: they capture the original's
  // screen.
  UiEvent(const UiEvent&) {}  // NOLINT(bugprone-copy-constructor-init): empty on purpose
  UiEvent& operator=(const UiEvent&) = delete;

  int AddListener(const Object* owner, Listener listener) {
    if (!owner) throw std::logic_error("A listener needs its owner (AddUnboundListener for none)");
    return Add(owner->id(), std::move(listener));
  }
  int AddUnboundListener(Listener listener) { return Add({}, std::move(listener)); }
  void RemoveListener(int id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveAllListeners() { entries_.clear(); }
  size_t listener_count() const { return entries_.size(); }

  void Invoke(Args... args) {
    if (entries_.empty()) return;
    // Shared copies keep a listener alive while it runs, even if it clears the list.
    const std::vector<Entry> snapshot = entries_;
    for (const Entry& entry : snapshot) {
      if (!Registered(entry.id)) continue;
      if (entry.owner != ObjectId{} && !detail::LookupObject(entry.owner)) {
        RemoveListener(entry.id);
        continue;
      }
      (*entry.listener)(args...);
    }
  }

 private:
  struct Entry {
    int id;
    ObjectId owner;  // none: unbound
    std::shared_ptr<Listener> listener;
  };
  int Add(ObjectId owner, Listener listener) {
    const int id = next_id_++;
    entries_.push_back({id, owner, std::make_shared<Listener>(std::move(listener))});
    return id;
  }
  bool Registered(int id) const {
    for (const Entry& e : entries_)
      if (e.id == id) return true;
    return false;
  }

  std::vector<Entry> entries_;
  int next_id_ = 1;
};

}  // namespace tb
