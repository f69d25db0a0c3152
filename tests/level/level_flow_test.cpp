#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "data/user_data.h"
#include "engine/node.h"
#include "kit/boosts/boost_choices.h"
#include "kit/level/level_controller.h"
#include "kit/level/tutorial.h"
#include "kit/menus/menu_references.h"
#include "kit/resources/resources_keeper.h"
#include "kit/ui/layout.h"
#include "kit/view/board_view.h"
#include "level/animation_event_manager.h"
#include "level/pre_failed.h"
#include "scenes/game.h"
#include "tests/net/hub_fixture.h"
#include "ui/video_ads.h"

namespace tb {
namespace {

constexpr char kStart[] = "LevelsMap/CanvasMap/BackGround/StartGameButton";
constexpr char kPlay[] = "CanvasGlobal/MenuPlay/Image/Play";
constexpr char kComplete[] = "CanvasGlobal/MenuComplete";
constexpr char kReward[] = "CanvasGlobal/MenuComplete/Image/Buttons/GetReward";
constexpr char kNext[] = "CanvasGlobal/MenuComplete/Image/Buttons/Next";
constexpr char kAgain[] = "CanvasGlobal/MenuFailed/Image/Buttons/Again";
constexpr char kBoard[] = "GameCanvas/Level/BoardView";

// Builds the player record as the server sends it, with uid and capacity fixed: Record(1, 2, 100)
// gives gameNode 1, heartNum 2, heartContainer 5 and balance 100.
std::string Record(int level, int lives, int balance) {
  return R"({"uid":77,"gameNode":)" + std::to_string(level) + R"(,"heartNum":)" +
         std::to_string(lives) + R"(,"heartContainer":5,"balance":)" + std::to_string(balance) +
         "}";
}

// The scene "game" against the request hub over the HTTP fake, the player on level 1 with
// three lives.
class LevelFlow : public testing::HubTest {
 protected:
  LevelFlow() {
    // The level flow as a player who has seen the tutorials (kit/level/tutorial.h).
    MarkAllTutorialsSeen(world_.settings());
    UserData::userinfo()->gameNode = 1;
    ResourceCounts& c = ResourcesKeeper::Current().counts();
    c.gameNode = 1;
    c.heartNum = 3;
    c.heartContainer = 5;
    ResourcesKeeper::Current().AddBoost(BoostType::kStripes, 2);
    RegisterGameScene(world_);
    world_.scenes().Load("game");
    Frame();
  }

  LevelController& Controller() { return *LevelController::Instance(); }
  // Gives direct access to a menu's handler, so a test can repeat a press by calling the method
  // itself, whatever state the button is in.
  AnimationEventManager& Handler(const char* menu) {
    return world_.Get(std::string("CanvasGlobal/") + menu).Require<AnimationEventManager>();
  }
  // Answers a start request that has already been sent. The record holds 2 lives against the
  // fixture's 3, so lives() == 2 shows that the reply was taken over.
  void AcceptStart() {
    Reply("/game/gameStart", 1, "ok",
          R"({"userInfo":)" + Record(1, 2, 100) +
              R"(,"hasRedPack":1,"bullion":30,"videoUnlock":0,"videoUnlockCount":2,)"
              R"("unlockCoin":50})");
  }
  // Plays the hint's moves until the level has ended.
  bool PlayOut() {
    // The condition is polled again while the offer is closing, and this flag keeps Close to a
    // single call. It is not reset, so a second offer within one play-out would not be declined.
    bool gave_up = false;
    return AdvanceUntil(
        [&] {
          // Only kWin and kGameOver count as an end. kPreFailed and kBombFailed still wait for the
          // offer to be declined, so the polling goes on through them.
          const GameState s = Controller().game_state();
          if (s == GameState::kWin || s == GameState::kGameOver) return true;
          // The continue offer: the player gives up.
          if (s == GameState::kPreFailed || s == GameState::kBombFailed) {
            auto* offer = world_.FindComponent<PreFailed>();
            if (!gave_up && offer && offer->node().active_in_hierarchy()) {
              gave_up = true;
              offer->Close();
            }
            return false;
          }
          auto* view = world_.FindComponent<BoardView>();
          if (view && view->ready() && s == GameState::kPlaying)
            view->PlayMove(*Controller().Hint());
          return false;
        },
        600, 1.0 / 30);
  }
  // Opens `level` and plays it to its end; true when it was won.
  bool PlayLevel(int level) {
    // Goes past the start menu and its request, so after PlayLevel the count of gameStart requests
    // is still zero.
    OpenLevel(world_, level);
    Frame();
    // A false result from PlayLevel should mean a lost level; this expectation reports the other
    // case, a level that never ended within the time limit.
    EXPECT_TRUE(PlayOut());
    return Controller().game_state() == GameState::kWin;
  }
  std::string Prop(const char* path) {
    const FakeHttpClient::Request* last = nullptr;
    // Keeps the last match, so after repeated requests to one path the newest is read; "none" is
    // returned when nothing was sent there.
    for (const auto& r : http().requests())
      if (r.path() == path) last = &r;
    if (!last) return "none";
    return BodyOf(*last)["prop"].GetString();
  }
};

TEST_F(LevelFlow, PlayStartsTheLevelOnlyOnceTheStartHasPassedAndASecondPressSendsNothing) {
  Tap(kStart);
  Tap("CanvasGlobal/MenuPlay/Image/Boosters/Boost2");
  Tap(kPlay);
  ASSERT_EQ(SentTo("/game/gameStart"), 1u);
  // The string is made of id#count pairs joined by underscores. Boost2 was chosen, so 8, the goods
  // id of the stripes, carries 1 and the other two carry 0.
  EXPECT_EQ(Prop("/game/gameStart"), "7#0_8#1_9#0");
  // This second press comes while the first request is unanswered. Five seconds then pass without
  // a reply, which shows that the board waits for the answer and not for a delay.
  Handler("MenuPlay").Play();
  Advance(5);
  EXPECT_EQ(SentTo("/game/gameStart"), 1u);
  EXPECT_TRUE(Visible(kPlay));
  EXPECT_FALSE(Visible(kBoard));
  AcceptStart();
  Frame();
  EXPECT_TRUE(Visible(kBoard));
  EXPECT_EQ(ResourcesKeeper::Current().lives(), 2);
  ASSERT_TRUE(AdvanceUntil([&] { return Controller().game_state() == GameState::kPlaying; }, 5));
  // The chosen boost was taken from the stock as the level started.
  EXPECT_EQ(ResourcesKeeper::Current().Count(BoostType::kStripes), 1);
}

TEST_F(LevelFlow, ALevelThatCannotBeReadSaysSoAndLeavesTheMap) {
  EXPECT_FALSE(AnimationEventManager::OpenLevelStart(0));
  EXPECT_EQ(NoticeText(), "Level 0 cannot be opened: its file is missing or damaged.");
  EXPECT_FALSE(Visible(kPlay));
  EXPECT_EQ(SentTo("/game/gameStart"), 0u);
  Tap(kStart);
  EXPECT_TRUE(Visible(kPlay)) << "the map still opens its levels";
}

TEST_F(LevelFlow, ARefusedStartKeepsTheMenuAndTheNextPressAsksAgain) {
  Tap(kStart);
  Tap(kPlay);
  Reply("/game/gameStart", 0, "level locked");
  Advance(1);
  EXPECT_EQ(hub().ErrorText(), "level locked");
  EXPECT_TRUE(Visible(kPlay));
  EXPECT_EQ(ResourcesKeeper::Current().lives(), 3);
  Tap(kPlay);
  // The count covers both presses: the refused one and this one. A refusal must therefore clear
  // whatever blocks a second press during an open request.
  EXPECT_EQ(SentTo("/game/gameStart"), 2u);
  AcceptStart();
  Frame();
  EXPECT_TRUE(Visible(kBoard));
}

// With no lives, Play and Retry send no start: the lives shop opens, and only with its figures
// (shown before them, it would offer a life for 0 coins).
TEST_F(LevelFlow, WithoutLivesNothingIsSentAndTheLivesShopOpensWithItsFigures) {
  ResourcesKeeper::Current().counts().heartNum = 0;
  Tap(kStart);
  Tap(kPlay);
  EXPECT_EQ(SentTo("/game/gameStart"), 0u);
  EXPECT_FALSE(Visible("CanvasGlobal/LiveShop"));
  Reply("/gameReward/RecoverTlView", 1, "ok",
        R"({"recoverTlCoin":30,"recoverTlNum":1,"recoverTlCount":3})");
  Frame();
  EXPECT_TRUE(Visible("CanvasGlobal/LiveShop"));
  EXPECT_EQ(TextAt("CanvasGlobal/LiveShop/Image/Price"), "30Gold Coins");
  EXPECT_TRUE(Visible(kPlay));
}

TEST_F(LevelFlow, AStartRefusedForWantOfLivesOpensTheLivesShopAndKeepsTheMenu) {
  // Only the player record is emptied. The counts keep their 3 lives, so Play still sends its
  // request and it is the server's answer, code 2, that leads to the shop. The record must also be
  // below capacity, or the shop's figures would not be asked for.
  UserData::userinfo()->heartNum = 0;
  UserData::userinfo()->heartContainer = 5;
  Tap(kStart);
  Tap(kPlay);
  Reply("/game/gameStart", 2, "You have no lives left.");
  // The shop opens once its figures have arrived.
  EXPECT_FALSE(Visible("CanvasGlobal/LiveShop"));
  Reply("/gameReward/RecoverTlView", 1, "ok",
        R"({"recoverTlCoin":30,"recoverTlNum":1,"recoverTlCount":3})");
  Frame();
  EXPECT_TRUE(Visible("CanvasGlobal/LiveShop"));
  EXPECT_TRUE(Visible(kPlay));
  EXPECT_EQ(hub().GameStartState, CommunicateState::Communicating);
  Advance(1);
  EXPECT_FALSE(Visible(kBoard));
}

TEST_F(LevelFlow, AWinReportsItselfAndTheMenuComesThreeSecondsLaterWithItsStarsAndScore) {
  OpenLevel(world_, 1);
  Frame();
  ASSERT_TRUE(AdvanceUntil(
      [&] {
        if (SentTo("/game/gameOver") > 0) return true;
        auto* view = world_.FindComponent<BoardView>();
        if (view && view->ready() && Controller().game_state() == GameState::kPlaying)
          view->PlayMove(*Controller().Hint());
        return false;
      },
      600, 1.0 / 30));
  EXPECT_EQ(Controller().game_state(), GameState::kPreWinAnimations);
  EXPECT_EQ(Prop("/game/gameOver"), "1#0_3#0_4#0_6#0_5#0");
  EXPECT_EQ(BodyOf(http().requests().back())["isPass"].GetInt(), 1);
  EXPECT_TRUE(Visible("CanvasGlobal/PreComplete")) << "the banner comes with the report";
  // Nobody waits for the report: the menu comes at its time with no reply.
  Advance(AnimationEventManager::kWinReportSeconds - 0.1);
  EXPECT_FALSE(Visible(kComplete));
  EXPECT_TRUE(Visible("CanvasGlobal/PreComplete"));
  Advance(0.2);
  ASSERT_TRUE(Visible(kComplete));
  EXPECT_FALSE(Visible("CanvasGlobal/PreComplete")) << "the banner goes as the menu comes";
  const int stars = Controller().stars();
  const int score = Controller().score();
  ASSERT_GE(stars, 1);
  // The score counts up in steps of 500 and ends on the exact score; the stars come 0.5 s apart.
  std::vector<std::string> shown;
  std::vector<int> stars_seen;
  for (double t = 0; t < 4; t += 1.0 / 60) {
    const std::string text = ui::LabelText(world_.Get("CanvasGlobal/MenuComplete/Image/Score"));
    if (shown.empty() || shown.back() != text) shown.push_back(text);
    int n = 0;
    for (int i = 1; i <= 3; ++i)
      n += Visible("CanvasGlobal/MenuComplete/Image/Star" + std::to_string(i));
    if (stars_seen.empty() || stars_seen.back() != n) stars_seen.push_back(n);
    Frame();
  }
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown.back(), std::to_string(score));
  for (size_t i = 0; i + 1 < shown.size(); ++i) EXPECT_EQ(shown[i], std::to_string(500 * i));
  std::vector<int> expected_stars;
  for (int i = 0; i <= stars; ++i) expected_stars.push_back(i);
  EXPECT_EQ(stars_seen, expected_stars);
}

TEST_F(LevelFlow, TheRewardIsClaimedOnceAndTheMapWelcomesTheGold) {
  ASSERT_TRUE(PlayLevel(1));
  UserData::bullion() = 30;
  ASSERT_TRUE(AdvanceUntil([&] { return Visible(kReward); }, 2));
  // The first level's reward needs no video.
  EXPECT_FALSE(Visible(std::string(kReward) + "/Image"));
  Tap(kReward);
  Handler("MenuComplete").GetGameRewad();
  EXPECT_EQ(SentTo("/game/gameReward"), 1u);
  Advance(2);
  EXPECT_TRUE(Visible(kComplete));
  // The server moved the player on with the win: the claim's record names the next level, and
  // the reward road sends nothing more.
  Reply("/game/gameReward", 1, "30 gold bars", R"({"userInfo":)" + Record(2, 2, 130) + "}");
  Advance(0.3 + 2 * kFrame);
  EXPECT_EQ(SentTo("/game/gameNext"), 0u);
  ASSERT_TRUE(Visible("LevelsMap/CanvasMap/BackGround/LevelMap"));
  EXPECT_EQ(SentTo("/game/gameReward"), 1u);
  EXPECT_EQ(UserData::GetReward(), -1);
  const char* before = "LevelsMap/CanvasMap/BackGround/MapTop/Gold/GoldsBefore";
  EXPECT_TRUE(Visible(before));
  EXPECT_EQ(TextAt(before), "100");
  Advance(0.6);
  EXPECT_TRUE(Visible("LevelsMap/CanvasMap/BackGround/GoldPieces/GoldPiece0"));
  Advance(1.5);
  EXPECT_FALSE(Visible(before));
  EXPECT_EQ(TextAt("LevelsMap/CanvasMap/BackGround/MapTop/Gold/Golds"), "130");
  // Then the map goes on to the next level's start.
  ASSERT_TRUE(AdvanceUntil([&] { return Visible(kPlay); }, 2));
  EXPECT_EQ(TextAt("CanvasGlobal/MenuPlay/Image/Title"), "Level 2");
}

TEST_F(LevelFlow, AfterTheFirstLevelTheRewardWaitsForAWatchedVideo) {
  // The level played is still 1; only the player's progress is moved to 2. The video is therefore
  // tied to how far the player has come, not to the level just won.
  ResourcesKeeper::Current().counts().gameNode = 2;
  UserData::userinfo()->gameNode = 2;
  ASSERT_TRUE(PlayLevel(1));
  bool video_ready = false;
  int videos = 0;
  // Stands in for the ad provider and calls back at once: finished when video_ready is set,
  // no_video otherwise. The first tap must send no claim and leave the button in place for another
  // try.
  VideoAds::Install({.rewarded =
                         [&](Component*, VideoAds::Action finished, VideoAds::Action no_video) {
                           ++videos;
                           video_ready ? finished() : no_video();
                         },
                     .interstitial = {}});
  ASSERT_TRUE(AdvanceUntil([&] { return Visible(kReward); }, 2));
  EXPECT_TRUE(Visible(std::string(kReward) + "/Image"));
  Tap(kReward);
  EXPECT_EQ(videos, 1);
  EXPECT_EQ(SentTo("/game/gameReward"), 0u);
  EXPECT_EQ(hub().ErrorText(), "No video ads, please try again later");
  EXPECT_TRUE(Visible(kReward));
  video_ready = true;
  Advance(2);
  Tap(kReward);
  EXPECT_EQ(SentTo("/game/gameReward"), 1u);
}

TEST_F(LevelFlow, NextWaitsForTheNewLevelAndTheRewardListBeforeTheMap) {
  ASSERT_TRUE(PlayLevel(1));
  ASSERT_TRUE(AdvanceUntil([&] { return Visible(kNext); }, 2));
  Tap(kNext);
  Handler("MenuComplete").Next();
  EXPECT_EQ(SentTo("/game/gameNext"), 1u);
  Reply("/game/gameNext", 1, "ok", R"({"UserGameLevel":2})");
  // One answer is not enough: the menu stays for a whole second until the reward list, requested
  // after the new level, has arrived too.
  Advance(1);
  EXPECT_TRUE(Visible(kComplete));
  ASSERT_EQ(SentTo("/game/gameLevelRewadView"), 1u);
  Reply("/game/gameLevelRewadView", 1, "ok", R"({"userGameLevelReward":[]})");
  Frame();
  Frame();
  ASSERT_TRUE(Visible("LevelsMap/CanvasMap/BackGround/LevelMap"));
  EXPECT_EQ(TextAt("LevelsMap/CanvasMap/BackGround/MapTop/Level/Level"), "2");
  EXPECT_TRUE(UserData::isShowRedPack());
}

TEST_F(LevelFlow, LeavingThroughThePauseMenuReportsALossAndOpensTheMap) {
  OpenLevel(world_, 2);
  Frame();
  ASSERT_TRUE(AdvanceUntil([&] { return Controller().game_state() == GameState::kPlaying; }, 5));
  Tap("GameCanvas/Level/Back");
  Advance(1);
  ASSERT_TRUE(Visible("CanvasGlobal/MenuPause/Image/Map"));
  Tap("CanvasGlobal/MenuPause/Image/Map");
  // The report is left unanswered, and one frame later the map is open, so leaving a level does
  // not depend on the server's reply.
  ASSERT_EQ(SentTo("/game/gameOver"), 1u);
  EXPECT_EQ(BodyOf(http().requests().back())["isPass"].GetInt(), 0);
  Frame();
  EXPECT_TRUE(Visible("LevelsMap/CanvasMap/BackGround/LevelMap"));
  EXPECT_FALSE(Visible(kBoard));
}

// The map's lives chip is the add-life check: the shop's figures are asked for only below
// capacity.
TEST_F(LevelFlow, TheLivesChipOpensTheLivesShopOnlyBelowCapacity) {
  for (const int lives : {4, 5}) {
    SCOPED_TRACE(lives);
    UserData::userinfo()->heartNum = lives;
    // Request counts only grow, so the starting figure is taken anew in each round: 4 lives of 5
    // must add one request, 5 of 5 none.
    const size_t asked = SentTo("/gameReward/RecoverTlView");
    Tap("LevelsMap/CanvasMap/BackGround/MapTop/Lives");
    EXPECT_EQ(SentTo("/gameReward/RecoverTlView"), asked + (lives < 5 ? 1 : 0));
  }
  Reply("/gameReward/RecoverTlView", 1, "ok",
        R"({"recoverTlCoin":30,"recoverTlNum":0,"recoverTlCount":3})");
  Frame();
  EXPECT_TRUE(Visible("CanvasGlobal/LiveShop/Image/Buy"));
}

TEST_F(LevelFlow, AFailedLevelReportsTheLossAndTheRetryStartsItAgain) {
  ASSERT_FALSE(PlayLevel(105));
  ASSERT_TRUE(AdvanceUntil([&] { return SentTo("/game/gameOver") > 0; }, 2));
  EXPECT_EQ(BodyOf(http().requests().back())["isPass"].GetInt(), 0);
  Tap(kAgain);
  Handler("MenuFailed").Again();
  EXPECT_EQ(SentTo("/game/gameStart"), 1u);
  EXPECT_TRUE(Visible(kAgain));
  AcceptStart();
  Frame();
  EXPECT_EQ(Controller().level(), 105);
  EXPECT_EQ(UserData::Retrylevel(), -1);
  EXPECT_EQ(ResourcesKeeper::Current().lives(), 2);
}

// Every menu of the level with a way out: what its button leaves on screen and sends to the
// server; the back key leaves it the same way, through the same button.
struct MenuCase {
  MenuRole role;
  const char* close;               // the close button, under the menu
  const char* then_shown;          // what closing leaves on screen (nullptr: nothing new)
  std::vector<std::string> sends;  // paths sent from its showing to its close
};

// Each case twice, on a fresh level: left by its button, and by the back key, which must do the
// same through the same button.
class EveryMenu : public LevelFlow,
                  public ::testing::WithParamInterface<std::tuple<MenuCase, bool>> {};

TEST_P(EveryMenu, ClosesByItsButtonAndByTheBackKeyAlike) {
  const auto& [c, by_back_key] = GetParam();
  const std::string menu = MenuReferences::Instance()->Get(c.role).Path();
  const size_t from = http().requests().size();
  MenuReferences::Instance()->Show(c.role);
  Advance(1);  // its animation has ended
  ASSERT_TRUE(Visible(menu));
  if (by_back_key) {
    Back();
  } else {
    Tap(menu + "/" + c.close);
  }
  Advance(0.5);
  EXPECT_FALSE(Visible(menu)) << "it was left open";
  if (c.then_shown) {
    EXPECT_TRUE(Visible(c.then_shown));
  }
  std::vector<std::string> sent;
  for (size_t i = from; i < http().requests().size(); ++i)
    sent.push_back(http().requests()[i].path());
  EXPECT_EQ(sent, c.sends);
}

INSTANTIATE_TEST_SUITE_P(
    Level, EveryMenu,
    ::testing::Combine(
        ::testing::Values(MenuCase{MenuRole::kMenuPlay, "Image/Close", nullptr, {}},
                          MenuCase{MenuRole::kBoostInfo, "Image/Close", nullptr, {}},
                          MenuCase{MenuRole::kMenuPause, "Image/Close", nullptr, {}},
                          MenuCase{MenuRole::kSettings, "Image/Close", nullptr, {}},
                          MenuCase{
                              MenuRole::kMenuPreGameOver, "Image/Close", "Canvas/MenuGameOver", {}},
                          MenuCase{MenuRole::kMenuFailed,
                                   "Image/Close",
                                   "LevelsMap/CanvasMap/BackGround/LevelMap",
                                   {"/game/gameOver"}},
                          MenuCase{MenuRole::kMenuGameOver,
                                   "Image/Buttons/Map",
                                   "LevelsMap/CanvasMap/BackGround/LevelMap",
                                   {}}),
        ::testing::Bool()),
    [](const auto& info) {
      return std::string(MenuName(std::get<0>(info.param).role)) +
             (std::get<1>(info.param) ? "_ByBackKey" : "_ByButton");
    });

// The boosts' guide opens from the level-start card and leaves it open beneath when closed.
TEST_F(LevelFlow, TheBoostGuideOpensFromTheLevelStartCard) {
  ASSERT_TRUE(AnimationEventManager::OpenLevelStart(2));
  Advance(1);
  Tap("CanvasGlobal/MenuPlay/Image/Info");
  Advance(1);
  EXPECT_TRUE(Visible("CanvasGlobal/BoostInfo/Image/Boost1/Text"));
  EXPECT_TRUE(Visible("CanvasGlobal/MenuPlay")) << "the card stays beneath";
  Tap("CanvasGlobal/BoostInfo/Image/Close");
  Frame();
  EXPECT_FALSE(Visible("CanvasGlobal/BoostInfo"));
  EXPECT_TRUE(Visible("CanvasGlobal/MenuPlay"));
}

// The pause menu's "?" plays the tutorial again over the level, closes the menu, and gives the
// board back to play: a level left paused with no menu shown could never be resumed.
TEST_F(LevelFlow, ThePauseMenusTutorialButtonReplaysTheTutorialAndPlayGoesOn) {
  OpenLevel(world_, 2);
  Frame();
  ASSERT_TRUE(AdvanceUntil([&] { return Controller().game_state() == GameState::kPlaying; }, 5));
  Tap("GameCanvas/Level/Back");
  Advance(1);
  ASSERT_EQ(Controller().game_state(), GameState::kPause);
  Tap("CanvasGlobal/MenuPause/Image/Tutorial");
  EXPECT_TRUE(MenuReferences::Instance()->tutorials()->active_self());
  EXPECT_FALSE(Visible("CanvasGlobal/MenuPause"));
  EXPECT_TRUE(AdvanceUntil([&] { return Controller().game_state() == GameState::kPlaying; }, 5));
}

}  // namespace
}  // namespace tb
