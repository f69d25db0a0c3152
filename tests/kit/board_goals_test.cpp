/*
 * Plays single moves on boards written as rows of text and checks what is left of a goal, which
 * depends on both the progress summed from move results and the board as it now stands. The first
 * test gives each table case a fresh board and progress. The second keeps one of each and asks
 * whether whole lists of goals are met.
 */
#include "kit/board/board_goals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/board/board_picture.h"

namespace tb::board {
namespace {

using Rows = std::vector<std::string>;

// Mostly a red three in row 2 made by swapping (2,2) and (3,2); the last column keeps a move.
// The refill is the picture's seeded source, so the counts are the same on every run.
struct GoalCase {
  const char* name;
  Goal goal;
  Rows rows;
  Move move;
  int left_before;
  int left_after;
};

TEST(BoardGoals, WhatAMoveLeavesOfAGoal) {
  // After the swap row 2 reads R R R G Y, so 5 reds wanted become 5 - 3 = 2; with the first R
  // locked just two are collected, leaving 3. The jelly marks add up to 1 + 2 + 1 = 4 layers, and
  // the match takes one from each of its two marked cells, leaving 2.
  const GoalCase cases[] = {
      {"collect counts the matched pieces of its colour",
       {GoalKind::kCollect, 0, 5},
       {"Y P B G B", "B G Y P B", "R R G R Y", "G B P Y B"},
       {{2, 2}, {3, 2}},
       5,
       2},
      {"collect ignores other colours",
       {GoalKind::kCollect, 1, 5},
       {"Y P B G B", "B G Y P B", "R R G R Y", "G B P Y B"},
       {{2, 2}, {3, 2}},
       5,
       5},
      {"collect counts what a special reaches, and never goes below nothing",
       {GoalKind::kCollect, 1, 2},
       {"Y P B G B", "B G Y P B", "R R G R- G", "G B P Y B"},
       {{2, 2}, {3, 2}},
       2,
       0},
      {"a locked piece matched stays, so it is not collected",
       {GoalKind::kCollect, 0, 5},
       {"Y P B G B", "B G Y P B", "R@ R G R Y", "G B P Y B"},
       {{2, 2}, {3, 2}},
       5,
       3},
      {"jelly counts its layers left on the board",
       {GoalKind::kJelly},
       {"Y P B G B", "B G Y P B~", "R~~ R~ G R Y", "G B P Y B"},
       {{2, 2}, {3, 2}},
       4,
       2},
      {"items count those on the board and to come",
       {GoalKind::kItems},
       {"Y P B G B", "B G Y P B", "G & P Y Y", "R R G R B"},
       {{2, 3}, {3, 3}},
       1,
       0},
      {"score counts the move's points",
       {GoalKind::kScore, kNoColour, 200},
       {"Y P B G B", "B G Y P B", "R R G R Y", "G B P Y B"},
       {{2, 2}, {3, 2}},
       200,
       20},
  };
  for (const GoalCase& c : cases) {
    Board board = ParseBoardPicture(c.rows);
    GoalProgress progress;
    // Asked with empty progress to pin the starting amount; the jelly and items goals carry no
    // count here, so theirs has to come from the board.
    EXPECT_EQ(GoalLeft(c.goal, progress, board), c.left_before) << c.name;
    const MoveResult result = board.Swap(c.move);
    ASSERT_TRUE(result.legal) << c.name;
    progress.Add(result);
    EXPECT_EQ(GoalLeft(c.goal, progress, board), c.left_after) << c.name;
  }
}

TEST(BoardGoals, ALevelIsCompleteWhenEveryGoalIsMet) {
  Board board = ParseBoardPicture({"Y P B G B", "B G Y P B", "R~ R~ G R Y", "G B P Y B"});
  const Goal score{GoalKind::kScore, kNoColour, 100};
  const Goal jelly{GoalKind::kJelly};
  const Goal greens{GoalKind::kCollect, 1, 3};
  GoalProgress progress;
  EXPECT_FALSE(GoalsMet({score, jelly}, progress, board));
  progress.Add(board.Swap({{2, 2}, {3, 2}}));
  EXPECT_TRUE(GoalsMet({score}, progress, board));
  EXPECT_TRUE(GoalsMet({score, jelly}, progress, board));
  // The move matches reds and collects no green, so the 3 greens wanted keep the list open.
  EXPECT_FALSE(GoalsMet({score, jelly, greens}, progress, board)) << "one goal still open";
  // An empty list has no open goal and counts as met.
  EXPECT_TRUE(GoalsMet({}, progress, board));
}

}  // namespace
}  // namespace tb::board
