/*
 * Serves rewarded videos, interstitials and a banner from one SDK object, with flags and callers'
 * handlers kept in a State block that the SDK's events share. Init starts the SDK, then loads an
 * interstitial and a rewarded video; the banner waits for InitBannerAd. Events change the State on
 * the thread they arrive on, while work on the adapter itself goes through OnMainThread. Closing a
 * rewarded video or an interstitial leads back to its Init method, which loads the next.
 */
#include "ads/google_ads.h"

#include "ads/ad_settings.h"
#include "engine/log.h"
#include "kit/localization.h"
#include "net/communication_center.h"

namespace tb {
namespace {

void ShowNoAds() {
  if (CommunicationCenter* hub = CommunicationCenter::Existing())
    hub->ShowError(Localization::Get(139, "No ads"));
}

}  // namespace

// The adapter is looked up when the posted call runs, not when it is queued, so a call that
// outlives the adapter is dropped.
void GoogleAds::State::OnMainThread(std::function<void(GoogleAds&)> call) {
  world->Post([adapter = adapter, call = std::move(call)] {
    if (GoogleAds* a = adapter.get()) call(*a);
  });
}

void GoogleAds::OnCreate() {
  MonoSingleton<GoogleAds>::OnCreate();
  state_ = std::make_shared<State>();
  state_->world = &world();
  state_->adapter = this;
  if (const auto& create = AdNetworkBridge::Current().create_google) sdk_ = create();
}

void GoogleAds::Init() {
  if (!sdk_) {
    LogWarn("GoogleAds: no SDK on this platform");
    return;
  }
  sdk_->Initialize(AdSettings::Current().admob_app_id);
  adRequest = AdRequest{};
  InitInterstitialAd();
  InitRewardedVideoAd();
}

// Serves the first load, the retry and the reload after a close. The handlers are set once, while
// rewardBasedVideo is still null; later calls only load again.
void GoogleAds::InitRewardedVideoAd() {
  if (!sdk_) return;
  if (!rewardBasedVideo) {
    rewardBasedVideo = &sdk_->rewarded_video();
    std::weak_ptr<State> weak = state_;
    MobileAdsSdk::RewardedVideoEvents events;
    events.loaded = [weak] {
      if (auto state = weak.lock()) state->RewardedVideoAdIsLoaded = true;
    };
    events.failed_to_load = [weak](const std::string& message) {
      auto state = weak.lock();
      if (!state) return;
      state->RewardedVideoAdIsLoaded = false;
      LogDebug("GoogleAds: rewarded video failed to load: " + message);
      state->OnMainThread([](GoogleAds& ads) { ads.RetryRewardedLoad(); });
    };
    // Clears the previous video's reward, so the closed event judges this video alone: opening,
    // rewarded, closed runs RewardCallback; opening, closed runs SkipCallback.
    events.opening = [weak] {
      if (auto state = weak.lock()) state->CanReward = false;
    };
    events.rewarded = [weak] {
      if (auto state = weak.lock()) state->CanReward = true;
    };
    events.closed = [weak] {
      auto state = weak.lock();
      if (!state) return;
      Callback handler;
      {
        std::lock_guard lock(state->mutex);
        handler =
            state->CanReward ? std::move(state->RewardCallback) : std::move(state->SkipCallback);
        // A moved-from std::function has an unspecified value, so both are emptied outright; a
        // second close then finds nothing to run.
        state->RewardCallback = nullptr;
        state->SkipCallback = nullptr;
      }
      // Cleared before the handler runs, so a handler that asks for the next show is not turned
      // away.
      state->showing = false;
      if (handler) handler();
      state->RewardedVideoAdIsLoaded = false;
      state->OnMainThread([](GoogleAds& ads) { ads.InitRewardedVideoAd(); });
    };
    events.failed_to_show = [weak](const std::string& message) {
      auto state = weak.lock();
      if (!state) return;
      LogError("GoogleAds: rewarded video could not be shown: " + message);
      Callback skip;
      {
        std::lock_guard lock(state->mutex);
        skip = std::move(state->SkipCallback);
        state->RewardCallback = nullptr;
        state->SkipCallback = nullptr;
      }
      state->showing = false;
      // The video never opened: the request ends without a reward.
      if (skip) skip();
      state->RewardedVideoAdIsLoaded = false;
      state->OnMainThread([](GoogleAds& ads) { ads.InitRewardedVideoAd(); });
    };
    rewardBasedVideo->SetEvents(std::move(events));
  }
  rewardBasedVideo->Load(adRequest, AdSettings::Current().admob_rewarded_id);
}

// A load that fails at second 3 is asked for again at about second 13; if that one fails too, its
// event leads back here.
void GoogleAds::RetryRewardedLoad() {
  Invoke([this] { InitRewardedVideoAd(); }, kRetrySeconds);
}

void GoogleAds::ShowRewardedVideoAd(Callback RewardCallback, Callback SkipCallback) {
  if (state_->showing) {
    // The SDK shows one video at a time; the one on screen keeps its handlers.
    if (SkipCallback) SkipCallback();
    return;
  }
  {
    std::lock_guard lock(state_->mutex);
    state_->RewardCallback = std::move(RewardCallback);
    state_->SkipCallback = std::move(SkipCallback);
  }
  if (rewardBasedVideo) {
    state_->showing = true;
    rewardBasedVideo->Show();
    return;
  }
  // Reached only while InitRewardedVideoAd has not yet obtained a video object, which includes a
  // platform without an SDK.
  ShowNoAds();
  Callback skip;
  {
    std::lock_guard lock(state_->mutex);
    skip = std::move(state_->SkipCallback);
    state_->RewardCallback = nullptr;
    state_->SkipCallback = nullptr;
  }
  // Nothing will report on this show: its request ends here, without a reward.
  if (skip) skip();
  InitRewardedVideoAd();
}

void GoogleAds::InitInterstitialAd() {
  if (!sdk_) return;
  std::weak_ptr<State> weak = state_;
  MobileAdsSdk::InterstitialEvents events;
  events.failed_to_load = [](const std::string& message) {
    LogError("GoogleAds: interstitial failed to load: " + message);
  };
  events.closed = [weak] {
    if (auto state = weak.lock()) {
      state->OnMainThread([](GoogleAds& ads) {
        // Replaces the interstitial that just closed before the handler runs, so the next one has
        // been requested by then. The handler is taken out of its slot first, so one it stores by
        // showing another advert is kept.
        ads.InitInterstitialAd();
        Callback close;
        {
          std::lock_guard lock(ads.state_->mutex);
          close = std::move(ads.state_->InterstitialAdCloseCallback);
          ads.state_->InterstitialAdCloseCallback = nullptr;
        }
        if (close) close();
      });
    }
  };
  // The previous object, loaded or not, is dropped with its advert.
  interstitialAd =
      sdk_->NewInterstitial(AdSettings::Current().admob_interstitial_id, std::move(events));
  interstitialAd->Load(adRequest);
}

bool GoogleAds::InterstitialAdIsLoaded() const {
  return interstitialAd && interstitialAd->IsLoaded();
}

void GoogleAds::ShowInitInterstitialAd(Callback CloseCallback) {
  {
    std::lock_guard lock(state_->mutex);
    state_->InterstitialAdCloseCallback = std::move(CloseCallback);
  }
  if (interstitialAd) interstitialAd->Show();
}

void GoogleAds::InitBannerAd(int, int) {
  if (!sdk_) return;
  std::weak_ptr<State> weak = state_;
  MobileAdsSdk::BannerEvents events;
  events.loaded = [weak] {
    if (auto state = weak.lock()) state->BannerAdIsLoaded = true;
  };
  events.failed_to_load = [](const std::string& message) {
    LogDebug("GoogleAds: banner failed to load: " + message);
  };
  state_->BannerAdIsLoaded = false;
  bannerView = sdk_->NewBanner(AdSettings::Current().admob_banner_id, std::move(events));
  bannerView->Load(adRequest);
}

void GoogleAds::HideBannerAd() {
  if (!bannerView) return;
  bannerView->Hide();
  // A failed banner load is only logged, so hiding asks again for a banner that has not loaded.
  if (!state_->BannerAdIsLoaded) bannerView->Load(adRequest);
}

}  // namespace tb
