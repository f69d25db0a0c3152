#pragma once

#include <functional>
#include <string>

namespace tb {

class Component;

// How a reward screen asks for videos without naming the ad manager, which lives in a sibling
// folder: the composition root installs the showing functions once, and screens call them.
//
// ShowRewarded: exactly one of the two actions follows (bound to `owner`: neither runs once the
// owner is gone): `finished` when the reward is due, `no_ad` when no video could be shown or it
// was closed before its end. Without an installed function no video exists: `no_ad` runs at
// once, with an error logged, so a screen never waits for a video that cannot come.
// ShowInterstitial: an interstitial if one is ready; nothing follows.
// ShowBanner / HideBanner: the banner under a screen that carries one, asked for each time that
// screen shows and taken away before it leaves or covers itself with a page of its own. Without
// an installed function there is no banner, which is no fault: nothing happens.
class VideoAds {
 public:
  using Action = std::function<void()>;
  using RewardedShower = std::function<void(Component* owner, Action finished, Action no_ad)>;

  struct Showers {
    RewardedShower rewarded;
    Action interstitial;
    Action show_banner;
    Action hide_banner;
  };
  // Replaces the showing functions (empty ones: none).
  static void Install(Showers showers);

  static void ShowRewarded(Component* owner, Action finished, Action no_ad);
  static void ShowInterstitial();
  // What a screen tells the player when no video came (text 139).
  static std::string NoVideoText();
  static void ShowBanner();
  static void HideBanner();
};

}  // namespace tb
