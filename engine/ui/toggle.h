#pragma once

#include "engine/node.h"
#include "engine/object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace tb {

class ToggleGroup;

// An on/off switch; a tap flips it. In a group, turning one on turns the others off.
class Toggle : public Selectable {
 public:
  bool is_on() const { return is_on_; }
  // Notifies on_value_changed when the value changes. In a group that does not allow switching
  // off, turning off the toggle that is on is refused.
  void set_is_on(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }
  UiEvent<bool>& on_value_changed() { return on_value_changed_; }

  ToggleGroup* group() const { return group_.get(); }
  // Joins `group` (nullptr: leaves the current one). A toggle that joins while on wins: the
  // others go off.
  void set_group(ToggleGroup* group);

  // Shown while the toggle is on (its check mark); optional.
  Node* checkmark() const { return checkmark_.get(); }
  void set_checkmark(Node* checkmark);

 protected:
  void OnPointerClick() override { set_is_on(!is_on_); }
  void OnDestroy() override;
  void OnCloned() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);
  void Apply(bool on, bool notify);

  bool is_on_ = false;
  Ref<ToggleGroup> group_;
  Ref<Node> checkmark_;
  UiEvent<bool> on_value_changed_;
};

}  // namespace tb
