#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/object.h"

namespace tb {

class Toggle;

// Keeps at most one of its toggles on. Unless switching off is allowed, the toggle that is on
// cannot be turned off by itself (only by turning another one on).
class ToggleGroup : public Component {
 public:
  bool allow_switch_off() const { return allow_switch_off_; }
  void set_allow_switch_off(bool allow) { allow_switch_off_ = allow; }

  bool AnyTogglesOn() const;
  // The toggle that is on, nullptr when none.
  Toggle* ActiveToggle() const;
  // Turns every toggle off, even when switching off is not allowed.
  void SetAllTogglesOff(bool notify = true);
  const std::vector<Ref<Toggle>>& toggles() const { return toggles_; }

 private:
  friend class Toggle;
  void Register(Toggle* toggle);
  void Unregister(Toggle* toggle);
  // `toggle` turned on: every other one goes off.
  void NotifyToggleOn(Toggle* toggle, bool notify);

 protected:
  // The copy of a group keeps only the toggles that were copied with it.
  void OnCloned() override;

 private:
  std::vector<Ref<Toggle>> toggles_;
  bool allow_switch_off_ = false;
};

}  // namespace tb
