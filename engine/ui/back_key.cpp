#include "engine/ui/back_key.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/world.h"

namespace tb {

int BackKey::Add(Component* owner, std::function<void()> listener) {
  const int id = next_id_++;
  entries_.push_back({id, owner != nullptr, owner, std::move(listener)});
  return id;
}

void BackKey::Remove(int id) {
  std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

void BackKey::Press() {
  std::erase_if(entries_, [](const Entry& e) { return e.owned && !e.owner; });
  // The press reaches the listeners that are live when it happens and still live when their
  // turn comes: a menu that an earlier listener opens does not take the same press, and one
  // that an earlier listener closed does not see it.
  std::vector<int> ids;
  ids.reserve(entries_.size());
  for (const Entry& e : entries_)
    if (Live(e)) ids.push_back(e.id);
  for (int id : ids) {
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    if (it == entries_.end() || !Live(*it)) continue;
    const std::function<void()> listener = it->listener;  // the entry may go while it runs
    listener();
  }
}

bool BackKey::Live(const Entry& entry) {
  if (!entry.owned) return true;
  const Component* owner = entry.owner.get();
  return owner && owner->is_active_and_enabled();
}

BackKey& BackKeyOf(World& world) { return world.Global<BackKey>(); }

}  // namespace tb
