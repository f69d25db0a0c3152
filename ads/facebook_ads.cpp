/*
 * Plays rewarded videos through one SDK object, which reports back through a State block shared
 * with its event handlers. OnCreate makes that block and starts the SDK, Init asks for the first
 * load, and each show request ends by asking for another. The handlers hold the block weakly, so
 * an event that comes after the adapter is gone finds no state and runs no caller's handler.
 */
#include "ads/facebook_ads.h"

#include "ads/ad_settings.h"
#include "engine/log.h"

namespace tb {

void FacebookAds::OnCreate() {
  MonoSingleton<FacebookAds>::OnCreate();
  state_ = std::make_shared<State>();
  if (const auto& create = AdNetworkBridge::Current().create_facebook) sdk_ = create();
  if (sdk_) sdk_->Initialize();
}

void FacebookAds::Init() { LoadRewardedVideo(); }

// Without an SDK this does nothing: the ready flag stays false and a show request goes to its
// failed handler.
void FacebookAds::LoadRewardedVideo() {
  if (!sdk_) return;
  if (!rewardedVideoAd) {
    std::weak_ptr<State> weak = state_;
    // Takes one handler of the current show, under the lock, and runs it.
    auto run = [weak](Callback State::*which) {
      auto state = weak.lock();
      if (!state) return;
      Callback handler;
      {
        std::lock_guard lock(state->mutex);
        handler = state.get()->*which;
      }
      // Runs outside the lock: std::mutex is not recursive, and a handler that asks for another
      // show would lock it again.
      if (handler) handler();
    };
    AudienceNetworkSdk::RewardedVideoEvents events;
    events.loaded = [weak] {
      if (auto state = weak.lock()) state->IsRewardedVideoAdLoadad = true;
      LogDebug("RewardedVideo ad loaded.");
    };
    events.failed_to_load = [](const std::string& message) {
      LogDebug("RewardedVideo ad failed to load: " + message);
    };
    events.complete = [run] {
      LogDebug("RewardedVideo ad complete.");
      run(&State::RewardedVideoAdFinishedCallback);
    };
    events.closed = [weak, run] {
      if (auto state = weak.lock()) state->showing = false;
      run(&State::RewardedVideoAdSkippedCallback);
      LogDebug("RewardedVideo ad closed.");
    };
    events.did_fail = [weak, run](const std::string& message) {
      LogDebug("RewardedVideo ad failed: " + message);
      if (auto state = weak.lock()) state->showing = false;
      run(&State::RewardedVideoAdFailedCallback);
    };
    rewardedVideoAd =
        sdk_->NewRewardedVideo(AdSettings::Current().facebook_placement_id, std::move(events));
  }
  rewardedVideoAd->Load();
}

void FacebookAds::ShowRewardedVideoAd(Callback FinishedCallback, Callback SkippedCallback,
                                      Callback FailedCallback) {
  if (state_->IsRewardedVideoAdLoadad && rewardedVideoAd && !state_->showing) {
    {
      std::lock_guard lock(state_->mutex);
      state_->RewardedVideoAdFinishedCallback = std::move(FinishedCallback);
      state_->RewardedVideoAdSkippedCallback = std::move(SkippedCallback);
      state_->RewardedVideoAdFailedCallback = std::move(FailedCallback);
    }
    // Both flags change before Show and the load below: their events may come from another thread,
    // and a later write here could wipe out a close or a fresh ready report.
    state_->IsRewardedVideoAdLoadad = false;
    state_->showing = true;
    rewardedVideoAd->Show();
  } else if (FailedCallback) {
    // Nothing to show, or a video is up: no event will come for this show.
    FailedCallback();
  }
  LoadRewardedVideo();
}

}  // namespace tb
