#include "startup/gui_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/local_data.h"
#include "data/user_data.h"
#include "engine/node.h"
#include "engine/ui/text.h"
#include "kit/level/level_controller.h"
#include "tests/startup/start_up_fixture.h"

namespace tb::testing {
namespace {

using GUIEventsTest = StartUpTest;

TEST_F(GUIEventsTest, EachMessageWaitsForThePreviousAndTheGameOpensOneSecondAfterTheRecord) {
  settings().SetInt(LocalData::kTTtime, 1);
  int store_started = 0;
  StartUpSeams::Current().init_store = [&] { ++store_started; };
  Tap(kPlay);
  for (size_t i = 0; i < std::size(kRoad); ++i) {
    SCOPED_TRACE(kRoad[i]);
    EXPECT_EQ(PendingPaths(), std::vector<std::string>{kRoad[i]}) << "only this step is out";
    // A slow server: the step holds, however long it takes, and nothing else is sent.
    Advance(8);
    EXPECT_EQ(PendingPaths(), std::vector<std::string>{kRoad[i]});
    EXPECT_FLOAT_EQ(LoadingFill(), static_cast<float>(i) / GUIEvents::kSteps);
    EXPECT_EQ(store_started, i == std::size(kRoad) - 1 ? 1 : 0)
        << "the purchase service starts just before the player record is fetched";
    Accept(kRoad[i]);
    if (i == 0) {
      EXPECT_EQ(settings().GetInt(LocalData::kTTtime, -1), 0) << "set once appstart passed";
      EXPECT_EQ(UserData::SessionToken(), "tok-start");
    }
  }
  EXPECT_FLOAT_EQ(LoadingFill(), 1);
  EXPECT_EQ(LocalData::Instance()->counts().tlCountDown, 80) << "the local record took the sync";
  Advance(0.95);
  EXPECT_FALSE(InGame());
  Advance(0.1);
  EXPECT_TRUE(InGame()) << "one second after the player record";
  EXPECT_EQ(world_.Find("StartCanvas"), nullptr) << "the start scene is replaced";
  EXPECT_NE(LoaingCanvas::THIS(), nullptr) << "the loading canvas lives on";
  EXPECT_EQ(settings().GetInt(LocalData::kTTtime, -1), 0);
}

TEST_F(GUIEventsTest, AStepOnTheWaySaysLoadingOnceAndTheLastStepSaysTheGameOpens) {
  const auto says = [&](const char* path) -> std::string {
    Node* node = world_.Find(path);
    return node && node->active_in_hierarchy() ? node->Require<Text>().text() : "";
  };
  constexpr char kHubLoading[] = "CommunicationCenter/LoadingPanel/Text";
  constexpr char kBarText[] = "StartCanvas/Panel/Loading/Text";
  Tap(kPlay);
  EXPECT_EQ(says(kHubLoading), "Loading…") << "the hub says it while appstart is out";
  for (const char* step : kRoad) {
    SCOPED_TRACE(step);
    EXPECT_EQ(says(kBarText), "") << "the bar under the hub's panel does not say it again";
    Accept(step);
  }
  EXPECT_EQ(says(kBarText), "Opening the game…");
}

TEST_F(GUIEventsTest, NothingIsSentBeforeTheDeviceIsDescribed) {
  UserData::AndroidDeviceInfo().reset();
  Tap(kPlay);
  Advance(3);
  EXPECT_TRUE(http().requests().empty());
  UserData::AndroidDeviceInfo() = "{\"model\":\"test\"}";
  Frame();
  ASSERT_EQ(http().requests().size(), 1u);
  EXPECT_EQ(http().last().path(), "/comm/appstart");
  EXPECT_EQ(http().last().Field("device"), "{\"model\":\"test\"}");
}

// A press while an earlier press's road still runs, at each kind of wait it can come in.
TEST_F(GUIEventsTest, ASecondPlayWhileTheFirstRoadRunsIsIgnored) {
  UserData::AndroidDeviceInfo().reset();
  Tap(kPlay);
  Tap(kPlay);  // waiting for the device
  UserData::AndroidDeviceInfo() = "device";
  Frame();
  Accept("/comm/appstart");
  events().Play();  // a catalogue out (the loading overlay keeps taps away; a call does not)
  AcceptFrom(1);
  Tap(kPlay);  // the last second before the scene changes
  EXPECT_EQ(SentTo("/comm/appstart"), 1u);
  EXPECT_EQ(SentTo("/userCenter/userInfo"), 1u);
  Advance(1.1);
  EXPECT_TRUE(InGame());
  EXPECT_EQ(http().requests().size(), std::size(kRoad)) << "every message went once";
}

struct RefusalCase {
  const char* name;
  size_t step;  // index in kRoad
  int code;
  bool holds;  // the road stays at this step
};

class StartUpRefusal : public StartUpTest, public ::testing::WithParamInterface<RefusalCase> {};

// A refused catalogue or player record keeps the start screen at its step with the server's
// message in the notice; the sign-in calendar, the reward ladder and the activities go on
// whatever their answer.
TEST_P(StartUpRefusal, HoldsOrGoesOnAsTheMessageSays) {
  const RefusalCase& c = GetParam();
  Tap(kPlay);
  for (size_t i = 0; i < c.step; ++i) Accept(kRoad[i]);
  Reply(kRoad[c.step], c.code, "refused here");
  if (c.holds) {
    EXPECT_TRUE(NoticeShown());
    EXPECT_EQ(NoticeText(), "refused here");
    Advance(30);
    EXPECT_EQ(PendingPaths(), std::vector<std::string>{}) << "nothing further is sent";
    EXPECT_TRUE(OnStartScreen());
    EXPECT_FALSE(RetryShown()) << "a refusal offers no retry";
    EXPECT_FALSE(InGame());
    return;
  }
  if (c.step + 1 < std::size(kRoad)) {
    EXPECT_EQ(PendingPaths(), std::vector<std::string>{kRoad[c.step + 1]}) << "goes on at once";
    AcceptFrom(c.step + 1);
  }
  Advance(1.1);
  EXPECT_TRUE(InGame());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StartUpRefusal,
    ::testing::Values(RefusalCase{.name = "goodsView", .step = 1, .code = 0, .holds = true},
                      RefusalCase{.name = "getGoods", .step = 4, .code = 0, .holds = true},
                      RefusalCase{.name = "userInfo", .step = 6, .code = 0, .holds = true},
                      RefusalCase{.name = "signView", .step = 2, .code = 3, .holds = false},
                      RefusalCase{.name = "levelRewardView", .step = 3, .code = 0, .holds = false},
                      RefusalCase{.name = "appActivities", .step = 5, .code = 0, .holds = false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GUIEventsTest, ATimeOutOffersTheRetryPanelWhosePressCarriesTheRoadOnFromThatStep) {
  Tap(kPlay);
  for (size_t i = 0; i < 3; ++i) Accept(kRoad[i]);
  Advance(20.5, 0.25);
  ASSERT_TRUE(RetryShown());
  EXPECT_EQ(RetryText(), "Connection timed out");
  EXPECT_EQ(RetryButtonText(), "Click to retry");
  Tap(kRetryButton);
  EXPECT_EQ(SentTo("/game/gameLevelRewadView"), 2u);
  Accept(kRoad[3]);  // the timed-out request's late answer changes nothing
  EXPECT_EQ(SentTo("/appGameGoods/getGoods"), 0u);
  AcceptFrom(3);
  Advance(1.1);
  EXPECT_TRUE(InGame());
}

TEST_F(GUIEventsTest, SignViewLostOnTheWayShowsTheErrorAndGoesOnAtOnce) {
  Tap(kPlay);
  for (size_t i = 0; i < 2; ++i) Accept(kRoad[i]);
  FailPending("/gameReward/signView", "Connection reset by peer");
  EXPECT_EQ(NoticeText(), "Cannot reach the server. Check your connection and try again.");
  EXPECT_FALSE(RetryShown());
  EXPECT_EQ(PendingPaths(), std::vector<std::string>{"/game/gameLevelRewadView"});
}

// The server down when the player presses Play, then up again: the retry panel, never a screen
// that waits without saying why, and one press carries the road to the game.
TEST_F(GUIEventsTest, TheServerDownAtStartOffersARetryThatCarriesTheRoadOnOnceItIsBack) {
  Tap(kPlay);
  FailPending("/comm/appstart", "Couldn't connect to server");
  ASSERT_TRUE(RetryShown());
  EXPECT_EQ(RetryText(), "Cannot reach the server. Check your connection and try again.");
  EXPECT_FALSE(LoadingShown());
  Tap(kRetryButton);
  FailPending("/comm/appstart", "Couldn't connect to server");
  ASSERT_TRUE(RetryShown()) << "still down: asked again";
  Tap(kRetryButton);
  EXPECT_FALSE(RetryShown());
  AcceptFrom(0);
  Advance(1.1);
  EXPECT_TRUE(InGame());
  EXPECT_EQ(SentTo("/comm/appstart"), 3u);
}

TEST_F(GUIEventsTest, AnotherRefusedStartOffersReLoginWhichSendsAppstartAgain) {
  Tap(kPlay);
  Reply("/comm/appstart", 5, "Please log in again");
  ASSERT_TRUE(RetryShown());
  EXPECT_EQ(RetryText(), "Please log in again");
  EXPECT_EQ(RetryButtonText(), "Log in again") << "in the player's language";
  Tap(kRetryButton);
  EXPECT_EQ(SentTo("/comm/appstart"), 2u);
  AcceptFrom(0);
  Advance(1.1);
  EXPECT_TRUE(InGame());
}

TEST_F(GUIEventsTest, PauseOpensItsMenuOnlyWhileTheLevelIsPlayed) {
  Node* canvas = world_.CreateNode("CanvasGlobal");
  Node* menu = canvas->AddChild("MenuPause");
  auto* level = world_.CreateNode("Level")->AddComponent<LevelController>();
  int played = 0;
  for (int number = 0; number <= kLastGameState; ++number) {
    SCOPED_TRACE(number);
    menu->SetActive(false);
    level->SetGameStateNumber(number);
    // Some states step straight on (a regenerated level is played at once): the state the
    // controller is in decides.
    const bool playing = level->game_state() == GameState::kPlaying;
    played += playing;
    events().Pause();
    EXPECT_EQ(menu->active_self(), playing);
  }
  EXPECT_GT(played, 0);
}

}  // namespace
}  // namespace tb::testing
