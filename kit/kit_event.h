#pragma once

// The kit's two ways of telling the screens built on it what happens:
//  - KitEvent: any number of listeners, each bound to an owner component. A raise reaches the
//    listeners registered when it began, in order, skipping any removed meanwhile and those whose
//    owner is gone (they are dropped). A listener may add or remove listeners while it runs.
//  - KitHook: one replaceable decision (a seam that a later screen fills), also bound to its
//    owner. Call() says whether anyone answered, so the kit can fall back to its own behaviour.
// A nullptr owner binds the listener to nothing: it lives until removed.

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"

namespace tb {

template <class... Args>
class KitEvent {
 public:
  using Listener = std::function<void(Args...)>;

  int Add(Component* owner, Listener listener) {
    const int id = next_id_++;
    entries_.push_back(
        {id, owner != nullptr, owner, std::make_shared<Listener>(std::move(listener))});
    return id;
  }
  void Remove(int id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
  }
  size_t size() const { return entries_.size(); }

  void Raise(Args... args) {
    std::erase_if(entries_, [](const Entry& e) { return !Live(e); });
    if (entries_.empty()) return;
    const std::vector<Entry> snapshot = entries_;
    for (const Entry& entry : snapshot)
      if (Registered(entry.id) && Live(entry)) (*entry.listener)(args...);
  }

 private:
  struct Entry {
    int id;
    bool owned;
    Ref<Component> owner;
    std::shared_ptr<Listener> listener;
  };
  static bool Live(const Entry& e) { return !e.owned || static_cast<bool>(e.owner); }
  bool Registered(int id) const {
    for (const Entry& e : entries_)
      if (e.id == id) return true;
    return false;
  }

  std::vector<Entry> entries_;
  int next_id_ = 1;
};

template <class Signature>
class KitHook;

template <class R, class... Args>
class KitHook<R(Args...)> {
 public:
  void Set(Component* owner, std::function<R(Args...)> call) {
    owned_ = owner != nullptr;
    owner_ = owner;
    call_ = std::move(call);
  }
  void Clear() { call_ = nullptr; }
  bool is_set() const { return call_ && (!owned_ || static_cast<bool>(owner_)); }

  // The hook's answer; none when no live hook is set.
  auto Call(Args... args) const {
    if constexpr (std::is_void_v<R>) {
      if (!is_set()) return false;
      call_(args...);
      return true;
    } else {
      if (!is_set()) return std::optional<R>();
      return std::optional<R>(call_(args...));
    }
  }

 private:
  bool owned_ = false;
  Ref<Component> owner_;
  std::function<R(Args...)> call_;
};

}  // namespace tb
