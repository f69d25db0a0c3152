#include "sdk/iron_source_stand_in.h"

#include <algorithm>

#include "engine/log.h"
#include "sdk/ad_stand_ins.h"

namespace tb {

// alive_ wraps the core pointer in a second shared_ptr, so its expiry marks the end of this
// object, however many others hold the core itself.
IronSourceStandIn::IronSourceStandIn(World& world, AdBehaviour behaviour)
    : alive_(std::make_shared<std::shared_ptr<AdStandInCore>>(
          std::make_shared<AdStandInCore>(world, "ironSource", behaviour))),
      core_(*alive_) {
  AdStandIns::Of(world).ironsource = this;
}

IronSourceStandIn::~IronSourceStandIn() {
  AdStandIns& stand_ins = AdStandIns::Of(core_->world());
  // Cleared only if it still points here: a replacement built before this one is destroyed has
  // already registered itself and must stay.
  if (stand_ins.ironsource == this) stand_ins.ironsource = nullptr;
}

// A desktop has no advertising id: the all-zero one is what a device with ad tracking limited
// reports.
std::string IronSourceStandIn::AdvertiserId() { return "00000000-0000-0000-0000-000000000000"; }

void IronSourceStandIn::ValidateIntegration() {
  LogDebug("ironSource: integration check: desktop stand-in, no adapters needed");
}

void IronSourceStandIn::SetRewardedVideoEvents(RewardedVideoEvents events) {
  video_events_ = std::move(events);
}

void IronSourceStandIn::SetInterstitialEvents(InterstitialEvents events) {
  interstitial_events_ = std::move(events);
}

void IronSourceStandIn::Init(const std::string& app_key, const std::vector<std::string>& ad_units) {
  // Counts every call, including those refused for an empty key.
  ++init_calls_;
  app_key_ = app_key;
  if (app_key.empty()) {
    LogError("ironSource: no app key configured; no adverts will load");
    return;
  }
  core_->initialized = true;
  const bool videos =
      std::find(ad_units.begin(), ad_units.end(), "rewardedvideo") != ad_units.end();
  // A repeated Init does not start the cycle again. Without "rewardedvideo" among the units, Init
  // starts no video load.
  if (videos && !serves_videos_) {
    serves_videos_ = true;
    LoadRewardedVideo();
  }
}

void IronSourceStandIn::LoadRewardedVideo() {
  // Keeps a single load in flight, whether it was asked for by Init, by a closed video or by the
  // retry below.
  if (video_loading_) return;
  video_loading_ = true;
  core_->AfterLoad("rewarded", alive_, [this](bool filled) {
    // Must be cleared before the retry, which would otherwise return at once and end the cycle.
    video_loading_ = false;
    available_ = filled;
    ReportAvailability(filled);
    // The SDK keeps trying by itself until it has a video.
    if (!filled) LoadRewardedVideo();
  });
}

void IronSourceStandIn::ReportAvailability(bool available) {
  // Only changes are sent. As the flag starts false, load results of empty, empty, filled produce
  // one event, with true.
  if (available == reported_available_) return;
  reported_available_ = available;
  if (!video_events_.availability_changed) return;
  std::weak_ptr<void> alive = alive_;
  core_->Deliver([alive, handler = video_events_.availability_changed, available] {
    if (!alive.expired()) handler(available);
  });
}

void IronSourceStandIn::Send(const std::function<void()>& handler) {
  if (!handler) return;
  std::weak_ptr<void> alive = alive_;
  core_->Deliver([alive, handler] {
    if (!alive.expired()) handler();
  });
}

void IronSourceStandIn::Send(const std::function<void(const std::string&)>& handler,
                             std::string message) {
  if (!handler) return;
  std::weak_ptr<void> alive = alive_;
  core_->Deliver([alive, handler, message] {
    if (!alive.expired()) handler(message);
  });
}

void IronSourceStandIn::ShowRewardedVideo() {
  if (!available_ || showing_) {
    Send(video_events_.show_failed, showing_ ? "A video is already showing" : "No ads to show");
    return;
  }
  // IsRewardedVideoAvailable turns false here, but the availability event follows only after the
  // video has closed.
  available_ = false;
  showing_ = true;
  Send(video_events_.opened);
  Send(video_events_.started);
  std::weak_ptr<void> alive = alive_;
  core_->ShowVideo({
      .kind = "Rewarded video",
      .completed =
          [this, alive] {
            if (alive.expired()) return;
            Send(video_events_.ended);
            // The reward hangs on the completed callback alone; the closed callback ignores its
            // argument and grants nothing.
            Send(video_events_.rewarded);
          },
      .closed =
          [this, alive](bool) {
            if (alive.expired()) return;
            showing_ = false;
            Send(video_events_.closed);
            // The video shown is used up; the next one starts loading.
            ReportAvailability(false);
            // Comes after the false report on purpose: if true were still the last value reported,
            // the next filled load would not count as a change and the game would not hear of it.
            LoadRewardedVideo();
          },
  });
}

void IronSourceStandIn::LoadInterstitial() {
  core_->AfterLoad("interstitial", alive_, [this](bool filled) {
    // An empty load also withdraws an interstitial that was ready before. There is no retry, so
    // the caller has to ask again.
    interstitial_ready_ = filled;
    if (filled) {
      Send(interstitial_events_.ready);
    } else {
      Send(interstitial_events_.load_failed,
           core_->initialized ? "No fill" : "The SDK is not initialised");
    }
  });
}

void IronSourceStandIn::ShowInterstitial() {
  if (!interstitial_ready_) {
    Send(interstitial_events_.show_failed, "No interstitial ready");
    return;
  }
  // Used up as soon as it is shown; a second show without a new load ends in show_failed.
  interstitial_ready_ = false;
  Send(interstitial_events_.opened);
  Send(interstitial_events_.show_succeeded);
  std::weak_ptr<void> alive = alive_;
  core_->ShowVideo({
      .kind = "Interstitial",
      .closed =
          [this, alive](bool) {
            if (!alive.expired()) Send(interstitial_events_.closed);
          },
  });
}

void IronSourceStandIn::OnApplicationPause(bool paused) {
  // Only recorded for the paused() accessor; loads and adverts here do not consult it.
  paused_ = paused;
  LogDebug(std::string("ironSource: application ") + (paused ? "paused" : "resumed"));
}

}  // namespace tb
