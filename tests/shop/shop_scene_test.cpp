// The shop in the real scene "game" over the HTTP fake: opened by each of its ways on the map
// (its button, the too-few-coins panel, the daily task of the shop kind) and over a running
// level, where closing it gives the level back.
#include <gtest/gtest.h>

#include <string>

#include "data/user_data.h"
#include "engine/node.h"
#include "kit/level/level_controller.h"
#include "kit/level/tutorial.h"
#include "kit/menus/menu_references.h"
#include "level/no_gold_panel.h"
#include "scenes/game.h"
#include "tests/net/hub_fixture.h"

namespace tb::testing {
namespace {

constexpr char kMapShop[] = "LevelsMap/CanvasMap/ShopPanel";
constexpr char kLevelShop[] = "CanvasGlobal/ShopPanel";
constexpr char kNoGoldButton[] = "CanvasGlobal/NoGoldPanel/Image/Button";
constexpr char kDailyRows[] =
    "LevelsMap/CanvasMap/RewardScreens/DailyQuest/Box/List/Viewport/Content";
constexpr char kVideoView[] = "/gameReward/gameVideoView";
constexpr char kVideoViewData[] =
    R"({"shopVideoInfo":[)"
    R"({"videoNum":5,"videoCount":0,"reward":50,"type":2,"rewardType":1,"rewardName":"50 coins"}],)"
    R"("shopGoodsInfo":{"goodsId":7,"goodsName":"300 coins","goodsPrice":20,"priceType":3,)"
    R"("reward":300,"rewardType":1,"type":5}})";

class ShopInScene : public HubTest {
 protected:
  ShopInScene() {
    // The level flow as a player who has seen the tutorials (kit/level/tutorial.h).
    MarkAllTutorialsSeen(world_.settings());
    UserData::invite() = true;
    RegisterGameScene(world_);
    world_.scenes().Load("game");
    Frame();
  }
  void OpenLevel(int level) {
    tb::OpenLevel(world_, level);
    Frame();
    ASSERT_TRUE(AdvanceUntil(
        [] { return LevelController::Instance()->game_state() == GameState::kPlaying; }, 5));
  }
  enum class Way { kShopButton, kNoGoldPanel, kDailyTask };
  // Takes one way to the shop, then the server sends its catalogue of videos.
  void Open(Way way) {
    switch (way) {
      case Way::kShopButton:
        Tap("LevelsMap/CanvasMap/ShopButton");
        break;
      case Way::kNoGoldPanel:
        NoGoldPanel::Instance()->Show();
        Frame();
        Tap(kNoGoldButton);
        break;
      case Way::kDailyTask: {
        Tap("LevelsMap/CanvasMap/DailyTaskButton");
        Reply("/dailyTask/taskView", 1, "ok",
              R"({"dailyTaskList":[{"taskId":4,"taskTitle":"Visit the shop","jumpType":3,)"
              R"("rewardIcon":"","rewardNum":10,"finished":0,"received":0}]})");
        Frame();
        Node& rows = world_.Get(std::string(kDailyRows));
        ASSERT_EQ(rows.child_count(), 1u);
        Tap(rows.child(0)->Path() + "/GoButton");
        break;
      }
    }
    Reply(kVideoView, 1, "ok", kVideoViewData);
    Frame();
  }
};

TEST_F(ShopInScene, EachWayOnTheMapOpensTheMapsShop) {
  for (const Way way : {Way::kShopButton, Way::kNoGoldPanel, Way::kDailyTask}) {
    SCOPED_TRACE(static_cast<int>(way));
    Open(way);
    ASSERT_TRUE(Visible(kMapShop));
    EXPECT_TRUE(Visible(std::string(kMapShop) + "/Panel/List/Viewport/Content/StoreItems0"));
    // Over every other screen of the map: its close button takes the tap.
    Tap(std::string(kMapShop) + "/Panel/Close");
    Advance(0.7);
    EXPECT_FALSE(Visible(kMapShop));
    EXPECT_FALSE(Visible("LevelsMap/CanvasMap/RewardScreens/DailyQuest")) << "it made way";
    EXPECT_EQ(UserData::ShowShop(), -1);
  }
}

TEST_F(ShopInScene, OverALevelTheShopOpensAboveTheMenusAndClosingGivesTheLevelBack) {
  OpenLevel(1);
  Open(Way::kNoGoldPanel);
  ASSERT_TRUE(Visible(kLevelShop));
  EXPECT_EQ(UserData::ShowShop(), 1);
  // The row's button takes a tap: nothing of the level's menus lies over the shop.
  Tap(std::string(kLevelShop) + "/Panel/List/Viewport/Content/ShopItem/Button");
  Reply("/gameReward/gameVideoReward", 1, "ok");
  Tap(std::string(kLevelShop) + "/Panel/Close");
  Frame();
  EXPECT_FALSE(Visible(kLevelShop));
  EXPECT_EQ(UserData::ShowShop(), -1);
  EXPECT_EQ(LevelController::Instance()->game_state(), GameState::kPlaying);
  EXPECT_TRUE(Visible("GameCanvas/Level"));
  EXPECT_FALSE(MenuReferences::Instance()->AnyMenuShown());
  EXPECT_FALSE(Visible("CanvasGlobal/DarkBackground"));
}

}  // namespace
}  // namespace tb::testing
