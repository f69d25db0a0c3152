#include "scenes/game_layer.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "ads/ads_manager.h"
#include "ads/ads_panel.h"
#include "ads/google_ads.h"
#include "data/activity_pictures.h"
#include "data/local_data.h"
#include "engine/config.h"
#include "engine/log.h"
#include "engine/ui/modal_screen.h"
#include "engine/world.h"
#include "kit/localization.h"
#include "level/life_shop.h"
#include "level/menu_settings.h"
#include "level/start_game_button.h"
#include "net/communication_center.h"
#include "net/server_link_config.h"
#include "scenes/ads_install.h"
#include "sdk/device_helper.h"
#include "sdk/facebook_login_stand_in.h"
#include "sdk/store_stand_in.h"
#include "shop/store.h"
#include "startup/gui_events.h"
#include "startup/loaing_canvas.h"
#include "ui/video_ads.h"

namespace tb {

CommunicationCenter* InstallGameLayer(World& world, const Config& config,
                                      const GameLayerOptions& options) {
  // The layer's pieces find their world as the current one.
  if (&World::Current() != &world)
    throw std::logic_error("InstallGameLayer: the world is not the current one");
  ServerLinkConfig::UseConfig(config);
  // The stored sound and music switches hold from the first frame on.
  MenuSettings::Install(world, config);
  DeviceHelper::Options device;
  device.screen_size = options.screen_size;
  InstallDeviceHelper(world, device);
  InstallFacebookLoginStandIn(world, config);
  CommunicationCenter* hub = CommunicationCenter::Existing();
  if (!hub) {
    InstallAds(world, config);
    hub = CommunicationCenter::Build();
  }
  InstallStore(world, config, StoreStandIn::Factory(config), *hub);
  // A credited purchase reaches the shown figures through the one sync of the player's record.
  if (Store* store = Store::Instance()) {
    store->synchronise = [] {
      if (LocalData* local = LocalData::Instance()) local->SynchronousData();
    };
  }
  // The start-up road starts the purchase service once the catalogue has been read.
  StartUpSeams::Current().init_store = [] {
    if (Store* store = Store::Instance()) store->InitStore();
  };

  // The local record fetches the player record through the hub, which it cannot name.
  PlayerRecordLink& link = PlayerRecordLink::Current();
  link.request = []() -> std::function<PlayerRecordLink::Reply()> {
    using Reply = PlayerRecordLink::Reply;
    CommunicationCenter* h = CommunicationCenter::Existing();
    if (!h) return [] { return Reply::kNotStored; };
    const Request sent = h->GetUserInfo();
    return [sent] {
      if (sent.pending()) return Reply::kWaiting;
      return sent.accepted() ? Reply::kStored : Reply::kNotStored;
    };
  };
  LocalData::Install();

  // Reward screens cannot name the ad manager; they reach it through this one seam.
  VideoAds::Install({.rewarded =
                         [](Component* owner, VideoAds::Action finished, VideoAds::Action no_ad) {
                           AdsManager::VideoRequest request;
                           request.FinishedCallback = std::move(finished);
                           request.NoAdCallback = std::move(no_ad);
                           request.owner = owner;
                           AdsManager::Instance()->ShowVideoAd(std::move(request));
                         },
                     .interstitial = [] { AdsManager::Instance()->ShowInterstitialAd(); },
                     .show_banner = [] { GoogleAds::Instance()->InitBannerAd(350, 250); },
                     .hide_banner = [] { AdsManager::Instance()->closeBanner(); }});

  // A screen that cannot be left says why in the hub's notice.
  ModalScreen::SetNotice(world, [](const std::string& text) {
    if (CommunicationCenter* h = CommunicationCenter::Existing()) h->ShowError(text);
  });

  // "/game/gameStart" refused for want of lives: the lives shop of whichever scene is loaded,
  // or the reason when the scene has none.
  hub->add_life_check = [] {
    if (LifeShop::Instance()) {
      LifeShop::ChickAddLifeButton();
    } else if (CommunicationCenter* h = CommunicationCenter::Existing()) {
      h->ShowError(Localization::Get(1060, "No lives left"));
    }
  };

  // The activity pop-up reads decoded pictures; the hub hands over the bytes of each download.
  hub->on_activity_picture = [](int index, const std::string&) {
    if (const CommunicationCenter* h = CommunicationCenter::Existing())
      ActivityPictures::Current().Arrived(index, h->ActivityImages());
  };
  // The map's start button shows the loading canvas's activity pop-up; neither the button nor
  // the canvas can name the pop-up's folder, so it is built here on its first showing.
  StartGameButton::InstallActivityPopUp({.ready =
                                             [] {
                                               const LoaingCanvas* canvas = LoaingCanvas::THIS();
                                               return canvas && canvas->Isreday();
                                             },
                                         .show =
                                             [] {
                                               LoaingCanvas* canvas = LoaingCanvas::THIS();
                                               if (!canvas) return;
                                               if (!canvas->AdsPanel())
                                                 AdsPanel::Build(&canvas->node());
                                               canvas->showadspanel();
                                             }});
  return hub;
}

namespace {

// A scene built without its game layer (the engine's demo, a screen test of the map alone)
// plays offline: nothing reaches a server, and every request reads as failed at once.
class OfflineLink : public ServerLink {
 public:
  Request Send(const Object*, Message message, RequestArgs) override {
    LogWarn("offline: message no. " + std::to_string(static_cast<int>(message)) + " not sent");
    return {};
  }
  void ShowError(const std::string& text) override { LogInfo("offline notice: " + text); }
};

}  // namespace

ServerLink& ScreenLink() {
  if (CommunicationCenter* hub = CommunicationCenter::Existing()) return *hub;
  static OfflineLink offline;
  return offline;
}

}  // namespace tb
