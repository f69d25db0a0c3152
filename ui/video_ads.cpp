#include "ui/video_ads.h"

#include <utility>

#include "engine/log.h"

namespace tb {
namespace {

VideoAds::Showers& Slot() {
  static VideoAds::Showers showers;
  return showers;
}

}  // namespace

void VideoAds::Install(Showers showers) { Slot() = std::move(showers); }

void VideoAds::ShowRewarded(Component* owner, Action finished, Action no_ad) {
  if (!Slot().rewarded) {
    LogError("rewarded video asked for, but no video source is installed");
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

}  // namespace tb
