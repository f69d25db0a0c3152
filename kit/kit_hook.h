#pragma once

// A replaceable decision of the kit: a seam that a later screen fills, bound to its owner like a
// listener. Call() says whether anyone answered, so the kit can fall back to its own behaviour.
// A nullptr owner binds the call to nothing: it lives until cleared or replaced.

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/component.h"
#include "engine/object.h"

namespace tb {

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
