#pragma once

#include "engine/component.h"

namespace tb {

class UiInput;

// Base of the widgets that a tap acts on (buttons, toggles, input fields). It owns the widget's
// behaviour only: whether it can be used and whether a pointer holds it down; drawing reads the
// state.
class Selectable : public Component {
 public:
  // The clickable flag. A widget that is not interactable still catches the taps that land on
  // it; it just does nothing with them.
  bool interactable() const { return interactable_; }
  void set_interactable(bool interactable);
  // Interactable, enabled and shown.
  bool IsInteractable() const { return interactable_ && is_active_and_enabled(); }

  // A pointer went down on it and has not been released or dragged away.
  bool pressed() const { return pressed_; }

 protected:
  Selectable() = default;
  void OnDisable() override { pressed_ = false; }
  void OnCloned() override { pressed_ = false; }

  // A pointer went down on this widget (it is interactable).
  virtual void OnPointerDown() {}
  // A pointer went down and up on this widget (it is interactable).
  virtual void OnPointerClick() {}

 private:
  friend class UiInput;
  bool interactable_ = true;
  bool pressed_ = false;
};

}  // namespace tb
