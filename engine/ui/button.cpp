/*
 * Passes a click on to the listeners if the button is usable at that moment.
 */
#include "engine/ui/button.h"

namespace tb {

void Button::Click() {
  if (IsInteractable()) on_click_.Invoke();
}

}  // namespace tb
