#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace tb {

// Spins its element for ever (a loading wheel, a glow behind a prize). The canvas is flat: a
// turn about the axis facing the viewer is the node's rotation, and a turn about the horizontal
// (X) or vertical (Y) axis shows as the element folding along that axis, its height (X) or
// width (Y) scaled by the cosine of the angle, mirrored on the far half of the turn.
class RotateAni : public Component {
 public:
  enum class RotateDir { X = 0, Y = 1, Z = 2 };

  RotateDir _RotateDir = RotateDir::X;
  float Speed = 1;
  // False: a smooth turn by time (one turn a second at speed 1). True: `Speed` degrees every
  // frame, whatever the frame's length.
  bool isDeadLock = false;
  // The current angles in degrees.
  float X = 0, Y = 0, Z = 0;
  // Degrees a second at speed 1.
  Vec3 rotValues{};

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  void Apply();

  Vec3 start_scale_{1, 1, 1};
  float start_rotation_ = 0;
};

}  // namespace tb
