#pragma once

// What a level asks of the player besides its limit, and how far a game has come.
//  - Score: reach `count` points (every level has it: the first star's score).
//  - Collect: empty `count` pieces of `colour` (matched or reached by a special).
//  - Jelly: take every layer of jelly off the board.
//  - Items: bring `count` items down and out of the board.
// A level is complete when every one of its goals is met; the stars stay a matter of score.

#include <array>
#include <vector>

#include "kit/board/board.h"

namespace tb::board {

enum class GoalKind : uint8_t { kScore, kCollect, kJelly, kItems };

struct Goal {
  GoalKind kind = GoalKind::kScore;
  int colour = kNoColour;  // for kCollect
  int count = 0;           // points for kScore, pieces for kCollect, items for kItems
};

struct GoalProgress {
  int score = 0;
  std::array<int, kMaxColours> collected{};

  void Add(const MoveResult& result);
};

// What is still to do for a goal (points, pieces, jelly layers, items); 0 once it is met.
int GoalLeft(const Goal& goal, const GoalProgress& progress, const Board& board);
bool GoalsMet(const std::vector<Goal>& goals, const GoalProgress& progress, const Board& board);
// What the game's hint looks for on a level with these goals: their pieces, jelly and items,
// and always the blockers in the way.
Board::HintFocus HintFocusFor(const std::vector<Goal>& goals);

}  // namespace tb::board
