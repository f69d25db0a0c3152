#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tb {

// The advertising and analytics SDKs as the ad adapters call them. On this desktop build the
// stand-ins of sdk/ sit behind these; a phone build puts the vendors' libraries here and nothing
// above changes.
//
// Threads: every call is made on the main thread. Events may arrive on the SDK's own thread, so a
// handler may only store numbers or flags there; whatever touches the screen or the engine is
// handed to the main thread first (World::Post).

// A request for an advert, built once and reused for every load (no targeting).
struct AdRequest {};

// Google Mobile Ads: one rewarded-video object held by the SDK, a new interstitial object per
// load, banners at the bottom of the screen.
class MobileAdsSdk {
 public:
  struct RewardedVideoEvents {
    std::function<void()> loaded = nullptr;
    std::function<void(const std::string& message)> failed_to_load = nullptr;
    std::function<void()> opening = nullptr;
    std::function<void()> rewarded = nullptr;
    std::function<void()> closed = nullptr;
    // Show asked without a loaded video: the video never opens.
    std::function<void(const std::string& message)> failed_to_show = nullptr;
  };
  class RewardedVideo {
   public:
    virtual ~RewardedVideo() = default;
    // Replaces the handlers.
    virtual void SetEvents(RewardedVideoEvents events) = 0;
    virtual void Load(const AdRequest& request, const std::string& ad_unit_id) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
  };

  struct InterstitialEvents {
    std::function<void()> loaded = nullptr;
    std::function<void(const std::string& message)> failed_to_load = nullptr;
    std::function<void()> closed = nullptr;
  };
  class Interstitial {
   public:
    virtual ~Interstitial() = default;
    virtual void Load(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
  };

  struct BannerEvents {
    std::function<void()> loaded = nullptr;
    std::function<void(const std::string& message)> failed_to_load = nullptr;
  };
  // The standard banner size, at the bottom of the screen. Shown once loaded, unless hidden.
  class Banner {
   public:
    virtual ~Banner() = default;
    virtual void Load(const AdRequest& request) = 0;
    virtual void Hide() = 0;
    virtual void Show() = 0;
  };

  virtual ~MobileAdsSdk() = default;
  virtual void Initialize(const std::string& app_id) = 0;
  // The SDK's single rewarded-video object.
  virtual RewardedVideo& rewarded_video() = 0;
  // Dropping the object drops its advert; its events stop.
  virtual std::unique_ptr<Interstitial> NewInterstitial(const std::string& ad_unit_id,
                                                        InterstitialEvents events) = 0;
  virtual std::unique_ptr<Banner> NewBanner(const std::string& ad_unit_id, BannerEvents events) = 0;
};

// Facebook Audience Network: rewarded videos, one object per placement.
class AudienceNetworkSdk {
 public:
  struct RewardedVideoEvents {
    std::function<void()> loaded = nullptr;
    std::function<void(const std::string& message)> failed_to_load = nullptr;
    // The video played to its end: the reward is due.
    std::function<void()> complete = nullptr;
    std::function<void()> closed = nullptr;
    // The video could not be played (not the load failure).
    std::function<void(const std::string& message)> did_fail = nullptr;
  };
  class RewardedVideo {
   public:
    virtual ~RewardedVideo() = default;
    virtual void Load() = 0;
    virtual bool IsValid() const = 0;
    // False when nothing valid was loaded (then did_fail follows).
    virtual bool Show() = 0;
  };

  virtual ~AudienceNetworkSdk() = default;
  virtual void Initialize() = 0;
  virtual std::unique_ptr<RewardedVideo> NewRewardedVideo(const std::string& placement_id,
                                                          RewardedVideoEvents events) = 0;
};

// ironSource: loads rewarded videos by itself and reports their availability; interstitials are
// loaded on request.
class IronSourceSdk {
 public:
  struct RewardedVideoEvents {
    std::function<void(bool available)> availability_changed = nullptr;
    std::function<void()> rewarded = nullptr;
    std::function<void(const std::string& message)> show_failed = nullptr;
    std::function<void()> opened = nullptr;
    std::function<void()> closed = nullptr;
    std::function<void()> started = nullptr;
    std::function<void()> ended = nullptr;
    std::function<void()> clicked = nullptr;
  };
  struct InterstitialEvents {
    std::function<void()> ready = nullptr;
    std::function<void(const std::string& message)> load_failed = nullptr;
    std::function<void()> show_succeeded = nullptr;
    std::function<void(const std::string& message)> show_failed = nullptr;
    std::function<void()> clicked = nullptr;
    std::function<void()> opened = nullptr;
    std::function<void()> closed = nullptr;
  };

  virtual ~IronSourceSdk() = default;
  virtual std::string AdvertiserId() = 0;
  virtual void ValidateIntegration() = 0;
  virtual void SetRewardedVideoEvents(RewardedVideoEvents events) = 0;
  virtual void SetInterstitialEvents(InterstitialEvents events) = 0;
  // Ad units: "rewardedvideo", "interstitial"; none starts the SDK without serving any.
  virtual void Init(const std::string& app_key, const std::vector<std::string>& ad_units) = 0;
  virtual bool IsRewardedVideoAvailable() = 0;
  virtual void ShowRewardedVideo() = 0;
  virtual void LoadInterstitial() = 0;
  virtual bool IsInterstitialReady() = 0;
  virtual void ShowInterstitial() = 0;
  virtual void OnApplicationPause(bool paused) = 0;
};

// The analytics SDK: started once; it reports the sessions by itself.
class AnalyticsSdk {
 public:
  virtual ~AnalyticsSdk() = default;
  virtual void Start(const std::string& app_key, const std::string& channel_id) = 0;
  virtual void SetLogEnabled(bool enabled) = 0;
};

// How the game reaches the SDKs on this platform; set by the program (or a test) before the ad
// manager starts. Each maker is called once, when its adapter is created; an unset one leaves its
// network without adverts. Lives in the running world.
struct AdNetworkBridge {
  std::function<std::unique_ptr<MobileAdsSdk>()> create_google;
  std::function<std::unique_ptr<AudienceNetworkSdk>()> create_facebook;
  std::function<std::unique_ptr<IronSourceSdk>()> create_ironsource;
  std::function<std::unique_ptr<AnalyticsSdk>()> create_analytics;

  static AdNetworkBridge& Current();
};

}  // namespace tb
