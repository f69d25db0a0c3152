/*
 * Keeps the list of tutorial steps and finds a move on the board to demonstrate each one. The
 * lookups by level and topic and the marking as seen all walk the same list. TutorialMove()
 * searches on copies of the board. For the topics about special pieces it converts a piece and
 * hands the changed board back together with the move; for the others it leaves the board alone
 * and falls back on the board's hint.
 */
#include "kit/level/tutorial.h"

#include <algorithm>

#include "engine/settings.h"

namespace tb {
namespace {

// The first legal move, top row first, whose first wave shows what `shows` looks for.
template <class Shows>
std::optional<board::Move> FirstMoveThat(const board::Board& board, Shows shows) {
  // Looking only right and down meets each neighbouring pair once: (3, 4) with (4, 4) is tried
  // from (3, 4) alone. In the last column and row the neighbour lies off the board, and IsLegal()
  // is left to turn it down.
  for (int y = 0; y < board.height(); ++y)
    for (int x = 0; x < board.width(); ++x)
      for (const board::Point to : {board::Point{x + 1, y}, board::Point{x, y + 1}}) {
        const board::Move move{{x, y}, to};
        if (!board.IsLegal(move)) continue;
        // The swap is played on a copy, so the caller's board stays as it was. The test for empty
        // steps guards front().
        board::Board trial = board;
        const board::MoveResult result = trial.Swap(move);
        if (!result.steps.empty() && shows(move, result, result.steps.front())) return move;
      }
  return std::nullopt;
}

// A move whose first wave fires the special at `cell`.
std::optional<board::Move> MoveFiring(const board::Board& board, board::Point cell) {
  return FirstMoveThat(
      board, [cell](board::Move move, const board::MoveResult& result, const board::Step& first) {
        if (result.combination) return false;
        // The special moves with the swap: it fires where it lands.
        const board::Point at = move.a == cell ? move.b : move.b == cell ? move.a : cell;
        return std::any_of(first.fired.begin(), first.fired.end(),
                           [&](const board::SpecialFired& f) { return f.cell == at; });
      });
}

// A move whose first wave takes a layer of `layer` off.
std::optional<board::Move> MoveTaking(const board::Board& board, board::Layer layer) {
  return FirstMoveThat(
      board, [layer](board::Move, const board::MoveResult&, const board::Step& first) {
        // Only the first wave is searched, so a layer removed later in the cascade does not
        // qualify the move.
        return std::any_of(first.hits.begin(), first.hits.end(),
                           [&](const board::LayerHit& hit) { return hit.layer == layer; });
      });
}

}  // namespace

const std::vector<TutorialStep>& TutorialSteps() {
  // Static, because TutorialForLevel() returns pointers into it. Each row gives topic, level,
  // settings key, text number and the English text. No level appears twice; a second step for one
  // would not be found, as the lookup stops at the first.
  static const std::vector<TutorialStep> steps = {
      {TutorialTopic::kFirstSwap, 1, "FirstSwap", 1170,
       "Swap these two to line up three of a kind"},
      {TutorialTopic::kStriped, 2, "Striped", 1171, "A striped piece clears its whole line"},
      {TutorialTopic::kWrapped, 3, "Wrapped", 1172, "A wrapped piece bursts the cells around it"},
      {TutorialTopic::kMulticolor, 4, "Multicolor", 1173,
       "Swap the multicolour to clear a whole colour"},
      {TutorialTopic::kCollect, 5, "Collect", 1174, "Collect the pieces the goal shows"},
      {TutorialTopic::kJelly, 8, "Jelly", 1175, "Match on the jelly to clear every layer"},
      {TutorialTopic::kIce, 12, "Ice", 1176, "Match next to ice to break it"},
      {TutorialTopic::kItems, 16, "Items", 1177, "Bring the pots down to the bottom row"},
      {TutorialTopic::kCrate, 20, "Crate", 1178, "Match next to a crate to break it"},
      {TutorialTopic::kTimeBomb, 25, "TimeBomb", 1179, "Match the bomb before its count runs out"},
      {TutorialTopic::kLock, 28, "Lock", 1180, "Match a locked piece where it is to free it"},
      {TutorialTopic::kWeed, 35, "Weed", 1181, "Break the weed, or it spreads after each move"},
  };
  return steps;
}

// Null for a level without a step, such as 6 or 7.
const TutorialStep* TutorialForLevel(int level) {
  for (const TutorialStep& step : TutorialSteps())
    if (step.level == level) return &step;
  return nullptr;
}

// 0 means that the topic has no step; levels count from 1.
int TutorialLevel(TutorialTopic topic) {
  for (const TutorialStep& step : TutorialSteps())
    if (step.topic == topic) return step.level;
  return 0;
}

// Gives for example "Tutorial.FirstSwap". Changing a step's key makes the value stored under the
// old one go unread.
std::string TutorialSettingKey(const TutorialStep& step) {
  return std::string("Tutorial.") + step.key;
}

void MarkAllTutorialsSeen(Settings& settings) {
  for (const TutorialStep& step : TutorialSteps()) settings.SetInt(TutorialSettingKey(step), 1);
}

std::optional<board::Move> TutorialMove(board::Board& board, TutorialTopic topic,
                                        const std::vector<board::Goal>& goals) {
  // kNone doubles as the mark for a topic without a special piece, which takes the first branch
  // below.
  board::Special special = board::Special::kNone;
  if (topic == TutorialTopic::kStriped) special = board::Special::kStripedRow;
  if (topic == TutorialTopic::kWrapped) special = board::Special::kWrapped;
  if (topic == TutorialTopic::kMulticolor) special = board::Special::kMulticolor;
  if (special == board::Special::kNone) {
    // The step's own thing in the move's first wave where the board allows; else the hint.
    std::optional<board::Move> move;
    switch (topic) {
      case TutorialTopic::kJelly:
        move = MoveTaking(board, board::Layer::kJelly);
        break;
      case TutorialTopic::kIce:
        move = MoveTaking(board, board::Layer::kIce);
        break;
      case TutorialTopic::kCrate:
        move = MoveTaking(board, board::Layer::kCrate);
        break;
      case TutorialTopic::kLock:
        move = MoveTaking(board, board::Layer::kLock);
        break;
      case TutorialTopic::kWeed:
        move = MoveTaking(board, board::Layer::kWeed);
        break;
      case TutorialTopic::kTimeBomb:
        move = FirstMoveThat(board,
                             [](board::Move, const board::MoveResult&, const board::Step& first) {
                               return !first.bombs_defused.empty();
                             });
        break;
      // The first swap, collect and items topics have no search of their own and go straight to
      // the hint.
      default:
        break;
    }
    return move ? move : board.Hint(board::HintFocusFor(goals));
  }
  // The first cell, top row first, whose piece a move then fires.
  for (int y = 0; y < board.height(); ++y)
    for (int x = 0; x < board.width(); ++x) {
      const board::Point cell{x, y};
      // A fresh copy for each cell, so that a conversion which leads to no move leaves no trace.
      board::Board trial = board;
      if (!trial.ConvertPiece(cell, special)) continue;
      std::optional<board::Move> move;
      // For the multicolour any legal swap with a neighbour will do, with no look at the first
      // wave. The sides are tried right, left, down, up, and `!move` keeps the first that fits.
      if (special == board::Special::kMulticolor) {
        for (const board::Point side : {board::Point{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
          if (const board::Move m{{x + side.x, y + side.y}, cell}; !move && trial.IsLegal(m))
            move = m;
      } else {
        move = MoveFiring(trial, cell);
      }
      if (move) {
        // The only place where the caller's board changes. The move was found on the converted
        // board, so the two must be handed over together; when nothing is found, the board is
        // untouched.
        board = std::move(trial);
        return move;
      }
    }
  return std::nullopt;
}

}  // namespace tb
