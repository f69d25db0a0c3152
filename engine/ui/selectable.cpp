#include "engine/ui/selectable.h"

namespace tb {

void Selectable::set_interactable(bool interactable) {
  interactable_ = interactable;
  if (!interactable) pressed_ = false;  // a held press must not turn into a click later
}

}  // namespace tb
