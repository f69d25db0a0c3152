/*
 * Plays tutorial steps through the real level controller, board view and guide, without drawing.
 * Starting a level puts it in the tutorial state if its step has not been seen, and the guide then
 * shows the step's text while the board accepts one move only. Playing that move hides the guide,
 * returns the game to normal play and stores the step in the world's settings, which later starts
 * read.
 */
#include "kit/view/tutorial_guide.h"

#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/settings.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "kit/level/level_controller.h"
#include "kit/level/tutorial.h"
#include "kit/view/board_view.h"
#include "tests/harness/game_fixture.h"

namespace tb::testing {
namespace {

class TutorialGuideTest : public GameTest {
 protected:
  void SetUp() override {
    Node* canvas = world_.CreateNode("Canvas");
    canvas->set_size({1080, 1920});
    canvas->AddComponent<Canvas>();
    // The controller comes first because the view is built on it, and the guide on both.
    c_ = world_.CreateNode("LevelController")->AddComponent<LevelController>();
    view_ = BoardView::Build(canvas, *c_, {0, -30});
    guide_ = TutorialGuide::Build(canvas, *c_, *view_);
  }
  void Start(int level) {
    // The ASSERT leaves only this helper, not the calling test, so a test checks the guide or the
    // state itself afterwards.
    ASSERT_EQ(c_->SelectLevel(level), LevelLoader::Status::kLoaded);
    c_->StartGame();
    Frame();
  }
  // A legal move of the board other than the tutorial's.
  board::Move OtherMove() const {
    const board::Board& b = *c_->board();
    const board::Move step = *c_->tutorial_move();
    // Pairing each cell with its right and lower neighbour tries every adjacent pair once. In the
    // last column or row the neighbour is off the board, and IsLegal has to turn that down. The
    // step is compared both ways round, since swapping a with b is the same move as b with a.
    for (int y = 0; y < b.height(); ++y)
      for (int x = 0; x < b.width(); ++x)
        for (const board::Point to : {board::Point{x + 1, y}, board::Point{x, y + 1}}) {
          const board::Move m{{x, y}, to};
          if (b.IsLegal(m) && !(m == step) && !(m == board::Move{step.b, step.a})) return m;
        }
    // The failure is recorded and the step is returned only because a value is needed.
    ADD_FAILURE() << "the board has one move only";
    return step;
  }

  LevelController* c_ = nullptr;
  BoardView* view_ = nullptr;
  TutorialGuide* guide_ = nullptr;
};

TEST_F(TutorialGuideTest, TheBoardTakesOnlyTheShownMoveWhileTheStateReadsTutorial) {
  Start(1);
  ASSERT_TRUE(guide_->shown());
  EXPECT_EQ(c_->game_state(), GameState::kTutorial);
  EXPECT_TRUE(guide_->node().active_in_hierarchy());
  EXPECT_EQ(guide_->node().Get("Panel/Text").Require<Text>().text(), TutorialForLevel(1)->english);
  // The step and the count of moves are copied before play, as the controller's own values change
  // once the move is taken.
  const board::Move step = *c_->tutorial_move();
  const int moves = c_->moves_left();
  EXPECT_TRUE(view_->ready()) << "the board takes the step's move";
  view_->PlayMove(OtherMove());
  EXPECT_EQ(c_->game_state(), GameState::kTutorial);
  EXPECT_EQ(c_->moves_left(), moves) << "another move is not taken";
  EXPECT_FALSE(c_->ActivateBoost(BoostType::kExtraMoves)) << "nor a boost";
  // Either way round, by the player's own gesture.
  ASSERT_TRUE(view_->PlayMove({step.b, step.a}));
  EXPECT_EQ(c_->game_state(), GameState::kPlaying);
  EXPECT_EQ(c_->moves_left(), moves - 1);
  EXPECT_FALSE(guide_->shown());
  EXPECT_FALSE(guide_->node().active_self());
  EXPECT_EQ(world_.settings().GetInt("Tutorial.FirstSwap"), 1) << "stored as seen";
}

TEST_F(TutorialGuideTest, AStepIsShownOncePerPlayer) {
  // The flag is set before the start, as if the player had already finished the step.
  world_.settings().SetInt("Tutorial.FirstSwap", 1);
  Start(1);
  EXPECT_FALSE(guide_->shown());
  EXPECT_EQ(c_->game_state(), GameState::kPlaying);
  EXPECT_FALSE(c_->tutorial_move().has_value());
  // A level without a step plays at once too.
  Start(6);
  EXPECT_EQ(c_->game_state(), GameState::kPlaying);
}

TEST_F(TutorialGuideTest, ASpecialsStepPutsTheSpecialOnTheBoard) {
  Start(2);
  ASSERT_TRUE(guide_->shown());
  const board::Move step = *c_->tutorial_move();
  const board::Board& b = *c_->board();
  // Counting over the whole board shows that the step places exactly one striped piece, and each
  // one found is also looked up in the view.
  int striped = 0;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x)
      if (board::IsStriped(b.At({x, y}).special)) {
        ++striped;
        EXPECT_NE(view_->PieceNode({x, y})->Require<Image>().sprite().find("_striped"),
                  std::string::npos)
            << "the view shows the board as the step changed it";
      }
  EXPECT_EQ(striped, 1);
  bool fired = false;
  c_->board_changed.AddUnboundListener([&](const board::MoveResult& result) {
    // The check for empty steps comes first because front() on an empty list is undefined. Only
    // the first step counts, so a piece set off later in a cascade does not pass.
    fired = !result.steps.empty() && !result.steps.front().fired.empty();
  });
  ASSERT_TRUE(view_->PlayMove(step));
  EXPECT_TRUE(fired) << "the step's move fires the striped piece";
}

}  // namespace
}  // namespace tb::testing
