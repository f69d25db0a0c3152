#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ads/facebook_ads.h"
#include "ads/google_ads.h"
#include "ads/iron_source_ads.h"
#include "ads/umeng_manager.h"
#include "kit/localization.h"
#include "sdk/analytics_stand_in.h"
#include "tests/ads/ads_fixture.h"
#include "tests/harness/temp_dir.h"

namespace tb::testing {
namespace {

class AdaptersTest : public AdsTest {};

TEST_F(AdaptersTest, GoogleRetriesAFailingRewardedLoadEveryTenSeconds) {
  // Set before Start, so that even the first load fails.
  behaviour_.fill_rate = 0;
  Start();
  Advance(kLoad);
  Settle();
  const int first = google().core().loads("rewarded");
  for (int retry = 1; retry <= 3; ++retry) {
    // The count is read 0.1 seconds before the retry is due and again 0.1 after it. The wait of
    // kLoad - 0.1 further down completes the latency, so the next round is timed from the new
    // failure.
    Advance(GoogleAds::kRetrySeconds - 0.1);
    EXPECT_EQ(google().core().loads("rewarded"), first + retry - 1) << "retry " << retry;
    Advance(0.2);
    EXPECT_EQ(google().core().loads("rewarded"), first + retry) << "retry " << retry;
    // The retried load fails again after its latency.
    Advance(kLoad - 0.1);
    Settle();
  }
  EXPECT_FALSE(GoogleAds::Instance()->RewardedVideoAdIsLoaded());
}

TEST_F(AdaptersTest, GoogleVideoClosedWithoutTheRewardCallsSkipAndLoadsTheNextAtOnce) {
  Start();
  FinishLoads({.google = true});
  GoogleAds* ads = GoogleAds::Instance();
  int rewards = 0;
  int skips = 0;
  ads->ShowRewardedVideoAd([&rewards] { ++rewards; }, [&skips] { ++skips; });
  Frame();
  // Read after the show, so the one extra load below can only come from closing the video.
  const int loads = google().core().loads("rewarded");
  Advance(1);
  Tap("AdVideo/Close");
  Settle();
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(skips, 1);
  EXPECT_FALSE(ads->RewardedVideoAdIsLoaded());
  EXPECT_EQ(google().core().loads("rewarded"), loads + 1);
}

TEST_F(AdaptersTest, FacebookShowClearsItsFlagAndStartsTheNextLoadInTheSameCall) {
  Start();
  FinishLoads({.facebook = true});
  FacebookAds* ads = FacebookAds::Instance();
  ASSERT_TRUE(ads->IsRewardedVideoAdLoadad());
  const int loads = facebook().core().loads("rewarded");
  // No frame runs between this call and the checks, so both effects must happen inside it.
  ads->ShowRewardedVideoAd(nullptr, nullptr, nullptr);
  EXPECT_FALSE(ads->IsRewardedVideoAdLoadad());
  EXPECT_EQ(facebook().core().loads("rewarded"), loads + 1);
}

TEST_F(AdaptersTest, IronSourceFlagIsWhatTheSdkLastReportedAlsoWhileAVideoPlays) {
  Start();
  FinishLoads({.ironsource = true});
  IronSourceAds* ads = IronSourceAds::Instance();
  ASSERT_TRUE(ads->IronSourceRewardedVideoAdIsLoaded());
  ads->ShowRewardedVideoAd(nullptr);
  Advance(2);
  Settle();
  EXPECT_TRUE(ads->IronSourceRewardedVideoAdIsLoaded());
  EXPECT_FALSE(ironsource().IsRewardedVideoAvailable());
  // Set before the close, so the reload that follows finds nothing.
  ironsource().core().behaviour().fill_rate = 0;
  Tap("AdVideo/Close");
  Settle();
  // Used up, and the SDK's own reload came back empty.
  EXPECT_FALSE(ads->IronSourceRewardedVideoAdIsLoaded());
  ironsource().core().behaviour().fill_rate = 1;
  Advance(kLoad);
  Settle();
  EXPECT_TRUE(ads->IronSourceRewardedVideoAdIsLoaded());
}

TEST_F(AdaptersTest, AShowWithoutAVideoSaysNoAdsAndEndsTheRequest) {
  Start();
  FinishLoads({});
  int failed = 0;
  IronSourceAds::Instance()->ShowRewardedVideoAd(nullptr, nullptr, [&failed] { ++failed; });
  // Checked without a frame in between: the failure callback runs within the show call.
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(hub_->ErrorText(), Localization::Get(139, "No ads"));
}

TEST_F(AdaptersTest, BannerShowsWhenLoadedAndHidingAnUnloadedOneLoadsItAgain) {
  Start();
  GoogleAds* ads = GoogleAds::Instance();
  ads->InitBannerAd(50, 320);
  EXPECT_EQ(google().core().loads("banner"), 1);
  Advance(kLoad);
  Settle();
  EXPECT_TRUE(ads->BannerAdIsLoaded());
  EXPECT_TRUE(Visible("AdBanner/Strip"));
  AdsManager::Instance()->closeBanner();
  EXPECT_FALSE(Visible("AdBanner"));
  EXPECT_EQ(google().core().loads("banner"), 1);

  // A new banner hidden before it has loaded: asked to load again, and it stays hidden.
  ads->InitBannerAd(50, 320);
  Frame();
  AdsManager::Instance()->closeBanner();
  // The new banner made load 2, and closing it before it was ready made load 3.
  EXPECT_EQ(google().core().loads("banner"), 3);
  Advance(kLoad);
  Settle();
  EXPECT_TRUE(ads->BannerAdIsLoaded());
  EXPECT_FALSE(Visible("AdBanner"));
}

TEST_F(AdaptersTest, AnalyticsStartsWithTheKeyAndChannelAndItsOwnLoggingOff) {
  TempDir dir;
  // Installed again with a file in the temporary folder, before the manager is created and starts
  // its session.
  InstallAdStandIns(world_, behaviour_, dir / "analytics.jsonl");
  UmengManager* umeng = UmengManager::Instance();
  Frame();
  AnalyticsStandIn& analytics = *sdks().analytics;
  EXPECT_FALSE(analytics.log_enabled());
  // Writes out the buffered events, so the file can be read at once.
  analytics.Flush();
  std::ifstream in(dir / "analytics.jsonl");
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_NE(line.find("\"event\":\"session_start\""), std::string::npos) << line;
  EXPECT_NE(line.find("\"channel\":\"Tile Bloom\""), std::string::npos) << line;
  // The key identifies the app to the service; it is not written down.
  EXPECT_EQ(line.find("0123456789abcdef01234567"), std::string::npos) << line;
  umeng->node().Destroy();
  Frame();
}

}  // namespace
}  // namespace tb::testing
