#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace tb {

// Something drawn in a canvas: the base of images and texts. A disabled graphic is neither drawn
// nor hit; a graphic that is not a raycast target is drawn but lets taps through.
class Graphic : public Component {
 public:
  Color color() const { return color_; }
  void set_color(Color color) { color_ = color; }
  bool raycast_target() const { return raycast_target_; }
  void set_raycast_target(bool target) { raycast_target_ = target; }

  // Drawn and hit-testable right now.
  bool IsRaycastable() const { return raycast_target_ && is_active_and_enabled(); }

 protected:
  explicit Graphic(bool raycast_target) : raycast_target_(raycast_target) {}

 private:
  Color color_{};
  bool raycast_target_;
};

}  // namespace tb
