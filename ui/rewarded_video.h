#pragma once

#include <functional>

namespace tb {

class Component;

// How a reward screen asks for a rewarded video without naming the ad manager, which lives in a
// sibling folder: the composition root installs the one showing function, and screens call
// Show. Exactly one of the two actions follows a Show (bound to `owner`: neither runs once the
// owner is gone): `finished` when the reward is due, `no_ad` when no video could be shown or it
// was closed before its end. Without an installed function no video exists: `no_ad` runs at
// once, with an error logged, so a screen never waits for a video that cannot come.
class RewardedVideo {
 public:
  using Action = std::function<void()>;
  using Shower = std::function<void(Component* owner, Action finished, Action no_ad)>;

  // Replaces the showing function (empty: none).
  static void Install(Shower shower);
  static bool Installed();
  static void Show(Component* owner, Action finished, Action no_ad);
};

}  // namespace tb
