#pragma once

#include <functional>

#include "engine/mono_singleton.h"

namespace tb {

// The one entry through which screens ask for rewarded videos and interstitials and hide the
// banner. It owns the three network adapters (on its own node, which survives scene loads).
//
// ShowVideoAd, for callers:
//  - no network has a video ready: NoAdCallback runs at once, before ShowVideoAd returns;
//  - otherwise a video is shown (Facebook first, then Google, then ironSource; a network passed
//    over is asked to load), and exactly one callback follows, later, on the main thread:
//    FinishedCallback when the network reported that the video played to its end (the only sign
//    that the reward is due), NoAdCallback when it closed without that or could not be shown;
//  - SkippedCallback and FailedCallback are accepted and not called;
//  - there is no time limit: a network that never reports keeps the request open;
//  - callbacks bound to an `owner` run only while the owner lives.
// The dispatcher grants nothing and counts nothing: limits are the callers' and the server's.
class AdsManager : public MonoSingleton<AdsManager> {
 public:
  using Callback = std::function<void()>;

  struct VideoRequest {
    Callback FinishedCallback = nullptr;
    Callback SkippedCallback = nullptr;
    Callback FailedCallback = nullptr;
    Callback NoAdCallback = nullptr;
    Ref<Component> owner = {};  // none: the callbacks run whatever happens to the caller
  };

  // How a show routine's request ended: 0 waiting, 1 rewarded, 2 skipped (closed without the
  // reward), 3 failed.
  enum Outcome { kWaiting = 0, kRewarded = 1, kSkipped = 2, kFailed = 3 };

  void InitAds();
  void ShowVideoAd(VideoRequest request);
  void ShowInterstitialAd(Callback CloseCallback = nullptr);
  void OnInterstitialAdClose();
  void closeBanner();
  // The application was paused or resumed (the world's pause event calls it).
  void OnApplicationPause(bool paused);

  // True from an interstitial request until it closed or was found unavailable.
  bool AdsShowing() const { return AdsShowing_; }

 protected:
  void OnCreate() override;

 private:
  Routine FacebookShowRoutine(VideoRequest request);
  Routine GoogleShowRoutine(VideoRequest request);
  Routine IronSourceShowRoutine(VideoRequest request);
  static void Conclude(int state, const VideoRequest& request);

  bool AdsShowing_ = false;
  Callback InterstitialAdCloseCallback;
};

}  // namespace tb
