/*
 * Runs a real level controller with a board view on a canvas and compares what the view draws with
 * what the board holds. Moves enter either through PlayMove or as queued pointer events; the
 * controller changes its board at once, and the view then plays the change over several frames
 * until ready() is true again. Most checks therefore wait in Settle before they compare pieces,
 * layers and positions. corrections() staying at 0 shows that the playback itself arrived at the
 * board's state, without the view having to put anything right afterwards.
 */
#include "kit/view/board_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "kit/level/level_controller.h"
#include "kit/resources/resources_keeper.h"
#include "tests/harness/game_fixture.h"

namespace tb::testing {
namespace {

using board::Move;
using board::Point;

// A score threshold far above what these tests reach, so a level does not end in a win while moves
// are being checked. The thresholds built from it, up to 100000002, still fit a 32-bit int.
constexpr int kUnreachable = 100000000;

// The fixed seed deals the same board on each run. The four holes are the corners of an 8 by 8
// board, the limit of 40 moves is what the illegal swap test compares with, and the bomb timer of
// 30 is longer than the 25 moves played with bombs.
LevelData Level(int bombs = 0, int goal = kUnreachable) {
  LevelData data;
  data.level = 7;
  data.seed = 90173;
  data.limitType = 0;
  data.limit = 40;
  data.stars = {goal, goal + 1, goal + 2};
  data.holes = {{0, 0}, {7, 0}, {0, 7}, {7, 7}};
  data.bombs = bombs;
  data.bombTimer = 30;
  return data;
}

class BoardViewTest : public GameTest {
 protected:
  void SetUp() override {
    canvas_ = world_.CreateNode("Canvas");
    canvas_->set_size({1080, 1920});
    canvas_->AddComponent<Canvas>();
    c_ = world_.CreateNode("LevelController")->AddComponent<LevelController>();
  }
  // The level is selected and started before the view is built, because the view is built from the
  // controller's running game. It returns void because ASSERT_TRUE can only be used in a function
  // that does.
  void Start(const LevelData& data) {
    ASSERT_TRUE(c_->SelectLevelData(data));
    c_->StartGame();
    view_ = BoardView::Build(canvas_, *c_, {0, -30});
    Frame();
  }
  // Only queues the event; nothing reacts to it until a frame runs, so callers can line up a whole
  // gesture and then call Frame once.
  void Pointer(InputEvent::Type type, Vec2 at) {
    world_.QueueInput({.type = type, .position = at});
  }
  void TapCell(Point cell) {
    Pointer(InputEvent::Type::kPointerDown, view_->CellCentre(cell));
    Pointer(InputEvent::Type::kPointerUp, view_->CellCentre(cell));
    Frame();
  }
  // Sends a press, four moves at a quarter, a half, three quarters and the whole of the way, then
  // the release at the end point, all handled in one frame.
  void Drag(Point from, Vec2 by) {
    const Vec2 start = view_->CellCentre(from);
    Pointer(InputEvent::Type::kPointerDown, start);
    for (int i = 1; i <= 4; ++i) Pointer(InputEvent::Type::kPointerMove, start + by * (i / 4.f));
    Pointer(InputEvent::Type::kPointerUp, start + by);
    Frame();
  }
  // Gives false if the view is still not ready when the limit of 20 runs out, so callers assert on
  // it rather than hang.
  bool Settle() {
    return AdvanceUntil([&] { return view_->ready(); }, 20);
  }
  // Every playable cell shows its piece: the right picture at the cell's place.
  void ExpectShowsTheBoard() {
    const board::Board& b = *c_->board();
    for (int y = 0; y < b.height(); ++y)
      for (int x = 0; x < b.width(); ++x) {
        const board::Piece& piece = b.At({x, y});
        Node* node = view_->PieceNode({x, y});
        // An empty cell must have no node at all; a leftover one would be a piece still drawn
        // after it was cleared.
        if (piece.empty()) {
          EXPECT_EQ(node, nullptr) << x << "," << y;
          continue;
        }
        ASSERT_NE(node, nullptr) << x << "," << y;
        EXPECT_EQ(node->Require<Image>().sprite(), BoardView::SpriteOf(piece)) << x << "," << y;
        const Vec3 world = node->world_position();
        const Vec2 centre = view_->CellCentre({x, y});
        // Positions are compared in world space with a tolerance of 1, since a piece that has just
        // finished moving may differ by a rounding error.
        EXPECT_NEAR(world.x, centre.x, 1) << x << "," << y;
        EXPECT_NEAR(world.y, centre.y, 1) << x << "," << y;
      }
  }

  Node* canvas_ = nullptr;
  LevelController* c_ = nullptr;
  BoardView* view_ = nullptr;
};

TEST_F(BoardViewTest, ShowsFollowTheBoardMoveAfterMoveWithoutCorrections) {
  Start(Level(/*bombs=*/2));
  ExpectShowsTheBoard();
  // Each hint is taken from the board as the previous move left it, so an error in one show would
  // carry into the next and be caught there. 25 moves stay within the limit of 40.
  for (int i = 0; i < 25; ++i) {
    const auto hint = c_->Hint();
    ASSERT_TRUE(hint.has_value());
    ASSERT_TRUE(view_->PlayMove(*hint));
    EXPECT_TRUE(view_->busy());
    ASSERT_TRUE(Settle()) << "move " << i;
    ASSERT_EQ(view_->corrections(), 0) << "move " << i << " was shown wrongly";
    ExpectShowsTheBoard();
  }
}

// Every blocker and an item on one board: the layers under and over the pieces are drawn as the
// board has them after every show, which followed the board (hits, items leaving, weed taking a
// cell) without corrections.
TEST_F(BoardViewTest, BlockersAndItemsAreShownAsTheBoardHasThemMoveAfterMove) {
  LevelData data = Level();
  data.goals = {{.kind = "items", .count = 3}, {.kind = "jelly"}};
  data.blockers = {
      {.kind = "jelly", .layers = 2, .cells = {{1, 5}, {2, 5}, {3, 6}, {4, 6}}},
      {.kind = "ice", .layers = 2, .cells = {{2, 3}, {5, 3}}},
      {.kind = "ice", .layers = 1, .cells = {{3, 4}, {4, 4}}},
      {.kind = "crate", .cells = {{1, 6}, {6, 6}}},
      {.kind = "lock", .cells = {{2, 6}, {5, 6}}},
      {.kind = "weed", .cells = {{3, 7}, {4, 7}}},
  };
  Start(data);
  // Works out the expected pictures from the cell's state alone, then compares them with what the
  // view reports and with the nodes it actually draws.
  auto expect_layers = [&](int move) {
    const board::Board& b = *c_->board();
    for (int y = 0; y < b.height(); ++y)
      for (int x = 0; x < b.width(); ++x) {
        // Holes have no layers to compare.
        if (!b.IsPlayable({x, y})) continue;
        const board::CellState& state = b.StateAt({x, y});
        const std::string under = state.jelly ? "jelly_" + std::to_string(state.jelly) : "";
        // Later assignments win: a crate or weed replaces ice, and ice replaces a lock. A cell
        // that is locked and has two layers of ice is expected to show ice_2.
        std::string over = state.locked ? "lock" : "";
        if (state.ice) over = "ice_" + std::to_string(state.ice);
        if (state.blocker == board::Blocker::kCrate) over = "crate";
        if (state.blocker == board::Blocker::kWeed) over = "weed";
        EXPECT_EQ(view_->UnderSprite({x, y}), under) << "move " << move << " at " << x << "," << y;
        EXPECT_EQ(view_->OverSprite({x, y}), over) << "move " << move << " at " << x << "," << y;
        const std::string name = std::to_string(x) + "_" + std::to_string(y);
        // Looked up even when nothing lies over the piece, so the node must exist for each
        // playable cell and merely be inactive. For cell (1, 6) the path is Frame/Over/1_6.
        Node& over_node = view_->node().Get("Frame/Over/" + name);
        EXPECT_EQ(over_node.active_self(), !over.empty()) << name;
        if (!over.empty()) {
          EXPECT_EQ(over_node.Require<Image>().sprite(), over) << name;
        }
      }
  };
  // Checks the starting layers before any move, so a wrong first picture is not blamed on a show.
  expect_layers(0);
  int hits = 0;
  // Counts the hits reported by the board so the end of the test can prove that layers were really
  // struck; a run without hits would pass the loop while testing little.
  c_->board_changed.AddUnboundListener([&hits](const board::MoveResult& result) {
    for (const board::Step& step : result.steps) hits += static_cast<int>(step.hits.size());
  });
  // The goals can be met before 30 moves, and then there is no further move to play.
  for (int i = 0; i < 30 && c_->game_state() == GameState::kPlaying; ++i) {
    const auto hint = c_->Hint();
    ASSERT_TRUE(hint.has_value());
    ASSERT_TRUE(view_->PlayMove(*hint));
    // The last move may take the game out of play, where the view need not become ready again, so
    // leaving kPlaying is accepted as well.
    ASSERT_TRUE(Settle() || c_->game_state() != GameState::kPlaying) << "move " << i;
    ASSERT_EQ(view_->corrections(), 0) << "move " << i << " was shown wrongly";
    ExpectShowsTheBoard();
    expect_layers(i + 1);
  }
  EXPECT_GT(hits, 0) << "the moves took layers off";
}

TEST_F(BoardViewTest, TheWinsBonusStepsAndABoostsBlastAreShownAsTheBoardHasThem) {
  struct Case {
    const char* name;
    bool explode;
  };
  for (const Case& test : {Case{"pre-win bonus", false}, Case{"explode area", true}}) {
    SCOPED_TRACE(test.name);
    // With a first threshold of 1 the first scoring move wins and starts the bonus steps; the
    // blast case needs the unreachable one so that its score does not end the level.
    Start(Level(0, test.explode ? kUnreachable : 1));
    if (test.explode) {
      // Activating takes the boost from the stock, so one has to be there first. Activation only
      // arms it; the tap on the cell below sets it off.
      ResourcesKeeper::Current().AddBoost(BoostType::kExplodeArea, 1);
      ASSERT_TRUE(c_->ActivateBoost(BoostType::kExplodeArea));
      TapCell({3, 4});
      EXPECT_EQ(c_->armed_boost(), BoostType::kNone);
      EXPECT_TRUE(view_->busy());
      ASSERT_TRUE(Settle());
    } else {
      ASSERT_TRUE(view_->PlayMove(*c_->Hint()));
      ASSERT_TRUE(AdvanceUntil([&] { return c_->game_state() == GameState::kWin; }, 60));
      // The win state can come before the last bonus step has been shown to its end, so the view
      // gets another second.
      Advance(1);
    }
    EXPECT_EQ(view_->corrections(), 0);
    ExpectShowsTheBoard();
    // The next pass builds its own view under the same canvas, so this one has to be gone first.
    canvas_->Get("BoardView").Destroy();
    Frame();
  }
}

TEST_F(BoardViewTest, TheControllerSettlesWhenTheShowEnds) {
  Start(Level());
  const auto hint = c_->Hint();
  ASSERT_TRUE(view_->PlayMove(*hint));
  EXPECT_TRUE(c_->settling());
  // The controller's settling time and the view's playback are timed separately; if they drifted
  // apart, input would open while pieces still move or stay shut after they stop.
  EXPECT_TRUE(AdvanceUntil([&] { return !c_->settling(); }, 20));
  // The same frame, or the one after: the two clocks are one.
  Frame();
  EXPECT_FALSE(view_->busy());
}

TEST_F(BoardViewTest, GesturesSwapOnlyNeighbours) {
  enum class Gesture { kTapTap, kDrag, kShortDrag, kTapTwice, kTapFar };
  struct Case {
    const char* name;
    Gesture gesture;
    bool swaps;
  };
  const Case cases[] = {
      {"tap then tap the neighbour", Gesture::kTapTap, true},
      {"drag towards the neighbour", Gesture::kDrag, true},
      {"a short drag is a tap", Gesture::kShortDrag, false},
      {"tap twice on one piece", Gesture::kTapTwice, false},
      {"tap then a piece two cells away", Gesture::kTapFar, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The seed is fixed, so each gesture meets the same board and the same hint.
    Start(Level());
    const auto hint = c_->Hint();
    ASSERT_TRUE(hint.has_value());
    const int moves = c_->moves_left();
    const Move m = *hint;
    // Canvas y goes up, rows go down.
    const Vec2 towards{static_cast<float>(m.b.x - m.a.x), static_cast<float>(m.a.y - m.b.y)};
    switch (test.gesture) {
      case Gesture::kTapTap:
        TapCell(m.a);
        TapCell(m.b);
        break;
      case Gesture::kDrag:
        // The two drags fix the swap distance to somewhere between 0.2 and 0.6 of a cell.
        Drag(m.a, towards * (BoardView::kCell * 0.6f));
        break;
      case Gesture::kShortDrag:
        Drag(m.a, towards * (BoardView::kCell * 0.2f));
        break;
      case Gesture::kTapTwice:
        TapCell(m.a);
        TapCell(m.a);
        break;
      case Gesture::kTapFar:
        TapCell(m.a);
        // Doubles the step, so a hint from (3, 3) to (4, 3) taps (5, 3), in line with the first
        // piece but not next to it.
        TapCell({m.a.x + 2 * (m.b.x - m.a.x), m.a.y + 2 * (m.b.y - m.a.y)});
        break;
    }
    // Read before settling: the move is paid for when the swap starts, not when its show ends.
    EXPECT_EQ(c_->moves_left(), test.swaps ? moves - 1 : moves);
    ASSERT_TRUE(Settle());
    canvas_->Get("BoardView").Destroy();
    Frame();
  }
}

TEST_F(BoardViewTest, AnIllegalSwapGoesBackAndCostsNothing) {
  Start(Level());
  const board::Board& b = *c_->board();
  std::optional<Move> bad;
  // Stays in columns 1 to 6 and rows 1 to 6, which keeps clear of the holes in the corners. Both
  // loops stop at the first swap the board calls illegal.
  for (int y = 1; y < 7 && !bad; ++y)
    for (int x = 1; x < 6 && !bad; ++x)
      if (!b.IsLegal({{x, y}, {x + 1, y}})) bad = Move{{x, y}, {x + 1, y}};
  ASSERT_TRUE(bad.has_value());
  Node* a = view_->PieceNode(bad->a);
  Node* other = view_->PieceNode(bad->b);
  // True although the swap is illegal: the return value says that a show was started, and the
  // pieces go across and back.
  ASSERT_TRUE(view_->PlayMove(*bad));
  Advance(BoardView::kSwapSeconds);
  // Halfway: the pieces stand in each other's cells.
  EXPECT_NEAR(a->world_position().x, view_->CellCentre(bad->b).x, 2);
  ASSERT_TRUE(Settle());
  // The same nodes must be back in their own cells, not new ones that happen to look alike.
  EXPECT_EQ(view_->PieceNode(bad->a), a);
  EXPECT_EQ(view_->PieceNode(bad->b), other);
  EXPECT_NEAR(a->world_position().x, view_->CellCentre(bad->a).x, 1);
  EXPECT_EQ(c_->moves_left(), 40);
  EXPECT_EQ(view_->corrections(), 0);
}

TEST_F(BoardViewTest, InputWaitsWhileTheBoardSettles) {
  Start(Level());
  ASSERT_TRUE(view_->PlayMove(*c_->Hint()));
  // Read after the first move has been paid for, so any further drop would come from the input
  // sent during the show.
  const int moves = c_->moves_left();
  Frame();
  // The board already holds the result of the move, so a hint exists while the view is still
  // catching up.
  const auto next = c_->Hint();
  ASSERT_TRUE(next.has_value());
  TapCell(next->a);
  TapCell(next->b);
  EXPECT_FALSE(view_->PlayMove(*next));
  EXPECT_EQ(c_->moves_left(), moves);
  // The taps must be dropped, not kept: a remembered selection would turn the first tap after the
  // show into a swap.
  EXPECT_FALSE(view_->selected().has_value());
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(view_->PlayMove(*c_->Hint()));
}

TEST_F(BoardViewTest, TheHintPulsesAfterIdleSecondsAndStopsAtATouch) {
  Start(Level());
  // Stops 0.1 seconds short of the idle time; the next 0.2 carry it 0.1 past.
  Advance(BoardView::kHintAfterSeconds - 0.1);
  EXPECT_FALSE(view_->hint_shown());
  Advance(0.2);
  ASSERT_TRUE(view_->hint_shown());
  const auto hint = c_->Hint();
  Node* piece = view_->PieceNode(hint->a);
  Advance(0.2);
  EXPECT_GT(piece->local_scale().x, 1.01f);
  TapCell({3, 3});
  EXPECT_FALSE(view_->hint_shown());
}

TEST_F(BoardViewTest, APanelOverTheBoardTakesItsTaps) {
  Start(Level());
  Node* panel = world_.CreateNode("Panel");
  panel->set_size({1080, 1920});
  // The panel is drawn on the menus' layer and its full-size image is what catches the tap, so the
  // board below must not see it.
  panel->AddComponent<Canvas>()->set_layer(DrawLayer::kLevelMenus);
  panel->AddComponent<Image>();
  TapCell({3, 3});
  EXPECT_FALSE(view_->selected().has_value());
  panel->SetActive(false);
  // The same tap now reaches the board. It selects because the blocked one left nothing selected;
  // a second tap on one piece would not prove this.
  TapCell({3, 3});
  EXPECT_TRUE(view_->selected().has_value());
}

TEST_F(BoardViewTest, AReshuffleShowsItsBannerWhileThePiecesMove) {
  Start(Level());
  // The board's pieces moved around in place: what a reshuffle looks like to the view.
  board::MoveResult stuck;
  // Each entry leaves its piece where it is, with its real id, so the true board still agrees with
  // the view and corrections can stay 0 although the controller made no reshuffle.
  stuck.legal = true;
  stuck.move = {{3, 3}, {3, 3}};
  for (int x = 1; x < 7; ++x)
    stuck.reshuffle.push_back({{x, 2}, {x, 2}, c_->board()->At({x, 2}).id});
  c_->board_changed.Invoke(stuck);
  Frame();
  EXPECT_TRUE(Visible("Canvas/BoardView/NoMoreMatches"));
  EXPECT_FALSE(view_->ready());
  // The view states how long a result takes to play; the extra 0.05 covers the frame in which it
  // finishes.
  Advance(BoardView::PlaybackSeconds(stuck) + 0.05);
  EXPECT_FALSE(Visible("Canvas/BoardView/NoMoreMatches"));
  EXPECT_TRUE(view_->ready());
  EXPECT_EQ(view_->corrections(), 0);
}

TEST_F(BoardViewTest, PiecesDifferByShapePictureNotOnlyByTint) {
  // Every colour and special has a picture of its own.
  std::vector<std::string> seen;
  for (int colour = 0; colour < board::kMaxColours; ++colour)
    for (const board::Special special :
         {board::Special::kNone, board::Special::kStripedRow, board::Special::kStripedColumn,
          board::Special::kWrapped}) {
      const std::string sprite =
          BoardView::SpriteOf({.id = 1, .colour = static_cast<int8_t>(colour), .special = special});
      // Each name is looked up among those seen before it is added, so a picture shared by two
      // colours or two specials fails here.
      EXPECT_EQ(std::count(seen.begin(), seen.end(), sprite), 0) << sprite;
      seen.push_back(sprite);
    }
  // A multicolour piece and an item have one fixed picture each, so they stay outside the loop
  // over colours.
  EXPECT_EQ(BoardView::SpriteOf({.id = 1, .special = board::Special::kMulticolor}),
            "piece_multicolor");
  EXPECT_EQ(BoardView::SpriteOf({.id = 1, .is_item = true}), "piece_item");
}

}  // namespace
}  // namespace tb::testing
