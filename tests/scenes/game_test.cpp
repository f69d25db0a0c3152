#include "scenes/game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "data/user_data.h"
#include "engine/input_event.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui/button.h"
#include "kit/boosts/boost_choices.h"
#include "kit/level/level_controller.h"
#include "kit/level/tutorial.h"
#include "kit/menus/menu_references.h"
#include "kit/resources/resources_keeper.h"
#include "kit/view/board_view.h"
#include "scenes/demo.h"
#include "shop/store_items.h"
#include "tests/harness/game_fixture.h"

namespace tb {
namespace {

constexpr char kMap[] = "LevelsMap/CanvasMap/BackGround/";
constexpr char kMenuPlay[] = "CanvasGlobal/MenuPlay/Image/";
constexpr char kComplete[] = "CanvasGlobal/MenuComplete/Image/";
constexpr char kFailed[] = "CanvasGlobal/MenuFailed/Image/";

std::string At(const char* root, const char* rest) { return std::string(root) + rest; }

// The scene offline (no player record, no request hub): the level flow plays on its own.
class GameScene : public testing::GameTest {
 protected:
  void SetUp() override {
    // The level flow as a player who has seen the tutorials (kit/level/tutorial.h).
    MarkAllTutorialsSeen(world_.settings());
    world_.scenes().Register("demo", BuildDemoScene);
    RegisterGameScene(world_);
    world_.scenes().Load("game");
    Frame();
  }
  LevelController* Controller() { return world_.FindComponent<LevelController>(); }
  // Plays the hint's moves until the level has ended.
  bool PlayOut() {
    return AdvanceUntil(
        [&] {
          const LevelController* c = Controller();
          if (!c) return false;
          if (c->game_state() == GameState::kWin || c->game_state() == GameState::kGameOver)
            return true;
          auto* view = world_.FindComponent<BoardView>();
          if (view && view->ready()) view->PlayMove(*c->Hint());
          return false;
        },
        600, 1.0 / 30);
  }
};

TEST_F(GameScene, TheDemoLeadsToTheMap) {
  world_.scenes().Load("demo");
  Frame();
  Tap("DemoCanvas/Play");
  Frame();
  EXPECT_TRUE(Visible(At(kMap, "LevelMap/Content/MapNode_1")));
  EXPECT_TRUE(Visible(At(kMap, "Entries")));
}

// The shop's rewards fly to the map's counters: each target is a node the map has, or the pieces
// would fly nowhere and vanish.
TEST_F(GameScene, TheShopsRewardsFlyToTheMapsCounters) {
  const ShopFlights& flights =
      world_.Get("LevelsMap/CanvasMap/ShopPanel/ShopItem").Require<StoreItems>().flights();
  EXPECT_EQ(flights.coins.get(), world_.Find(At(kMap, "MapTop/Gems/Image")));
  EXPECT_EQ(flights.gold_bars.get(), world_.Find(At(kMap, "MapTop/Gold/GoldBar")));
  EXPECT_NE(flights.coins.get(), nullptr);
  EXPECT_NE(flights.gold_bars.get(), nullptr);
}

// A screen drawn under a map button would show that button over its dialog (the sign-in calendar
// opens by itself on the first map of the day).
TEST_F(GameScene, EveryButtonOfTheMapLiesUnderTheRewardScreens) {
  const Node& canvas = world_.Get("LevelsMap/CanvasMap");
  const Node& screens = canvas.Get("RewardScreens");
  size_t screens_at = 0;
  while (canvas.child(screens_at) != &screens) ++screens_at;
  for (size_t i = screens_at + 1; i < canvas.child_count(); ++i)
    EXPECT_EQ(canvas.child(i)->GetComponent<Button>(), nullptr)
        << canvas.child(i)->name() << " is drawn over the reward screens";
}

// The account button has a canvas of its own and stands where the map's screens have their
// close buttons: a tap there, while both are shown, belongs to the open screen.
TEST_F(GameScene, AnOpenScreensCloseButtonTakesTheTapOverTheAccountButton) {
  UserData::invite() = true;
  world_.scenes().Load("game");
  Frame();
  const std::string canvas = "LevelsMap/CanvasMap/";
  const Node& account = world_.Get(canvas + "AccountButton/Button");
  struct Case {
    const char* name;
    std::string open;  // the map button that opens it; empty: shown directly
    std::string screen;
    std::string close;
    std::string tab;  // tapped once the screen is open; empty: none
  };
  const Case cases[] = {
      {"daily tasks", canvas + "DailyTaskButton", canvas + "RewardScreens/DailyQuest",
       canvas + "RewardScreens/DailyQuest/Box/CloseButton"},
      // The ladder is the panel's other tab (its own map button shows only with packets to open).
      {"ladder", canvas + "DailyTaskButton", canvas + "RewardScreens/DailyQuest",
       canvas + "RewardScreens/DailyQuest/Box/CloseButton",
       canvas + "RewardScreens/DailyQuest/Box/button2"},
      // The wheel opens once the server's sectors have come; offline it is shown as it would be.
      {"wheel", "", canvas + "BonusSpin", canvas + "BonusSpin/Image/closeButton"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.open.empty()) {
      world_.Get(c.screen).SetActive(true);
      Frame();
    } else {
      Tap(c.open);
    }
    if (!c.tab.empty()) Tap(c.tab);
    ASSERT_TRUE(Visible(c.screen));
    ASSERT_TRUE(Visible(account.Path()));
    // The middle of what the two buttons share, else the close button's centre.
    const Node& close = world_.Get(c.close);
    const Vec3 a = account.world_position(), b = close.world_position();
    const Vec2 ha = account.size() * 0.5f, hb = close.size() * 0.5f;
    const float x0 = std::max(a.x - ha.x, b.x - hb.x), x1 = std::min(a.x + ha.x, b.x + hb.x);
    const float y0 = std::max(a.y - ha.y, b.y - hb.y), y1 = std::min(a.y + ha.y, b.y + hb.y);
    InputEvent tap;
    tap.position = x0 < x1 && y0 < y1 ? Vec2{(x0 + x1) / 2, (y0 + y1) / 2} : Vec2{b.x, b.y};
    tap.type = InputEvent::Type::kPointerDown;
    world_.QueueInput(tap);
    tap.type = InputEvent::Type::kPointerUp;
    world_.QueueInput(tap);
    Advance(1);
    EXPECT_FALSE(Visible(c.screen));
    EXPECT_FALSE(Visible(canvas + "Account/Main")) << "the account screen opened instead";
  }
}

// The console carries conditions; a player's ordinary taps are routine and stay in the log file.
TEST_F(GameScene, OrdinaryTapsLeaveTheConsoleQuiet) {
  const std::pair<const char*, std::string> taps[] = {
      {"level start", At(kMap, "StartGameButton")}, {"play", At(kMenuPlay, "Play")},
      {"pause", "GameCanvas/Level/Back"},           {"sound off", "CanvasGlobal/MenuPause/Sound"},
      {"sound on", "CanvasGlobal/MenuPause/Sound"}, {"resume", "CanvasGlobal/MenuPause/Image/Play"},
  };
  LogCapture log;
  for (const auto& [name, path] : taps) {
    SCOPED_TRACE(name);
    if (std::string_view(name) == "pause") {
      ASSERT_TRUE(
          AdvanceUntil([&] { return Controller()->game_state() == GameState::kPlaying; }, 5));
    }
    ASSERT_TRUE(Visible(path));
    Tap(path);
    Advance(1);
    for (const LogCapture::Line& line : log.lines())
      EXPECT_LT(line.level, LogLevel::kInfo) << line.text;
    log.Clear();
  }
}

TEST_F(GameScene, TheStartButtonOpensALevelThroughTheLevelStartMenu) {
  EXPECT_EQ(TextAt(At(kMap, "MapTop/Level/Level")), "1");
  Tap(At(kMap, "StartGameButton"));
  ASSERT_TRUE(Visible(At(kMenuPlay, "Play")));
  EXPECT_EQ(TextAt(At(kMenuPlay, "Title")), "Level 1");
  const std::string target =
      "Score " + std::to_string(Controller()->level_data().stars.front()) + " points";
  EXPECT_EQ(TextAt(At(kMenuPlay, "TargetScore")), target);
  Tap(At(kMenuPlay, "Boosters/Boost2"));
  EXPECT_EQ(BoostChoices::Current().choices(), (std::array<int, 3>{0, 1, 0}));
  const int lives = ResourcesKeeper::Current().lives();
  Tap(At(kMenuPlay, "Play"));
  Frame();
  ASSERT_TRUE(Visible("GameCanvas/Level/BoardView"));
  EXPECT_EQ(ResourcesKeeper::Current().lives(), lives - 1);
  EXPECT_EQ(Controller()->level(), 1);
  // The goal banner comes first, with the level's target; play begins when it has gone.
  EXPECT_TRUE(Visible("CanvasGlobal/PrePlay"));
  EXPECT_EQ(TextAt("CanvasGlobal/PrePlay/Banner/TargetScore"), target);
  ASSERT_TRUE(AdvanceUntil([&] { return Controller()->game_state() == GameState::kPlaying; }, 5));
  // The chosen boost went onto the board and out of the stock.
  EXPECT_EQ(ResourcesKeeper::Current().Count(BoostType::kStripes), 2);
  int striped = 0;
  const board::Board& b = *Controller()->board();
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) striped += board::IsStriped(b.At({x, y}).special);
  EXPECT_EQ(striped, 1);
}

TEST_F(GameScene, AnyNodeTapOpensThePlayersLevel) {
  ResourcesKeeper::Current().counts().gameNode = 3;
  world_.scenes().Load("game");
  Frame();
  Tap(At(kMap, "LevelMap/Content/MapNode_1"));
  ASSERT_TRUE(Visible(At(kMenuPlay, "Play")));
  EXPECT_EQ(TextAt(At(kMenuPlay, "Title")), "Level 3");
}

TEST_F(GameScene, TheStartButtonOpensThePlayersLevelUpToTheLast) {
  const std::pair<int, bool> table[] = {{699, true}, {700, false}};
  for (const auto& [level, opens] : table) {
    SCOPED_TRACE(level);
    ResourcesKeeper::Current().counts().gameNode = level;
    BoostChoices::Current().AddSpend(BoostType::kBomb);
    world_.scenes().Load("game");
    Frame();
    Tap(At(kMap, "StartGameButton"));
    EXPECT_EQ(Visible(At(kMenuPlay, "Play")), opens);
    // Only an opened level starts from no spends.
    EXPECT_EQ(BoostChoices::Current().spent(BoostType::kBomb) == 0, opens);
    if (opens) {
      EXPECT_EQ(TextAt(At(kMenuPlay, "Title")), "Level 699");
    }
    BoostChoices::Current().ClearSpends();
  }
}

TEST_F(GameScene, AWinOpensTheNextLevelOnTheMap) {
  OpenLevel(world_, 1);
  Frame();
  ASSERT_TRUE(PlayOut());
  ASSERT_EQ(Controller()->game_state(), GameState::kWin);
  ASSERT_TRUE(AdvanceUntil([&] { return Visible(At(kComplete, "Buttons/Next")); }, 2));
  Tap(At(kComplete, "Buttons/Next"));
  Frame();
  EXPECT_TRUE(Visible(At(kMap, "LevelMap/Content/MapNode_2")));
  EXPECT_EQ(TextAt(At(kMap, "MapTop/Level/Level")), "2");
  EXPECT_FALSE(Visible(At(kMap, "LevelMap/Content/MapNode_2/Lock")));
}

// The level-complete menu's Account button opens the account screen over it; the back key then
// closes the topmost screen, the account's page, and a second press goes on to the next level.
TEST_F(GameScene, TheCompleteMenusAccountButtonOpensTheAccountScreen) {
  UserData::invite() = true;
  OpenLevel(world_, 1);
  Frame();
  ASSERT_TRUE(PlayOut());
  ASSERT_TRUE(AdvanceUntil([&] { return Visible(At(kComplete, "Account")); }, 2));
  Tap(At(kComplete, "Account"));
  Advance(0.5);
  EXPECT_TRUE(Visible("GameCanvas/Account/Main"));
  Back();
  Advance(0.5);
  EXPECT_FALSE(Visible("GameCanvas/Account/Main"));
  EXPECT_TRUE(Visible(At(kComplete, "Buttons/Next")));
  UserData::invite() = false;
}

TEST_F(GameScene, ALossOffersARetryOfTheSameLevel) {
  OpenLevel(world_, 105);
  Frame();
  ASSERT_TRUE(PlayOut());
  ASSERT_EQ(Controller()->game_state(), GameState::kGameOver);
  EXPECT_EQ(ResourcesKeeper::Current().current_level(), 1);
  ASSERT_TRUE(AdvanceUntil([&] { return Visible(At(kFailed, "Buttons/Again")); }, 2));
  EXPECT_EQ(TextAt(At(kFailed, "Title")), "Level failed");
  const int lives = ResourcesKeeper::Current().lives();
  Tap(At(kFailed, "Buttons/Again"));
  Frame();
  EXPECT_EQ(Controller()->level(), 105);
  EXPECT_EQ(ResourcesKeeper::Current().lives(), lives - 1);
  ASSERT_TRUE(AdvanceUntil([&] { return Controller()->game_state() == GameState::kPlaying; }, 5));
}

TEST_F(GameScene, ThePauseMenuResumesOrLeavesForTheMap) {
  OpenLevel(world_, 1);
  Frame();
  ASSERT_TRUE(AdvanceUntil([&] { return Controller()->game_state() == GameState::kPlaying; }, 5));
  Tap("GameCanvas/Level/Back");
  ASSERT_TRUE(AdvanceUntil([&] { return Controller()->game_state() == GameState::kPause; }, 2));
  Tap("CanvasGlobal/MenuPause/Image/Play");
  ASSERT_TRUE(AdvanceUntil([&] { return Controller()->game_state() == GameState::kPlaying; }, 2));
  Back();
  ASSERT_TRUE(AdvanceUntil([&] { return Controller()->game_state() == GameState::kPause; }, 2));
  Tap("CanvasGlobal/MenuPause/Image/Map");
  Frame();
  EXPECT_TRUE(Visible(At(kMap, "LevelMap")));
  EXPECT_EQ(Controller()->game_state(), GameState::kMap);
}

TEST_F(GameScene, TheStartButtonsHandBlinksAfterFourSeconds) {
  const std::string hand = At(kMap, "StartGameButton/Hand");
  // (time since the map opened, shown)
  const std::pair<double, bool> table[] = {{3.9, false}, {4.1, true},  {4.7, true},
                                           {4.9, false}, {7.7, false}, {7.9, true}};
  double now = 0;
  for (const auto& [at, shown] : table) {
    SCOPED_TRACE(at);
    Advance(at - now);
    now = at;
    EXPECT_EQ(Visible(hand), shown);
  }
}

TEST_F(GameScene, TheBackKeyClosesTheLevelStartMenu) {
  Tap(At(kMap, "StartGameButton"));
  ASSERT_TRUE(Visible(At(kMenuPlay, "Play")));
  Back();
  EXPECT_FALSE(Visible("CanvasGlobal/MenuPlay"));
}

// Each number of the map's top bar shows its one owner's value in the call that sets it: no
// frame runs between the change and the check, so no label can be polling.
TEST_F(GameScene, EveryNumberOfTheTopBarShowsItsValueWhenItIsSet) {
  ResourcesKeeper& keeper = ResourcesKeeper::Current();
  ResourceCounts& counts = keeper.counts();
  counts.heartContainer = 5;
  struct Case {
    const char* label;
    std::function<void()> set;
    const char* shows;
  };
  const Case cases[] = {
      {"MapTop/Lives/Lifes", [&] { counts.heartNum = 2; }, "2"},
      {"MapTop/Gems/GemsNum", [&] { counts.coin = 1250; }, "1250"},
      {"MapTop/Gold/Golds", [&] { keeper.AddBoost(BoostType::kGoldBar, 36); }, "36"},
      {"MapTop/Level/Level", [&] { counts.gameNode = 12; }, "12"},
      {"MapTop/Lives/Time", [&] { keeper.lives_countdown().set_remaining_seconds(65); }, "1:5"},
  };
  for (const Case& c : cases) {
    c.set();
    EXPECT_EQ(TextAt(At(kMap, c.label)), c.shows) << c.label;
  }
}

// The idle map with the lives countdown running: the loop may sleep until the countdown's next
// second (the pulsing level node loops for ever and is left to the frame pacer), and the second
// then comes on time.
TEST_F(GameScene, TheLivesCountdownWakesTheIdleMapOnlyWhenItsNumberTurns) {
  ResourcesKeeper& keeper = ResourcesKeeper::Current();
  keeper.counts().heartNum = 4;
  keeper.lives_countdown().set_remaining_seconds(65);
  Advance(5);  // past the start button's first hints
  const std::string time = At(kMap, "MapTop/Lives/Time");
  EXPECT_EQ(TextAt(time), "1:0");
  const double due = world_.SecondsUntilDue();
  EXPECT_GT(due, 0.25) << "something asks for every frame";
  EXPECT_LE(due, 0.5 + 1e-3) << "the countdown's next turn";
  Advance(0.52);
  EXPECT_EQ(TextAt(time), "59s");
}

}  // namespace
}  // namespace tb
