#include "ads/ads_manager.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ads/facebook_ads.h"
#include "ads/google_ads.h"
#include "ads/iron_source_ads.h"
#include "tests/ads/ads_fixture.h"

namespace tb::testing {
namespace {

// What the caller of one request saw.
struct Calls {
  int finished = 0;
  // The tests that read this and failed expect both to stay at zero; a video closed early is
  // counted in no_ad.
  int skipped = 0;
  int failed = 0;
  // Rises when nothing is ready, when a video is already up and when the viewer closes before
  // completion.
  int no_ad = 0;
};

// An empty component, there so that a request can name an owner that dies with its node.
class Owner : public Component {};

class AdsManagerTest : public AdsTest {
 protected:
  // Sends one video request with all four callbacks and no owner. The lambdas keep a reference to
  // calls, so it must outlive the request.
  void Ask(Calls& calls) {
    ads_->ShowVideoAd({
        .FinishedCallback = [&calls] { ++calls.finished; },
        .SkippedCallback = [&calls] { ++calls.skipped; },
        .FailedCallback = [&calls] { ++calls.failed; },
        .NoAdCallback = [&calls] { ++calls.no_ad; },
    });
  }
  int RewardedLoads(AdStandInCore& core) { return core.loads("rewarded"); }
};

struct PreferenceCase {
  const char* name;
  Fill fill;
  const char* shown;  // network on screen; "" for none
  // Load requests the request adds, per network (the shown Facebook video's next load included).
  int facebook_loads;
  // Stays 0 when Google itself is shown: its next load has not been requested by the time the call
  // returns.
  int google_loads;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const PreferenceCase& c, std::ostream* out) { *out << c.name; }

class Preference : public AdsManagerTest, public ::testing::WithParamInterface<PreferenceCase> {};

// The order is Facebook, Google, ironSource. With only ironSource filled, the first two are passed
// over and each is asked to load again, so both differences are 1; with all three filled Google is
// never reached and its difference is 0.
TEST_P(Preference, ShowsTheFirstReadyNetworkAndReloadsThosePassedOver) {
  const PreferenceCase& c = GetParam();
  Start();
  FinishLoads(c.fill);
  // Read after the first loads have finished, so that those do not count towards the request.
  const int facebook_before = RewardedLoads(facebook().core());
  const int google_before = RewardedLoads(google().core());
  Calls calls;
  Ask(calls);
  // With nothing ready the caller hears it before the call returns.
  EXPECT_EQ(calls.no_ad, c.shown[0] == '\0' ? 1 : 0);
  // Compared before the next frame runs, so only loads requested inside the ShowVideoAd call are
  // counted.
  EXPECT_EQ(RewardedLoads(facebook().core()) - facebook_before, c.facebook_loads);
  EXPECT_EQ(RewardedLoads(google().core()) - google_before, c.google_loads);
  Frame();
  EXPECT_EQ(NetworkOnScreen(), c.shown);
  // The video has only just come up, so it can have neither paid nor ended.
  EXPECT_EQ(calls.finished + calls.skipped + calls.failed, 0);
}

// The lambda makes each case's name part of its test name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    AdsManager, Preference,
    ::testing::Values(PreferenceCase{.name = "nothing_ready",
                                     .fill = {},
                                     .shown = "",
                                     .facebook_loads = 1,
                                     .google_loads = 1},
                      PreferenceCase{.name = "all_ready",
                                     .fill = {.facebook = true, .google = true, .ironsource = true},
                                     .shown = "Audience Network",
                                     .facebook_loads = 1,
                                     .google_loads = 0},
                      PreferenceCase{.name = "google_and_ironsource",
                                     .fill = {.google = true, .ironsource = true},
                                     .shown = "AdMob",
                                     .facebook_loads = 1,
                                     .google_loads = 0},
                      PreferenceCase{.name = "only_ironsource",
                                     .fill = {.ironsource = true},
                                     .shown = "ironSource",
                                     .facebook_loads = 1,
                                     .google_loads = 1}),
    [](const auto& info) { return std::string(info.param.name); });

// One video on one network, closed after a chosen time. Exactly one of finished and no_ad is 1 in
// each case.
struct OutcomeCase {
  const char* name;
  Fill fill;
  double watch_seconds;  // before the close button is tapped
  int finished;
  int no_ad;
};
void PrintTo(const OutcomeCase& c, std::ostream* out) { *out << c.name; }

class Outcome : public AdsManagerTest, public ::testing::WithParamInterface<OutcomeCase> {};

// The reward is paid exactly when the network reported completion, once; a close before it earns
// nothing and the caller hears it through its no-ad path, so no screen waits for ever.
TEST_P(Outcome, OneCallbackPerRequestAndTheRewardOnlyForACompletedVideo) {
  const OutcomeCase& c = GetParam();
  Start();
  FinishLoads(c.fill);
  Calls calls;
  // Made before the request, so the level check at the end covers its whole life, late events
  // included.
  LogCapture log;
  Ask(calls);
  Frame();
  ASSERT_TRUE(Visible("AdVideo"));
  Advance(c.watch_seconds);
  Settle();
  Tap("AdVideo/Close");
  Settle();
  EXPECT_FALSE(Visible("AdVideo"));
  EXPECT_EQ(calls.finished, c.finished);
  EXPECT_EQ(calls.no_ad, c.no_ad);
  // Later frames and late events change nothing.
  Advance(30);
  Settle();
  EXPECT_EQ(calls.finished, c.finished);
  EXPECT_EQ(calls.no_ad, c.no_ad);
  EXPECT_EQ(calls.skipped + calls.failed, 0);
  // A video watched or closed is routine: the log file has it, the console does not.
  for (const LogCapture::Line& line : log.lines())
    EXPECT_EQ(line.level, LogLevel::kDebug) << line.text;
}

// Each of these fills a single network, which therefore gets the request whatever its place in the
// order of preference.
constexpr Fill kFacebook{.facebook = true};
constexpr Fill kGoogle{.google = true};
constexpr Fill kIronSource{.ironsource = true};

// Every network has a watched and an early case. Half a second past kVideo gives finished 1 and
// no_ad 0. Facebook's early case stops one second short of the end, the other two close after one
// second, and all three give finished 0 and no_ad 1.
INSTANTIATE_TEST_SUITE_P(AdsManager, Outcome,
                         ::testing::Values(OutcomeCase{.name = "facebook_watched",
                                                       .fill = kFacebook,
                                                       .watch_seconds = kVideo + 0.5,
                                                       .finished = 1,
                                                       .no_ad = 0},
                                           OutcomeCase{.name = "facebook_closed_early",
                                                       .fill = kFacebook,
                                                       .watch_seconds = kVideo - 1,
                                                       .finished = 0,
                                                       .no_ad = 1},
                                           OutcomeCase{.name = "google_watched",
                                                       .fill = kGoogle,
                                                       .watch_seconds = kVideo + 0.5,
                                                       .finished = 1,
                                                       .no_ad = 0},
                                           OutcomeCase{.name = "google_closed_early",
                                                       .fill = kGoogle,
                                                       .watch_seconds = 1,
                                                       .finished = 0,
                                                       .no_ad = 1},
                                           OutcomeCase{.name = "ironsource_watched",
                                                       .fill = kIronSource,
                                                       .watch_seconds = kVideo + 0.5,
                                                       .finished = 1,
                                                       .no_ad = 0},
                                           OutcomeCase{.name = "ironsource_closed_early",
                                                       .fill = kIronSource,
                                                       .watch_seconds = 1,
                                                       .finished = 0,
                                                       .no_ad = 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The reward does not wait for the close. Just 0.1 seconds past the end finished is already 1, and
// the tap afterwards must add neither a second reward nor a no-ad call.
TEST_F(AdsManagerTest, FacebookRewardArrivesWithTheCompletionAndTheCloseTakesNothingBack) {
  Start();
  FinishLoads(kFacebook);
  Calls calls;
  LogCapture log;
  Ask(calls);
  Advance(kVideo + 0.1);
  Settle();
  // Completion reported, the video still on screen: the reward is due now.
  EXPECT_TRUE(Visible("AdVideo"));
  EXPECT_EQ(calls.finished, 1);
  // Read before the tap, so the line comes from the completion and not from the close.
  EXPECT_TRUE(log.Contains("face:state:1"));
  Tap("AdVideo/Close");
  Settle();
  EXPECT_EQ(calls.finished, 1);
  EXPECT_EQ(calls.no_ad, 0);
}

TEST_F(AdsManagerTest, ViewerSettingsWatchOrCloseWithoutATap) {
  behaviour_.viewer = AdBehaviour::Viewer::kWatchToEnd;
  Start();
  FinishLoads(kGoogle);
  Calls watched;
  Ask(watched);
  Advance(kVideo + 0.5);
  Settle();
  EXPECT_FALSE(Visible("AdVideo"));
  EXPECT_EQ(watched.finished, 1);

  google().core().behaviour().viewer = AdBehaviour::Viewer::kCloseEarly;
  FinishLoads(kGoogle);
  Calls early;
  Ask(early);
  // The same time passes as for the watched video, so the viewer setting alone makes the
  // difference.
  Advance(kVideo + 0.5);
  Settle();
  EXPECT_EQ(early.finished, 0);
  EXPECT_EQ(early.no_ad, 1);
}

// The second request ends through its no-ad path while the first video plays on. Each request has
// its own Calls, so a completion credited to the wrong caller would show.
TEST_F(AdsManagerTest, ASecondRequestWhileAVideoIsUpFailsAndTheFirstKeepsItsReward) {
  Start();
  FinishLoads(kIronSource);
  Calls first;
  Ask(first);
  Frame();
  // ironSource reports nothing while its video plays, so it still reads as ready.
  ASSERT_TRUE(IronSourceAds::Instance()->IronSourceRewardedVideoAdIsLoaded());
  Calls second;
  Ask(second);
  Settle();
  EXPECT_EQ(second.no_ad, 1);
  Advance(kVideo + 0.5);
  Settle();
  Tap("AdVideo/Close");
  Settle();
  EXPECT_EQ(first.finished, 1);
  EXPECT_EQ(second.finished, 0);
}

// A callback may capture parts of the screen that asked, so it must not run once its owner is
// gone. The video still passes its end here, yet finished stays 0.
TEST_F(AdsManagerTest, CallbacksOfAGoneOwnerAreDropped) {
  Start();
  FinishLoads(kFacebook);
  Node* screen = world_.CreateNode("Screen");
  auto* owner = screen->AddComponent<Owner>();
  int finished = 0;
  ads_->ShowVideoAd({.FinishedCallback = [&finished] { ++finished; }, .owner = owner});
  // Destroyed after the request and before the completion, so the callback is still pending when
  // its owner goes.
  screen->Destroy();
  Advance(kVideo + 0.5);
  Settle();
  EXPECT_EQ(finished, 0);
}

struct InterstitialCase {
  const char* name;
  bool google_loaded;
  bool ironsource_ready;
  // Network expected on screen; "" means that the caller goes on without an ad.
  const char* shown;
};
void PrintTo(const InterstitialCase& c, std::ostream* out) { *out << c.name; }

class Interstitial : public AdsManagerTest,
                     public ::testing::WithParamInterface<InterstitialCase> {};

// Google comes before ironSource: with both filled, AdMob is shown. The callback runs at the
// close, or inside the call itself when there is nothing to show.
TEST_P(Interstitial, ShowingLastsUntilTheCloseAndTheCallbackRunsOnce) {
  const InterstitialCase& c = GetParam();
  Start();
  // A rate of 1 fills the loads and 0 leaves them empty. Both rates must be set before kLoad
  // passes, because that is when the first loads end.
  google().core().behaviour().fill_rate = c.google_loaded ? 1 : 0;
  ironsource().core().behaviour().fill_rate = c.ironsource_ready ? 1 : 0;
  Advance(kLoad);
  Settle();
  const int google_loads = google().core().loads("interstitial");
  const int ironsource_loads = ironsource().core().loads("interstitial");
  int closes = 0;
  ads_->ShowInterstitialAd([&closes] { ++closes; });
  if (c.shown[0] == '\0') {
    // Nothing to show: the caller goes on at once, and both networks load again.
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(ads_->AdsShowing());
    EXPECT_EQ(google().core().loads("interstitial"), google_loads + 1);
    EXPECT_EQ(ironsource().core().loads("interstitial"), ironsource_loads + 1);
    // No ad came up, so there is no close button for the steps below to tap.
    return;
  }
  Frame();
  EXPECT_EQ(NetworkOnScreen(), c.shown);
  EXPECT_TRUE(ads_->AdsShowing());
  // Time alone must not end an interstitial: after two seconds the callback has still not run.
  Advance(2);
  Settle();
  EXPECT_EQ(closes, 0);
  Tap("AdInterstitial/Close");
  Settle();
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(ads_->AdsShowing());
  // The network that showed starts loading the next one.
  AdStandInCore& shown = std::string(c.shown) == "AdMob" ? google().core() : ironsource().core();
  // Any rise will do here, while the case with nothing loaded asks for exactly one more.
  EXPECT_GT(shown.loads("interstitial"),
            std::string(c.shown) == "AdMob" ? google_loads : ironsource_loads);
}

INSTANTIATE_TEST_SUITE_P(AdsManager, Interstitial,
                         ::testing::Values(InterstitialCase{.name = "nothing_loaded",
                                                            .google_loaded = false,
                                                            .ironsource_ready = false,
                                                            .shown = ""},
                                           InterstitialCase{.name = "google",
                                                            .google_loaded = true,
                                                            .ironsource_ready = false,
                                                            .shown = "AdMob"},
                                           InterstitialCase{.name = "ironsource",
                                                            .google_loaded = false,
                                                            .ironsource_ready = true,
                                                            .shown = "ironSource"},
                                           InterstitialCase{.name = "google_first",
                                                            .google_loaded = true,
                                                            .ironsource_ready = true,
                                                            .shown = "AdMob"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both directions are checked, since a lost resume would leave ironSource paused after the player
// comes back.
TEST_F(AdsManagerTest, TheApplicationsPauseReachesIronSource) {
  Start();
  world_.SetPaused(true);
  EXPECT_TRUE(ironsource().paused());
  world_.SetPaused(false);
  EXPECT_FALSE(ironsource().paused());
}

// Screens wait for a callback before they go on, so a manager without networks has to answer
// inside the call.
TEST_F(AdsManagerTest, WithoutSdksEveryRequestEndsAtOnce) {
  // Start is not called in this test, so ads_ is filled by hand before Ask uses it.
  ads_ = AdsManager::Instance();  // no bridge set
  Calls calls;
  Ask(calls);
  EXPECT_EQ(calls.no_ad, 1);
  int closes = 0;
  ads_->ShowInterstitialAd([&closes] { ++closes; });
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(ads_->AdsShowing());
  // Passes if it returns: closing a banner has to be harmless with no network behind it.
  ads_->closeBanner();
}

}  // namespace
}  // namespace tb::testing
