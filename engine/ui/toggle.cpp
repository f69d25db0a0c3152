#include "engine/ui/toggle.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/ui/toggle_group.h"

namespace tb {

void Toggle::set_group(ToggleGroup* group) {
  if (ToggleGroup* old = group_.get()) old->Unregister(this);
  group_ = group;
  if (!group) return;
  group->Register(this);
  if (is_on_) group->NotifyToggleOn(this, true);
}

void Toggle::set_checkmark(Node* checkmark) {
  checkmark_ = checkmark;
  if (checkmark) checkmark->SetActive(is_on_);
}

// The copy of a toggle whose group lies outside the cloned subtree joins that group, off: a group
// keeps one toggle on, and that is the original's.
void Toggle::OnCloned() {
  Selectable::OnCloned();
  ToggleGroup* group = group_.get();
  if (!group || std::find(group->toggles_.begin(), group->toggles_.end(), Ref<Toggle>(this)) !=
                    group->toggles_.end())
    return;
  group->Register(this);
  Apply(false, false);
}

void Toggle::OnDestroy() {
  if (ToggleGroup* group = group_.get()) group->Unregister(this);
}

void Toggle::Set(bool on, bool notify) {
  if (on == is_on_) return;
  ToggleGroup* group = group_.get();
  if (!on && group && !group->allow_switch_off()) return;
  Apply(on, notify);
  if (on && group) group->NotifyToggleOn(this, notify);
}

void Toggle::Apply(bool on, bool notify) {
  if (on == is_on_) return;
  is_on_ = on;
  if (Node* mark = checkmark_.get()) mark->SetActive(on);
  if (notify) on_value_changed_.Invoke(on);
}

}  // namespace tb
