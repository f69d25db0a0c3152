#pragma once

#include "engine/component.h"

namespace tb {

// Clips its node's subtree to the node's rectangle: nothing outside is drawn or hit (the
// viewport of a scroll view).
class RectMask : public Component {};

}  // namespace tb
