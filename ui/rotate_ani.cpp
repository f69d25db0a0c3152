#include "ui/rotate_ani.h"

#include <cmath>

#include "engine/node.h"
#include "engine/world.h"

namespace tb {

void RotateAni::OnStart() {
  switch (_RotateDir) {
    case RotateDir::X:
      rotValues = {360, 0, 0};
      break;
    case RotateDir::Y:
      rotValues = {0, 360, 0};
      break;
    case RotateDir::Z:
      rotValues = {0, 0, 360};
      break;
  }
  // An element on the flat canvas starts with no turn about the vertical axis.
  Y = 0;
  start_scale_ = node().local_scale();
  start_rotation_ = node().local_rotation();
}

void RotateAni::OnUpdate() {
  if (!isDeadLock) {
    const float step = static_cast<float>(world().time().delta) * Speed;
    // Kept within one turn, so that a long run loses no precision.
    X = std::fmod(X + rotValues.x * step, 360.f);
    Y = std::fmod(Y + rotValues.y * step, 360.f);
    Z = std::fmod(Z + rotValues.z * step, 360.f);
  } else {
    switch (_RotateDir) {
      case RotateDir::X:
        X += Speed;
        if (X > 360) X = 0;
        break;
      case RotateDir::Y:
        // This axis turns the other way.
        Y -= Speed;
        if (Y < -360) Y = 0;
        break;
      case RotateDir::Z:
        Z += Speed;
        if (Z > 360) Z = 0;
        break;
    }
  }
  Apply();
}

void RotateAni::Apply() {
  Node& n = node();
  n.set_local_rotation(start_rotation_ + Z);
  if (_RotateDir == RotateDir::Z) return;
  n.set_local_scale({start_scale_.x * std::cos(Radians(Y)), start_scale_.y * std::cos(Radians(X)),
                     start_scale_.z});
}

}  // namespace tb
