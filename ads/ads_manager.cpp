#include "ads/ads_manager.h"

#include <atomic>
#include <memory>
#include <string>

#include "ads/facebook_ads.h"
#include "ads/google_ads.h"
#include "ads/iron_source_ads.h"
#include "engine/log.h"
#include "engine/world.h"

namespace tb {
namespace {

using State = std::shared_ptr<std::atomic<int>>;

// A handler for an adapter: stores `value` unless an outcome is already stored, so a close
// reported after the completion cannot take the reward back, and a completion after a failure
// cannot grant one twice. Safe on the SDK's thread.
AdsManager::Callback Store(const State& state, int value) {
  // Holding the shared pointer by value keeps the atomic alive for events that arrive after the
  // routine has finished. Example: the reward stores 1; a later close expects 0, finds 1 and
  // changes nothing.
  return [state, value] {
    int expected = AdsManager::kWaiting;
    state->compare_exchange_strong(expected, value);
  };
}

bool Waiting(const State& state) { return state->load() == AdsManager::kWaiting; }

}  // namespace

void AdsManager::OnCreate() {
  MonoSingleton<AdsManager>::OnCreate();
  world().DontDestroyOnLoad(&node());
  node().AddComponent<FacebookAds>();
  node().AddComponent<GoogleAds>();
  node().AddComponent<IronSourceAds>();
  world().pause_changed.AddListener(this, [this](bool paused) { OnApplicationPause(paused); });
  InitAds();
}

void AdsManager::InitAds() {
  IronSourceAds::Instance()->Init();
  FacebookAds::Instance()->Init();
  GoogleAds::Instance()->Init();
}

void AdsManager::ShowVideoAd(VideoRequest request) {
  FacebookAds* facebook = FacebookAds::Instance();
  GoogleAds* google = GoogleAds::Instance();
  IronSourceAds* ironsource = IronSourceAds::Instance();
  if (!facebook->IsRewardedVideoAdLoadad() && !google->RewardedVideoAdIsLoaded() &&
      !ironsource->IronSourceRewardedVideoAdIsLoaded()) {
    LogError("AdsManager: no rewarded video is ready");
    Conclude(kFailed, request);
    // ironSource is not asked here because it loads rewarded videos by itself.
    google->InitRewardedVideoAd();
    facebook->LoadRewardedVideo();
    return;
  }
  if (facebook->IsRewardedVideoAdLoadad()) {
    StartRoutine(FacebookShowRoutine(std::move(request)));
    return;
  }
  facebook->LoadRewardedVideo();
  if (google->RewardedVideoAdIsLoaded()) {
    StartRoutine(GoogleShowRoutine(std::move(request)));
    return;
  }
  google->InitRewardedVideoAd();
  // Reached only by elimination: some network was ready, and it was neither Facebook nor Google.
  StartRoutine(IronSourceShowRoutine(std::move(request)));
}

// The id tells an owner that was never set (callbacks run) from one that has died (nothing runs).
// Skipped and failed both end in NoAdCallback.
void AdsManager::Conclude(int state, const VideoRequest& request) {
  // A caller that is gone has no screen left to reward.
  if (request.owner.id() != ObjectId{} && !request.owner) return;
  const Callback& call = state == kRewarded ? request.FinishedCallback : request.NoAdCallback;
  if (call) call();
}

Routine AdsManager::FacebookShowRoutine(VideoRequest request) {
  const State state = std::make_shared<std::atomic<int>>(kWaiting);
  FacebookAds::Instance()->ShowRewardedVideoAd(Store(state, kRewarded), Store(state, kSkipped),
                                               Store(state, kFailed));
  while (Waiting(state)) co_await NextFrame{};
  const int seen = state->load();
  // A video watched or closed is routine and stays in the log file; only a failure is a
  // condition worth the console.
  LogLine(seen == kFailed ? LogLevel::kWarn : LogLevel::kDebug,
          "face:state:" + std::to_string(seen));
  Conclude(seen, request);
}

Routine AdsManager::GoogleShowRoutine(VideoRequest request) {
  const State state = std::make_shared<std::atomic<int>>(kWaiting);
  // This adapter takes no failure handler, so the outcome here is 1 or 2, never 3.
  GoogleAds::Instance()->ShowRewardedVideoAd(Store(state, kRewarded), Store(state, kSkipped));
  while (Waiting(state)) co_await NextFrame{};
  Conclude(state->load(), request);
}

Routine AdsManager::IronSourceShowRoutine(VideoRequest request) {
  const State state = std::make_shared<std::atomic<int>>(kWaiting);
  IronSourceAds::Instance()->ShowRewardedVideoAd(Store(state, kRewarded), Store(state, kSkipped),
                                                 Store(state, kFailed));
  while (Waiting(state)) co_await NextFrame{};
  Conclude(state->load(), request);
}

void AdsManager::ShowInterstitialAd(Callback CloseCallback) {
  // Callback and flag are set before any network is asked, because the close path uses up both and
  // may run before this method returns.
  InterstitialAdCloseCallback = std::move(CloseCallback);
  AdsShowing_ = true;
  GoogleAds* google = GoogleAds::Instance();
  if (google->InterstitialAdIsLoaded()) {
    // A Ref instead of a bare `this`: the close may be reported after the manager is gone, and
    // get() then gives null.
    Ref<AdsManager> self = this;
    google->ShowInitInterstitialAd([self] {
      if (AdsManager* ads = self.get()) ads->OnInterstitialAdClose();
    });
    return;
  }
  google->InitInterstitialAd();
  IronSourceAds* ironsource = IronSourceAds::Instance();
  if (ironsource->InterstitialReady()) {
    Ref<AdsManager> self = this;
    ironsource->showInterstitial([self] {
      if (AdsManager* ads = self.get()) ads->OnInterstitialAdClose();
    });
    return;
  }
  // Nothing is ready: a load is requested for a later call, and the close path runs at once so the
  // caller is not left waiting.
  ironsource->LoadInterstitial();
  OnInterstitialAdClose();
}

void AdsManager::OnInterstitialAdClose() {
  AdsShowing_ = false;
  // Taken first: the callback may ask for the next interstitial, and a stray second close of
  // this one must not call it again.
  Callback close = std::move(InterstitialAdCloseCallback);
  // A moved-from std::function is in an unspecified state, so only this reset guarantees that a
  // second close finds nothing to call.
  InterstitialAdCloseCallback = nullptr;
  if (close) close();
}

void AdsManager::closeBanner() {
  LogDebug("AdsManager: closeBanner");
  GoogleAds::Instance()->HideBannerAd();
}

void AdsManager::OnApplicationPause(bool paused) {
  // Of the SDK interfaces, only ironSource's has a pause call.
  IronSourceAds::Instance()->OnApplicationPause(paused);
}

}  // namespace tb
