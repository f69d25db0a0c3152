#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "ads/ad_network.h"
#include "engine/mono_singleton.h"

namespace tb {

// The Google network's adapter: rewarded video (retried every 10 seconds while loads fail),
// interstitials (a new object per load) and the account screen's banner. The SDK's events may
// arrive on its own thread: there the handlers only set flags and call the dispatcher's handlers
// (which store a number); a show asked while a video is up ends at once without a reward and
// leaves the running show its handlers; the retry, the reload after a close, the "No ads" notice
// and the interstitial's close handler are handed to the main thread.
class GoogleAds : public MonoSingleton<GoogleAds> {
 public:
  using Callback = std::function<void()>;
  static constexpr double kRetrySeconds = 10;

  void Init();
  void InitRewardedVideoAd();
  void ShowRewardedVideoAd(Callback RewardCallback, Callback SkipCallback);
  void InitInterstitialAd();
  bool InterstitialAdIsLoaded() const;
  void ShowInitInterstitialAd(Callback CloseCallback);
  // The two numbers are not used: the banner has the SDK's standard size.
  void InitBannerAd(int height, int width);
  void HideBannerAd();

  bool RewardedVideoAdIsLoaded() const { return state_->RewardedVideoAdIsLoaded; }
  bool CanReward() const { return state_->CanReward; }
  bool BannerAdIsLoaded() const { return state_->BannerAdIsLoaded; }
  // The SDK, or nullptr when this platform offers none.
  MobileAdsSdk* sdk() const { return sdk_.get(); }

 protected:
  void OnCreate() override;

 private:
  // What the SDK's handlers reach, from whichever thread they run on; it outlives the adapter
  // as long as an event is on its way.
  struct State {
    std::atomic<bool> RewardedVideoAdIsLoaded = false;
    std::atomic<bool> CanReward = false;
    std::atomic<bool> BannerAdIsLoaded = false;
    // From a show until its video closes or fails to show.
    std::atomic<bool> showing = false;
    std::mutex mutex;  // guards the handlers of the current show
    Callback RewardCallback;
    Callback SkipCallback;
    Callback InterstitialAdCloseCallback;
    World* world = nullptr;
    Ref<GoogleAds> adapter;
    // Runs `call` on the main thread while the adapter lives.
    void OnMainThread(std::function<void(GoogleAds&)> call);
  };

  void RetryRewardedLoad();

  std::shared_ptr<State> state_;
  std::unique_ptr<MobileAdsSdk> sdk_;
  AdRequest adRequest;
  MobileAdsSdk::RewardedVideo* rewardBasedVideo = nullptr;
  std::unique_ptr<MobileAdsSdk::Interstitial> interstitialAd;
  std::unique_ptr<MobileAdsSdk::Banner> bannerView;
};

}  // namespace tb
