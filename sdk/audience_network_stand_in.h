#pragma once

#include <memory>
#include <string>

#include "ads/ad_network.h"
#include "sdk/ad_stand_in_core.h"

namespace tb {

class World;

// The Facebook Audience Network stand-in: rewarded videos per placement, loaded in the configured
// time at the configured fill rate and played as a full-screen panel of ours. Events arrive on
// the network's own thread: "complete" when the video has played to its end, "closed" when the
// viewer closes it.
class AudienceNetworkStandIn final : public AudienceNetworkSdk {
 public:
  AudienceNetworkStandIn(World& world, AdBehaviour behaviour);
  ~AudienceNetworkStandIn() override;

  void Initialize() override;
  std::unique_ptr<RewardedVideo> NewRewardedVideo(const std::string& placement_id,
                                                  RewardedVideoEvents events) override;

  AdStandInCore& core() { return *core_; }
  const std::string& last_placement_id() const { return last_placement_id_; }

 private:
  class RewardedVideoStandIn;
  std::shared_ptr<AdStandInCore> core_;
  std::string last_placement_id_;
};

}  // namespace tb
