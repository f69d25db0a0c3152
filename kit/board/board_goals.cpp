/*
 * Adds up what moves bring in and works out how much of each goal is left. Score and collect goals
 * read the running sums, so each move result must be added exactly once. Jelly and item goals ask
 * the board directly and ignore the goal's count.
 */
#include "kit/board/board_goals.h"

#include <algorithm>

namespace tb::board {

void GoalProgress::Add(const MoveResult& result) {
  score += result.score;
  for (const Step& step : result.steps)
    for (int c = 0; c < kMaxColours; ++c) collected[c] += step.collected[c];
}

int GoalLeft(const Goal& goal, const GoalProgress& progress, const Board& board) {
  switch (goal.kind) {
    case GoalKind::kScore:
      return std::max(0, goal.count - progress.score);
    case GoalKind::kCollect:
      // The default kNoColour (-1) lands here and counts as met instead of indexing outside the
      // array.
      if (goal.colour < 0 || goal.colour >= kMaxColours) return 0;
      return std::max(0, goal.count - progress.collected[goal.colour]);
    case GoalKind::kJelly:
      return board.jelly_left();
    case GoalKind::kItems:
      return board.items_left();
  }
  return 0;
}

bool GoalsMet(const std::vector<Goal>& goals, const GoalProgress& progress, const Board& board) {
  return std::all_of(goals.begin(), goals.end(),
                     [&](const Goal& goal) { return GoalLeft(goal, progress, board) == 0; });
}

Board::HintFocus HintFocusFor(const std::vector<Goal>& goals) {
  Board::HintFocus focus;
  focus.blockers = true;
  for (const Goal& goal : goals) {
    // With several collect goals, the last one's colour wins.
    if (goal.kind == GoalKind::kCollect) focus.collect_colour = goal.colour;
    if (goal.kind == GoalKind::kJelly) focus.jelly = true;
    if (goal.kind == GoalKind::kItems) focus.items = true;
  }
  return focus;
}

}  // namespace tb::board
