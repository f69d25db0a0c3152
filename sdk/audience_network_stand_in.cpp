/*
 * Imitates rewarded videos on top of AdStandInCore. Initialize sets the flag that loads depend on,
 * NewRewardedVideo hands out a video, and its Load and Show go through the shared core. Results
 * arrive on the main thread and are passed to the network's thread by Send, so the caller's
 * handlers run there.
 */
#include "sdk/audience_network_stand_in.h"

#include <atomic>

#include "engine/log.h"
#include "sdk/ad_stand_ins.h"

namespace tb {

class AudienceNetworkStandIn::RewardedVideoStandIn final
    : public AudienceNetworkSdk::RewardedVideo {
 public:
  RewardedVideoStandIn(std::shared_ptr<AdStandInCore> core, std::string placement_id,
                       RewardedVideoEvents events)
      : alive_(std::make_shared<std::shared_ptr<AdStandInCore>>(core)),
        core_(*core),
        placement_id_(std::move(placement_id)),
        events_(std::move(events)) {}

  void Load() override {
    // Fails at once, without the load delay and without being counted as a load.
    if (placement_id_.empty()) {
      Send(events_.failed_to_load, "No placement id configured");
      return;
    }
    core_.AfterLoad("rewarded", alive_, [this](bool filled) {
      if (filled) {
        // Set before the event is sent, so a "loaded" handler that asks IsValid gets true.
        valid_ = true;
        Send(events_.loaded);
      } else {
        Send(events_.failed_to_load, core_.initialized ? "No fill" : "The SDK is not initialised");
      }
    });
  }

  bool IsValid() const override { return valid_; }

  bool Show() override {
    if (!valid_) {
      Send(events_.did_fail, "No valid video loaded");
      return false;
    }
    // A load is good for one showing; the next Show needs another Load.
    valid_ = false;
    std::weak_ptr<void> alive = alive_;
    core_.ShowVideo({
        .kind = "Rewarded video",
        .completed =
            [this, alive] {
              // The panel can outlast this video, so `alive` is checked before `this` is used.
              if (!alive.expired()) Send(events_.complete);
            },
        .closed =
            [this, alive](bool) {
              if (!alive.expired()) Send(events_.closed);
            },
    });
    return true;
  }

 private:
  void Send(const std::function<void()>& handler) {
    if (!handler) return;
    std::weak_ptr<void> alive = alive_;
    core_.Deliver([alive, handler] {
      // Checked again on the network's thread, since the video may have been dropped while the
      // event was queued.
      if (!alive.expired()) handler();
    });
  }
  void Send(const std::function<void(const std::string&)>& handler, std::string message) {
    if (!handler) return;
    std::weak_ptr<void> alive = alive_;
    core_.Deliver([alive, handler, message] {
      if (!alive.expired()) handler(message);
    });
  }

  // A pointer to a pointer: the outer one belongs to this video alone, so weak handles to it
  // expire with the video even while others keep the core. The inner one keeps the core alive as
  // long as the video.
  std::shared_ptr<std::shared_ptr<AdStandInCore>> alive_;
  AdStandInCore& core_;
  std::string placement_id_;
  RewardedVideoEvents events_;
  // Atomic because the main thread writes it while a handler on the network's thread may read it.
  std::atomic<bool> valid_ = false;
};

AudienceNetworkStandIn::AudienceNetworkStandIn(World& world, AdBehaviour behaviour)
    : core_(std::make_shared<AdStandInCore>(world, "Audience Network", behaviour)) {
  AdStandIns::Of(world).facebook = this;
}

AudienceNetworkStandIn::~AudienceNetworkStandIn() {
  AdStandIns& stand_ins = AdStandIns::Of(core_->world());
  if (stand_ins.facebook == this) stand_ins.facebook = nullptr;
}

void AudienceNetworkStandIn::Initialize() { core_->initialized = true; }

std::unique_ptr<AudienceNetworkSdk::RewardedVideo> AudienceNetworkStandIn::NewRewardedVideo(
    const std::string& placement_id, RewardedVideoEvents events) {
  last_placement_id_ = placement_id;
  // The video shares ownership of the core, which therefore stays alive if this object goes first.
  return std::make_unique<RewardedVideoStandIn>(core_, placement_id, std::move(events));
}

}  // namespace tb
