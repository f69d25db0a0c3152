#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "ads/ad_network.h"
#include "engine/mono_singleton.h"

namespace tb {

// The ironSource adapter. The SDK loads rewarded videos by itself; the ready flag is the
// availability it last reported (also while a video plays). The reward handler runs when the SDK
// reports the reward, the closed handler when the video closes, the failed handler when it
// cannot be shown (also at once when a video is already up: the running show keeps its handlers);
// they run on the SDK's thread and only store a number there. The "No ads"
// notice and the interstitial's close handler are handed to the main thread.
class IronSourceAds : public MonoSingleton<IronSourceAds> {
 public:
  using Callback = std::function<void()>;

  void Init();
  void ShowRewardedVideoAd(Callback RewardCallback, Callback ClosedCallback = nullptr,
                           Callback FailedCallback = nullptr);
  bool InterstitialReady();
  void LoadInterstitial();
  // `CloseCallback` runs on the main thread when the interstitial closes or fails to show.
  void showInterstitial(Callback CloseCallback = nullptr);
  void OnApplicationPause(bool paused);

  std::string appkey;
  bool IronSourceRewardedVideoAdIsLoaded() const {
    return state_->IronSourceRewardedVideoAdIsLoaded;
  }
  IronSourceSdk* sdk() const { return sdk_.get(); }

 protected:
  void OnCreate() override;

 private:
  struct State {
    std::atomic<bool> IronSourceRewardedVideoAdIsLoaded = false;
    // From a show until its video closes or fails to show.
    std::atomic<bool> showing = false;
    std::mutex mutex;  // guards the handlers of the current show
    Callback RewardCallback;
    Callback ClosedCallback;
    Callback FailedCallback;
    Callback InterstitialCloseCallback;
    World* world = nullptr;
    Ref<IronSourceAds> adapter;
    // Takes one handler, under the lock, leaving none.
    Callback Take(Callback State::*which);
    void OnMainThread(std::function<void(IronSourceAds&)> call);
  };

  std::shared_ptr<State> state_;
  std::unique_ptr<IronSourceSdk> sdk_;
};

}  // namespace tb
