#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "ads/ad_network.h"
#include "sdk/ad_stand_in_core.h"

namespace tb {

class World;

// The ironSource stand-in: once started with the rewarded-video unit it keeps a video loaded by
// itself (loading again after each show and after each empty load) and reports changes of
// availability; interstitials load when asked. Adverts are full-screen panels of ours; events
// arrive on the network's own thread.
class IronSourceStandIn final : public IronSourceSdk {
 public:
  IronSourceStandIn(World& world, AdBehaviour behaviour);
  ~IronSourceStandIn() override;

  std::string AdvertiserId() override;
  void ValidateIntegration() override;
  void SetRewardedVideoEvents(RewardedVideoEvents events) override;
  void SetInterstitialEvents(InterstitialEvents events) override;
  void Init(const std::string& app_key, const std::vector<std::string>& ad_units) override;
  bool IsRewardedVideoAvailable() override { return available_; }
  void ShowRewardedVideo() override;
  void LoadInterstitial() override;
  bool IsInterstitialReady() override { return interstitial_ready_; }
  void ShowInterstitial() override;
  void OnApplicationPause(bool paused) override;

  AdStandInCore& core() { return *core_; }
  const std::string& app_key() const { return app_key_; }
  int init_calls() const { return init_calls_; }
  bool paused() const { return paused_; }

 private:
  void LoadRewardedVideo();
  void ReportAvailability(bool available);
  void Send(const std::function<void()>& handler);
  void Send(const std::function<void(const std::string&)>& handler, std::string message);

  // Owns the core; handed to the core's timers as the sign that this SDK still exists.
  std::shared_ptr<std::shared_ptr<AdStandInCore>> alive_;
  std::shared_ptr<AdStandInCore> core_;
  RewardedVideoEvents video_events_;
  InterstitialEvents interstitial_events_;
  std::string app_key_;
  int init_calls_ = 0;
  bool serves_videos_ = false;
  bool video_loading_ = false;
  bool reported_available_ = false;
  bool showing_ = false;
  bool paused_ = false;
  std::atomic<bool> available_ = false;
  std::atomic<bool> interstitial_ready_ = false;
};

}  // namespace tb
