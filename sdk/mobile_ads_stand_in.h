#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "ads/ad_network.h"
#include "sdk/ad_stand_in_core.h"

namespace tb {

class World;

// The Google Mobile Ads stand-in: loads take the configured time and are filled at the
// configured rate; videos and interstitials are full-screen panels of ours, the banner a strip
// at the bottom of the screen. Events arrive on the network's own thread.
class MobileAdsStandIn final : public MobileAdsSdk {
 public:
  MobileAdsStandIn(World& world, AdBehaviour behaviour);
  ~MobileAdsStandIn() override;

  void Initialize(const std::string& app_id) override;
  RewardedVideo& rewarded_video() override;
  std::unique_ptr<Interstitial> NewInterstitial(const std::string& ad_unit_id,
                                                InterstitialEvents events) override;
  std::unique_ptr<Banner> NewBanner(const std::string& ad_unit_id, BannerEvents events) override;

  AdStandInCore& core() { return *core_; }
  const std::string& app_id() const { return app_id_; }

 private:
  class RewardedVideoStandIn;
  class InterstitialStandIn;
  class BannerStandIn;

  std::shared_ptr<AdStandInCore> core_;
  std::string app_id_;
  std::unique_ptr<RewardedVideoStandIn> rewarded_;
};

}  // namespace tb
