/*
 * Installs the adverts from configuration values, loads the demo scene and taps its video button,
 * then reads the status text the player would see. The fixture points XDG_STATE_HOME at a
 * temporary folder before anything is installed and puts the old value back at the end. One test
 * watches a video to its reward, the other has no advert to show.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "ads/ad_settings.h"
#include "ads/ads_manager.h"
#include "ads/umeng_manager.h"
#include "engine/config.h"
#include "engine/log.h"
#include "kit/localization.h"
#include "scenes/ads_install.h"
#include "scenes/demo.h"
#include "sdk/ad_stand_ins.h"
#include "tests/harness/game_fixture.h"
#include "tests/harness/temp_dir.h"

namespace tb::testing {
namespace {

constexpr char kStatus[] = "DemoCanvas/Panel/Status";

// The game's wiring from the configuration, tried through the demo's test-video button.
class InstallAdsTest : public GameTest {
 protected:
  // The analytics stand-in writes into the state folder: this test's own.
  InstallAdsTest() {
    SetLogToStderr(false);
    // Copied into a string at once, because the setenv below may invalidate the pointer getenv
    // returned.
    const char* previous = std::getenv("XDG_STATE_HOME");
    if (previous) previous_state_ = previous;
    setenv("XDG_STATE_HOME", state_.path().c_str(), 1);
  }
  ~InstallAdsTest() override {
    // The session's end is written while this test's folder still exists.
    if (UmengManager* umeng = UmengManager::Existing()) {
      // The frame after Destroy lets the removal take effect before the members, and the folder
      // with them, go away.
      umeng->node().Destroy();
      Frame();
    }
    SetLogToStderr(true);
    if (previous_state_) {
      setenv("XDG_STATE_HOME", previous_state_->c_str(), 1);
    } else {
      // A variable that was not set before is removed again, not left as an empty string.
      unsetenv("XDG_STATE_HOME");
    }
  }

  void Install(std::map<std::string, std::string> values) {
    // Written over the caller's map, so a test's own value for one of these keys would be lost;
    // other keys pass through.
    values["aes_key"] = "TbTestKey0123456";
    values["admob_app_key"] = "ca-app-pub-1111111111111111~2222222222";
    values["ironsource_app_key"] = "1a2b3c4d";
    values["umeng_app_key"] = "0123456789abcdef01234567";
    values["ads_load_seconds"] = "1";
    values["ads_video_seconds"] = "3";
    InstallAds(world_, Config(values));
    world_.scenes().Register("demo", BuildDemoScene);
    world_.scenes().Load("demo");
    Frame();
  }
  TempDir state_;
  std::optional<std::string> previous_state_;

  void Settle() {
    for (int i = 0; i < 3; ++i) {
      AdStandIns::Of(world_).Flush();
      Frame();
    }
  }
};

TEST_F(InstallAdsTest, TheDemoButtonGetsAVideoAndOneRewardWhenItWasWatched) {
  Install({{"ads_viewer", "watch"}, {"umeng_channel", "Tile Bloom"}});
  EXPECT_EQ(AdSettings::Current().ironsource_app_key, "1a2b3c4d");
  EXPECT_EQ(AdSettings::Current().umeng_channel, "Tile Bloom");
  // The manager and the analytics starter outlive the scene that was there when they came.
  EXPECT_NE(AdsManager::Existing(), nullptr);
  EXPECT_NE(UmengManager::Existing(), nullptr);
  // Just past the one-second load set in Install().
  Advance(1.05);
  Settle();
  Tap("DemoCanvas/Video");
  EXPECT_TRUE(Visible("AdVideo"));
  // Just past the three-second video; the "watch" viewer closes it without a tap.
  Advance(3.1);
  Settle();
  EXPECT_FALSE(Visible("AdVideo"));
  EXPECT_EQ(TextAt(kStatus), "Test video watched: reward earned!");
}

TEST_F(InstallAdsTest, WithNoFillTheNoAdTextShowsAtOnce) {
  Install({{"ads_fill_rate", "0"}});
  Advance(1.05);
  Settle();
  Tap("DemoCanvas/Video");
  EXPECT_FALSE(Visible("AdVideo"));
  EXPECT_EQ(TextAt(kStatus), Localization::Get(139, "No video ads, please try again later"));
}

}  // namespace
}  // namespace tb::testing
