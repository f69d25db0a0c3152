/*
 * Passes show requests to the SDK and its events back to the callers' handlers, which wait in a
 * State block shared with those events. Init must run before a rewarded video can be shown: it
 * registers the event handlers first, then starts the SDK and asks for an interstitial. Rewarded
 * events run their handlers directly, while interstitial ones go through OnMainThread and reload
 * before telling the caller.
 */
#include "ads/iron_source_ads.h"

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

// Hands the handler back so that callers run it after the lock is released, and empties its slot,
// because a moved-from std::function has an unspecified value. A repeated event thus finds nothing
// to run.
IronSourceAds::Callback IronSourceAds::State::Take(Callback State::*which) {
  std::lock_guard lock(mutex);
  Callback taken = std::move(this->*which);
  this->*which = nullptr;
  return taken;
}

// The adapter is asked for when the posted call runs; if it is gone by then, the call is dropped.
void IronSourceAds::State::OnMainThread(std::function<void(IronSourceAds&)> call) {
  world->Post([adapter = adapter, call = std::move(call)] {
    if (IronSourceAds* a = adapter.get()) call(*a);
  });
}

void IronSourceAds::OnCreate() {
  MonoSingleton<IronSourceAds>::OnCreate();
  state_ = std::make_shared<State>();
  state_->world = &world();
  state_->adapter = this;
  if (const auto& create = AdNetworkBridge::Current().create_ironsource) sdk_ = create();
}

void IronSourceAds::Init() {
  if (!sdk_) {
    LogWarn("IronSourceAds: no SDK on this platform");
    return;
  }
  appkey = AdSettings::Current().ironsource_app_key;
  LogDebug("IronSourceAds: advertiser id " + sdk_->AdvertiserId());
  sdk_->ValidateIntegration();

  std::weak_ptr<State> weak = state_;
  IronSourceSdk::RewardedVideoEvents video;
  // Follows the SDK both ways: a false report lowers the flag, and a show asked for then fails at
  // once.
  video.availability_changed = [weak](bool available) {
    if (auto state = weak.lock()) state->IronSourceRewardedVideoAdIsLoaded = available;
  };
  // Reward and close each take their own handler, so a rewarded video that closes runs both.
  video.rewarded = [weak] {
    if (auto state = weak.lock())
      if (Callback reward = state->Take(&State::RewardCallback)) reward();
  };
  video.closed = [weak] {
    LogDebug("IronSourceAds: rewarded video closed");
    if (auto state = weak.lock()) {
      state->showing = false;
      if (Callback closed = state->Take(&State::ClosedCallback)) closed();
    }
  };
  video.show_failed = [weak](const std::string& message) {
    LogDebug("IronSourceAds: rewarded video show failed: " + message);
    auto state = weak.lock();
    if (!state) return;
    state->showing = false;
    if (Callback failed = state->Take(&State::FailedCallback)) failed();
    state->OnMainThread([](IronSourceAds&) { ShowNoAds(); });
  };
  video.opened = [] { LogDebug("IronSourceAds: rewarded video opened"); };
  video.started = [] { LogDebug("IronSourceAds: rewarded video started"); };
  video.ended = [] { LogDebug("IronSourceAds: rewarded video ended"); };
  video.clicked = [] { LogDebug("IronSourceAds: rewarded video clicked"); };
  sdk_->SetRewardedVideoEvents(std::move(video));

  IronSourceSdk::InterstitialEvents interstitial;
  auto closed = [weak] {
    if (auto state = weak.lock()) {
      state->OnMainThread([](IronSourceAds& ads) {
        // The SDK pointer needs no check: this handler is registered only after Init has found
        // one.
        ads.sdk_->LoadInterstitial();
        if (Callback close = ads.state_->Take(&State::InterstitialCloseCallback)) close();
      });
    }
  };
  interstitial.closed = closed;
  // An interstitial that cannot be shown ends like a closed one, so its caller goes on.
  interstitial.show_failed = [closed](const std::string&) { closed(); };
  sdk_->SetInterstitialEvents(std::move(interstitial));

  sdk_->Init(appkey, {});
  sdk_->Init(appkey, {"rewardedvideo", "interstitial"});
  sdk_->LoadInterstitial();
}

void IronSourceAds::ShowRewardedVideoAd(Callback RewardCallback, Callback ClosedCallback,
                                        Callback FailedCallback) {
  if (state_->showing) {
    // The SDK shows one video at a time; the one on screen keeps its handlers.
    if (FailedCallback) FailedCallback();
    return;
  }
  {
    // Stored before Show, so an event that comes at once finds this show's handlers.
    std::lock_guard lock(state_->mutex);
    state_->RewardCallback = std::move(RewardCallback);
    state_->ClosedCallback = std::move(ClosedCallback);
    state_->FailedCallback = std::move(FailedCallback);
  }
  if (sdk_ && state_->IronSourceRewardedVideoAdIsLoaded) {
    state_->showing = true;
    sdk_->ShowRewardedVideo();
    return;
  }
  // With no SDK or no video reported available, nothing is shown and no event will end this
  // request, so its failed handler runs here.
  ShowNoAds();
  if (Callback failed = state_->Take(&State::FailedCallback)) failed();
}

bool IronSourceAds::InterstitialReady() { return sdk_ && sdk_->IsInterstitialReady(); }

void IronSourceAds::LoadInterstitial() {
  if (sdk_) sdk_->LoadInterstitial();
}

void IronSourceAds::showInterstitial(Callback CloseCallback) {
  {
    std::lock_guard lock(state_->mutex);
    // There is one slot: a second request replaces the handler of the first.
    state_->InterstitialCloseCallback = std::move(CloseCallback);
  }
  if (sdk_) sdk_->ShowInterstitial();
}

void IronSourceAds::OnApplicationPause(bool paused) {
  if (sdk_) sdk_->OnApplicationPause(paused);
}

}  // namespace tb
