/*
 * Passes requests for videos and banners on to one set of functions kept in the current World.
 * Requests made before Install find that set empty.
 */
#include "ui/video_ads.h"

#include <utility>

#include "engine/log.h"
#include "engine/world.h"
#include "kit/localization.h"

namespace tb {
namespace {

// In the running world, like every other process-wide state: a test's fake sources end with it.
VideoAds::Showers& Slot() { return World::Current().Global<VideoAds::Showers>(); }

}  // namespace

// The whole set is replaced, so a function left empty in `showers` drops the one installed before.
void VideoAds::Install(Showers showers) { Slot() = std::move(showers); }

void VideoAds::ShowRewarded(Component* owner, Action finished, Action no_ad) {
  if (!Slot().rewarded) {
    LogError("rewarded video asked for, but no video source is installed");
    // Calling an empty std::function throws, so a caller may pass no `no_ad`.
    if (no_ad) no_ad();
    return;
  }
  Slot().rewarded(owner, std::move(finished), std::move(no_ad));
}

void VideoAds::ShowInterstitial() {
  if (!Slot().interstitial) {
    LogError("interstitial asked for, but no video source is installed");
    return;
  }
  Slot().interstitial();
}

void VideoAds::ShowBanner() {
  if (Slot().show_banner) Slot().show_banner();
}

void VideoAds::HideBanner() {
  if (Slot().hide_banner) Slot().hide_banner();
}

std::string VideoAds::NoVideoText() {
  return Localization::Get(139, "No video ads, please try again later");
}

}  // namespace tb
