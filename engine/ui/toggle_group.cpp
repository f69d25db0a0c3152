/*
 * Keeps a group's list of toggles and switches members off through Toggle::Apply, since set_is_on
 * may refuse to turn off the one that is on. The entries are Refs that can go null, so each walk
 * checks them.
 */
#include "engine/ui/toggle_group.h"

#include <algorithm>

#include "engine/ui/toggle.h"

namespace tb {

bool ToggleGroup::AnyTogglesOn() const { return ActiveToggle() != nullptr; }

Toggle* ToggleGroup::ActiveToggle() const {
  for (const Ref<Toggle>& ref : toggles_)
    if (Toggle* t = ref.get(); t && t->is_on()) return t;
  return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
  const std::vector<Ref<Toggle>> toggles = toggles_;  // listeners may regroup toggles
  for (const Ref<Toggle>& ref : toggles)
    if (Toggle* t = ref.get()) t->Apply(false, notify);
}

void ToggleGroup::Register(Toggle* toggle) {
  std::erase_if(toggles_, [](const Ref<Toggle>& r) { return !r; });
  // Joining twice leaves a single entry.
  if (std::find(toggles_.begin(), toggles_.end(), Ref<Toggle>(toggle)) == toggles_.end())
    toggles_.push_back(toggle);
}

void ToggleGroup::Unregister(Toggle* toggle) {
  std::erase_if(toggles_, [toggle](const Ref<Toggle>& r) { return !r || r.get() == toggle; });
}

void ToggleGroup::OnCloned() {
  // Keeps a toggle only if its own group_ points at this copy, so the link agrees in both
  // directions.
  std::erase_if(toggles_, [this](const Ref<Toggle>& r) { return !r || r->group_.get() != this; });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
  const std::vector<Ref<Toggle>> toggles = toggles_;
  for (const Ref<Toggle>& ref : toggles)
    if (Toggle* other = ref.get(); other && other != toggle) other->Apply(false, notify);
}

}  // namespace tb
