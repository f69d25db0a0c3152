#pragma once

#include "engine/component.h"

namespace tb {

class Node;

// The small gold-bar icon that flying bars head for: an item that reaches it is destroyed and
// the icon pulses (its width to 1.2 in 0.05 s, back to 1 in the next 0.05 s). The engine has no
// physics, so whoever flies the item reports its arrival with Catch.
class GoldBar : public Component {
 public:
  static constexpr float kPulseScale = 1.2f;
  static constexpr double kPulseStepSeconds = 0.05;

  void Catch(Node* item);
  void Pulse();
};

}  // namespace tb
