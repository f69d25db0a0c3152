#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "engine/object.h"

namespace tb {

class Component;
class World;

// Listeners of the device back key (Escape on the desktop). A press reaches every listener whose
// owner is active and enabled, in the order they were added, the way each open menu of the
// game checks the key for itself (a multicast, not only the newest menu). Listeners whose owner
// is gone are dropped.
class BackKey {
 public:
  // `owner` may be nullptr: the listener then lives until removed.
  int Add(Component* owner, std::function<void()> listener);
  void Remove(int id);
  size_t size() const { return entries_.size(); }

  void Press();

 private:
  struct Entry {
    int id;
    bool owned;
    Ref<Component> owner;
    std::function<void()> listener;
  };
  static bool Live(const Entry& entry);

  std::vector<Entry> entries_;
  int next_id_ = 1;
};

// The back key of `world` (one per world).
BackKey& BackKeyOf(World& world);

}  // namespace tb
