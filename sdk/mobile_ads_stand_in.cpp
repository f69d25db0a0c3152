#include "sdk/mobile_ads_stand_in.h"

#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "sdk/ad_stand_ins.h"

namespace tb {
namespace {

// Why a load came back empty.
std::string NoFill(const AdStandInCore& core) {
  return core.initialized ? "No fill" : "The SDK is not initialised";
}

// Runs a copy of `handler` on the network's thread, unless its object is dropped by then.
template <class... Args>
void Deliver(AdStandInCore& core, const std::weak_ptr<void>& alive,
             const std::function<void(Args...)>& handler, Args... args) {
  if (!handler) return;
  // The arguments are captured by copy even where Args is a reference type, so a message built as
  // a temporary by the caller is still valid when the handler runs.
  core.Deliver([alive, handler, args...] {
    if (!alive.expired()) handler(args...);
  });
}

}  // namespace

// The SDK's one rewarded-video object.
class MobileAdsStandIn::RewardedVideoStandIn final : public MobileAdsSdk::RewardedVideo {
 public:
  explicit RewardedVideoStandIn(std::shared_ptr<AdStandInCore> core)
      : alive_(std::make_shared<std::shared_ptr<AdStandInCore>>(core)), core_(*core) {}

  void SetEvents(RewardedVideoEvents events) override { events_ = std::move(events); }

  // The request and the unit id play no part in the outcome. An empty load leaves loaded_ alone,
  // so a video loaded earlier can still be shown.
  void Load(const AdRequest&, const std::string& ad_unit_id) override {
    core_.AfterLoad("rewarded", alive_, [this](bool filled) {
      if (filled) {
        // Set before the event is sent, so a handler that asks IsLoaded already gets true. The
        // flag is atomic because handlers run on the network's thread.
        loaded_ = true;
        Deliver(core_, alive_, events_.loaded);
      } else {
        Deliver<const std::string&>(core_, alive_, events_.failed_to_load, NoFill(core_));
      }
    });
  }

  bool IsLoaded() const override { return loaded_; }

  void Show() override {
    if (!loaded_ || showing_) {
      // Args is spelled out because the handler takes a const std::string& while the literal alone
      // would deduce a character pointer, and the two would conflict.
      Deliver<const std::string&>(core_, alive_, events_.failed_to_show,
                                  showing_ ? "A video is already showing" : "No video loaded");
      return;
    }
    // One load pays for one show; nothing here loads the next video, so the caller must call Load
    // again.
    loaded_ = false;
    showing_ = true;
    Deliver(core_, alive_, events_.opening);
    std::weak_ptr<void> alive = alive_;
    core_.ShowVideo({
        .kind = "Rewarded video",
        .completed =
            [this, alive] {
              if (!alive.expired()) Deliver(core_, alive, events_.rewarded);
            },
        .closed =
            [this, alive](bool) {
              if (alive.expired()) return;
              // Cleared before the closed event is sent. Until then a further Show is refused,
              // even if another video has been loaded meanwhile.
              showing_ = false;
              Deliver(core_, alive, events_.closed);
            },
    });
  }

 private:
  // Keeps the core alive for the reference below, and its expiry tells pending callbacks that this
  // object is gone.
  std::shared_ptr<std::shared_ptr<AdStandInCore>> alive_;
  AdStandInCore& core_;
  RewardedVideoEvents events_;
  std::atomic<bool> loaded_ = false;
  bool showing_ = false;
};

class MobileAdsStandIn::InterstitialStandIn final : public MobileAdsSdk::Interstitial {
 public:
  InterstitialStandIn(std::shared_ptr<AdStandInCore> core, InterstitialEvents events)
      : alive_(std::make_shared<std::shared_ptr<AdStandInCore>>(core)),
        core_(*core),
        events_(std::move(events)) {}

  void Load(const AdRequest&) override {
    core_.AfterLoad("interstitial", alive_, [this](bool filled) {
      if (filled) {
        loaded_ = true;
        Deliver(core_, alive_, events_.loaded);
      } else {
        Deliver<const std::string&>(core_, alive_, events_.failed_to_load, NoFill(core_));
      }
    });
  }

  bool IsLoaded() const override { return loaded_; }

  void Show() override {
    // Unlike the rewarded video, a show without a load sends no event, only a log line, so the
    // caller should check IsLoaded first.
    if (!loaded_) {
      LogWarn(core_.network() + ": the interstitial is not loaded");
      return;
    }
    // Cleared at the start of the show, so a second Show needs a new Load.
    loaded_ = false;
    std::weak_ptr<void> alive = alive_;
    core_.ShowVideo({
        .kind = "Interstitial",
        .closed =
            [this, alive](bool) {
              if (!alive.expired()) Deliver(core_, alive, events_.closed);
            },
    });
  }

 private:
  std::shared_ptr<std::shared_ptr<AdStandInCore>> alive_;
  AdStandInCore& core_;
  InterstitialEvents events_;
  std::atomic<bool> loaded_ = false;
};

// A strip at the bottom of the screen, shown once loaded unless hidden.
class MobileAdsStandIn::BannerStandIn final : public MobileAdsSdk::Banner {
 public:
  BannerStandIn(std::shared_ptr<AdStandInCore> core, BannerEvents events)
      : alive_(std::make_shared<std::shared_ptr<AdStandInCore>>(core)),
        core_(*core),
        events_(std::move(events)) {}
  ~BannerStandIn() override {
    // The strip is kept across scene loads, so it has to be removed here. The Ref is checked
    // because there may be no strip, either before the first filled load or after its node has
    // gone.
    if (Node* strip = strip_.get()) strip->Destroy();
  }

  void Load(const AdRequest&) override {
    core_.AfterLoad("banner", alive_, [this](bool filled) {
      if (!filled) {
        Deliver<const std::string&>(core_, alive_, events_.failed_to_load, NoFill(core_));
        return;
      }
      loaded_ = true;
      // Built on the first filled load and reused by later ones; it is built again only if the
      // node has gone in the meantime.
      if (!strip_) strip_ = BuildStrip();
      // A Hide that came before the load finished is respected: the strip is created inactive, yet
      // the loaded event is still sent.
      strip_->SetActive(!hidden_);
      Deliver(core_, alive_, events_.loaded);
    });
  }

  void Hide() override {
    // Remembered even when there is no strip yet, for Load to apply.
    hidden_ = true;
    if (Node* strip = strip_.get()) strip->SetActive(false);
  }

  void Show() override {
    hidden_ = false;
    // Before the first filled load there is no strip, so only the flag changes and Load makes the
    // strip visible.
    if (Node* strip = strip_.get()) strip->SetActive(loaded_);
  }

 private:
  Node* BuildStrip() {
    World& world = core_.world();
    Node* root = world.CreateNode("AdBanner");
    root->set_size({1080, 1920});
    root->AddComponent<Canvas>()->set_layer(DrawLayer::kBanner);
    world.DontDestroyOnLoad(root);
    // The standard banner's 320x50 at the reference screen's width.
    Node* strip = root->AddChild("Strip");
    strip->set_size({1080, 168});
    strip->set_local_position({0, -960 + 84, 0});
    strip->AddComponent<Image>()->set_color(Color::Rgba(250, 250, 250));
    Node* label = strip->AddChild("Text");
    label->set_size({1040, 150});
    auto* text = label->AddComponent<Text>();
    text->set_text(core_.network() + " banner \xC2\xB7 test advert");
    text->set_font_size(40);
    text->set_color(Color::Rgba(60, 60, 70));
    return root;
  }

  std::shared_ptr<std::shared_ptr<AdStandInCore>> alive_;
  AdStandInCore& core_;
  BannerEvents events_;
  Ref<Node> strip_;
  bool loaded_ = false;
  bool hidden_ = false;
};

// rewarded_ is built from core_, so core_ must stay declared before it in the class: members are
// initialized in declaration order, whatever the order written here.
MobileAdsStandIn::MobileAdsStandIn(World& world, AdBehaviour behaviour)
    : core_(std::make_shared<AdStandInCore>(world, "AdMob", behaviour)),
      rewarded_(std::make_unique<RewardedVideoStandIn>(core_)) {
  AdStandIns::Of(world).google = this;
}

MobileAdsStandIn::~MobileAdsStandIn() {
  AdStandIns& stand_ins = AdStandIns::Of(core_->world());
  // Leaves the entry alone if another instance has registered since.
  if (stand_ins.google == this) stand_ins.google = nullptr;
}

void MobileAdsStandIn::Initialize(const std::string& app_id) {
  app_id_ = app_id;
  // Without an id the core stays uninitialized, and empty loads then report "The SDK is not
  // initialised" instead of "No fill".
  if (app_id.empty()) {
    LogError("AdMob: no app id configured; no adverts will load");
    return;
  }
  core_->initialized = true;
}

MobileAdsSdk::RewardedVideo& MobileAdsStandIn::rewarded_video() { return *rewarded_; }

std::unique_ptr<MobileAdsSdk::Interstitial> MobileAdsStandIn::NewInterstitial(
    const std::string& ad_unit_id, InterstitialEvents events) {
  // The unit id is not used. The caller owns the object, which shares ownership of the core and so
  // can outlive this SDK object.
  return std::make_unique<InterstitialStandIn>(core_, std::move(events));
}

std::unique_ptr<MobileAdsSdk::Banner> MobileAdsStandIn::NewBanner(const std::string& ad_unit_id,
                                                                  BannerEvents events) {
  return std::make_unique<BannerStandIn>(core_, std::move(events));
}

}  // namespace tb
