#include "account/gold_bar.h"

#include "engine/node.h"
#include "engine/tween.h"
#include "engine/world.h"

namespace tb {

void GoldBar::Catch(Node* item) {
  if (item && item != &node() && !item->IsDescendantOf(&node())) item->Destroy();
  Pulse();
}

void GoldBar::Pulse() {
  Node* icon = &node();
  const Vec3 scale = icon->local_scale();
  TweenManager& tweens = world().tweens();
  // A pulse that starts during another one replaces it and still ends at rest.
  tweens.KillAll(icon);
  icon->set_local_scale({1, scale.y, scale.z});
  tweens.NewSequence(this)
      .Append(tweens.Scale(icon, Vec3{kPulseScale, scale.y, scale.z}, kPulseStepSeconds))
      .Insert(kPulseStepSeconds, tweens.Scale(icon, Vec3{1, scale.y, scale.z}, kPulseStepSeconds));
}

}  // namespace tb
