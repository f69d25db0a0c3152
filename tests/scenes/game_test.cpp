#include "scenes/game.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "kit/boosts/boost_choices.h"
#include "kit/level/level_controller.h"
#include "kit/resources/resources_keeper.h"
#include "kit/view/board_view.h"
#include "scenes/demo.h"
#include "tests/harness/game_fixture.h"

namespace tb {
namespace {

class GameScene : public testing::GameTest {
 protected:
  void SetUp() override {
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
  EXPECT_TRUE(Visible("GameCanvas/LevelMap/Content/MapNode_1"));
}

TEST_F(GameScene, TheMapOpensALevelThroughItsStartPanel) {
  EXPECT_EQ(TextAt("GameCanvas/MapTop/Level"), "1");
  Tap("GameCanvas/LevelMap/Content/MapNode_1");
  ASSERT_TRUE(Visible("LevelStart/Box/Play"));
  EXPECT_EQ(TextAt("LevelStart/Box/Title"), "Level 1");
  Tap("LevelStart/Box/Boosts/Boost_Stripes");
  Tap("LevelStart/Box/Play");
  Frame();
  ASSERT_TRUE(Visible("GameCanvas/Level/BoardView"));
  EXPECT_EQ(Controller()->level(), 1);
  EXPECT_EQ(Controller()->game_state(), GameState::kPlaying);
  // The chosen boost went onto the board and out of the stock; the choice is used up.
  EXPECT_EQ(ResourcesKeeper::Current().Count(BoostType::kStripes), 2);
  EXPECT_FALSE(BoostChoices::Current().chosen(BoostType::kStripes));
  int striped = 0;
  const board::Board& b = *Controller()->board();
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) striped += board::IsStriped(b.At({x, y}).special);
  EXPECT_EQ(striped, 1);
}

TEST_F(GameScene, ThePlayButtonOpensThePlayersLevelUpToTheLast) {
  const std::pair<int, bool> table[] = {{699, true}, {700, false}};
  for (const auto& [level, opens] : table) {
    SCOPED_TRACE(level);
    ResourcesKeeper::Current().counts().gameNode = level;
    world_.scenes().Load("game");
    Frame();
    Tap("GameCanvas/Play");
    EXPECT_EQ(Visible("LevelStart/Box/Play"), opens);
    if (opens) EXPECT_EQ(TextAt("LevelStart/Box/Title"), "Level 699");
  }
}

TEST_F(GameScene, AWinOpensTheNextLevelOnTheMap) {
  OpenLevel(world_, 1);
  Frame();
  ASSERT_TRUE(PlayOut());
  ASSERT_EQ(Controller()->game_state(), GameState::kWin);
  EXPECT_EQ(ResourcesKeeper::Current().current_level(), 2);
  ASSERT_TRUE(AdvanceUntil([&] { return Visible("LevelEnd/Box/Next"); }, 2));
  EXPECT_EQ(TextAt("LevelEnd/Box/Title"), "Level complete!");
  Tap("LevelEnd/Box/Next");
  Frame();
  EXPECT_TRUE(Visible("GameCanvas/LevelMap/Content/MapNode_2"));
  EXPECT_EQ(TextAt("GameCanvas/MapTop/Level"), "2");
  EXPECT_FALSE(Visible("GameCanvas/LevelMap/Content/MapNode_2/Lock"));
}

TEST_F(GameScene, ALossOffersARetryOfTheSameLevel) {
  OpenLevel(world_, 150);
  Frame();
  ASSERT_TRUE(PlayOut());
  ASSERT_EQ(Controller()->game_state(), GameState::kGameOver);
  EXPECT_EQ(ResourcesKeeper::Current().current_level(), 1);
  ASSERT_TRUE(AdvanceUntil([&] { return Visible("LevelEnd/Box/Retry"); }, 2));
  EXPECT_EQ(TextAt("LevelEnd/Box/Title"), "Level failed");
  EXPECT_FALSE(Visible("LevelEnd/Box/Next"));
  Tap("LevelEnd/Box/Retry");
  Frame();
  EXPECT_EQ(Controller()->level(), 150);
  EXPECT_EQ(Controller()->game_state(), GameState::kPlaying);
}

TEST_F(GameScene, TheBackButtonLeavesALevelForTheMap) {
  OpenLevel(world_, 1);
  Frame();
  Tap("GameCanvas/Level/Back");
  Frame();
  EXPECT_TRUE(Visible("GameCanvas/LevelMap"));
  EXPECT_EQ(Controller()->game_state(), GameState::kMap);
}

}  // namespace
}  // namespace tb
