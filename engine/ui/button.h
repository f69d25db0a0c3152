#pragma once

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace tb {

// A tappable control. A press and release on it (see InstallUiInput) calls Click().
class Button : public Selectable {
 public:
  UiEvent<>& on_click() { return on_click_; }

  // Runs the click listeners, only while the button is interactable, enabled and shown: a
  // scripted tap on a blocked button does nothing, as a player's would.
  void Click();

 protected:
  void OnPointerClick() override { Click(); }

 private:
  UiEvent<> on_click_;
};

}  // namespace tb
