#pragma once

#include <gtest/gtest.h>

#include <string>

#include "ads/ad_settings.h"
#include "ads/ads_manager.h"
#include "engine/log.h"
#include "net/communication_center.h"
#include "net/server_link_config.h"
#include "sdk/ad_stand_ins.h"
#include "sdk/audience_network_stand_in.h"
#include "sdk/device_helper.h"
#include "sdk/iron_source_stand_in.h"
#include "sdk/mobile_ads_stand_in.h"
#include "tests/harness/game_fixture.h"

namespace tb::testing {

// Which networks have an advert when the loads in flight end.
struct Fill {
  bool facebook = false;
  bool google = false;
  bool ironsource = false;
};

// Loads take one second of the manual clock, videos five.
inline constexpr double kLoad = 1;
inline constexpr double kVideo = 5;

// A headless game with the request hub (for its notice), the ad settings and the desktop's ad
// network stand-ins.
class AdsTest : public GameTest {
 protected:
  AdsTest() {
    SetLogToStderr(false);
    ServerLinkConfig::Set("http://game.test", "TbTestKey0123456");
    InstallDeviceHelper(world_);
    hub_ = CommunicationCenter::Build();
    AdSettings& settings = AdSettings::Current();
    settings.admob_app_id = "ca-app-pub-1111111111111111~2222222222";
    settings.admob_rewarded_id = "ca-app-pub-1111111111111111/3333333333";
    settings.admob_interstitial_id = "ca-app-pub-1111111111111111/4444444444";
    settings.admob_banner_id = "ca-app-pub-1111111111111111/5555555555";
    settings.facebook_placement_id = "111111111111111_222222222222222";
    settings.ironsource_app_key = "1a2b3c4d";
    settings.umeng_app_key = "0123456789abcdef01234567";
    behaviour_.load_seconds = kLoad;
    behaviour_.video_seconds = kVideo;
    behaviour_.seed = 7;
  }
  ~AdsTest() override { SetLogToStderr(true); }

  // The stand-ins behind the bridge, and the ad manager: the networks start loading.
  AdsManager& Start() {
    InstallAdStandIns(world_, behaviour_);
    ads_ = AdsManager::Instance();
    return *ads_;
  }

  AdStandIns& sdks() { return AdStandIns::Of(world_); }
  MobileAdsStandIn& google() { return *sdks().google; }
  AudienceNetworkStandIn& facebook() { return *sdks().facebook; }
  IronSourceStandIn& ironsource() { return *sdks().ironsource; }

  // Every event on its way is delivered and what it handed to the main thread has run.
  void Settle() {
    for (int i = 0; i < 3; ++i) {
      sdks().Flush();
      Frame();
    }
  }

  // The loads in flight end, filled where `fill` says.
  void FinishLoads(Fill fill) {
    facebook().core().behaviour().fill_rate = fill.facebook ? 1 : 0;
    google().core().behaviour().fill_rate = fill.google ? 1 : 0;
    ironsource().core().behaviour().fill_rate = fill.ironsource ? 1 : 0;
    // Just past the latency: the frames' sum of time may fall a hair short of it.
    Advance(kLoad + 0.01);
    Settle();
  }

  // The network whose advert is on screen ("" when none).
  std::string NetworkOnScreen() {
    for (const char* root : {"AdVideo", "AdInterstitial"})
      if (Visible(root)) return TextAt(std::string(root) + "/Network");
    return "";
  }

  CommunicationCenter* hub_ = nullptr;
  AdsManager* ads_ = nullptr;
  AdBehaviour behaviour_;
};

}  // namespace tb::testing
