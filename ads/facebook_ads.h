#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "ads/ad_network.h"
#include "engine/mono_singleton.h"

namespace tb {

// The Audience Network adapter: one rewarded-video object for the placement, created at the
// first load and kept. A show clears the ready flag at once and starts the next load in the same
// call. The finished handler runs when the network reports that the video played to its end,
// the skipped handler when it closes (after a completion that is nothing more), the failed
// handler when it cannot play. A show asked while a video is up fails at once and leaves the
// running show its handlers. Handlers run on the SDK's thread and only store a number there.
class FacebookAds : public MonoSingleton<FacebookAds> {
 public:
  using Callback = std::function<void()>;

  void Init();
  void LoadRewardedVideo();
  void ShowRewardedVideoAd(Callback FinishedCallback, Callback SkippedCallback,
                           Callback FailedCallback);

  bool IsRewardedVideoAdLoadad() const { return state_->IsRewardedVideoAdLoadad; }
  AudienceNetworkSdk* sdk() const { return sdk_.get(); }

 protected:
  // Starts the SDK as soon as the adapter is added, before Init.
  void OnCreate() override;

 private:
  struct State {
    std::atomic<bool> IsRewardedVideoAdLoadad = false;
    // From a show until its video closes or fails.
    std::atomic<bool> showing = false;
    std::mutex mutex;  // guards the handlers of the current show
    Callback RewardedVideoAdFinishedCallback;
    Callback RewardedVideoAdSkippedCallback;
    Callback RewardedVideoAdFailedCallback;
  };

  std::shared_ptr<State> state_;
  std::unique_ptr<AudienceNetworkSdk> sdk_;
  std::unique_ptr<AudienceNetworkSdk::RewardedVideo> rewardedVideoAd;
};

}  // namespace tb
