#pragma once

// The level bot: plays a level by the game's own rules, many times, to measure how hard it is.
//
//  - Two players. The hint follower makes the game's hint every move (the level controller's:
//    the board's hint with the level's goals in focus), as a player who only follows the game's
//    own help would. The greedy player tries every legal move on a copy of
//    the board (one move of lookahead) and takes the one worth most: progress on the level's
//    goals first, then points; a move that lets a bomb go off only when nothing else is left.
//  - Attempt k deals the level from its seed + k (attempt 0 is the level's own starting board)
//    and plays until the level controller would end it: a bomb at 0 loses, then the goals met
//    (the first star's score among them) win, then running out of moves or time loses. On a
//    time level the bot spends kSecondsPerMove of game time on each move: the show of a move and
//    a player's look at the board.
//  - A won attempt is finished as the game finishes it: on a move level every move left fires a
//    striped bonus (a time level pays no such bonus), then the specials on the board go off;
//    the stars come from that final score.
// The same level, player and attempt give the same result on every machine.

#include <vector>

#include "kit/board/board.h"
#include "kit/level/level_data.h"

namespace tb::bot {

enum class Player { kHintFollower, kGreedy };

inline constexpr double kSecondsPerMove = 3.0;

struct Attempt {
  bool won = false;
  bool bombed = false;
  int moves = 0;  // moves made before the level ended
  int score = 0;  // final score, bonuses included
  int stars = 0;
};

// An attempt played past any limit, for tuning a level: after each move, the score and whether
// the level's own goals (all but the first star) are met. It stops at a bomb at 0, or
// `after_goals` moves after the goals were met, or at `max_moves`.
struct Trace {
  std::vector<int> score;
  std::vector<bool> goals_met;
  int bomb_move = -1;  // index of the move after which a bomb was at 0; -1 for none
};

// The moves the level gives the bot: its move limit, or its seconds at kSecondsPerMove.
int MovesFor(const LevelData& data);
// The board of attempt k.
board::Board DealAttempt(const LevelData& data, int attempt);
// The player's next move on a board towards the goals; none when no move is legal.
std::optional<board::Move> ChooseMove(const board::Board& board,
                                      const std::vector<board::Goal>& goals,
                                      const board::GoalProgress& progress, Player player);

Attempt Play(const LevelData& data, Player player, int attempt);
Trace TraceAttempt(const LevelData& data, Player player, int attempt, int max_moves,
                   int after_goals);

struct Summary {
  double win_rate = 0;
  double three_star_rate = 0;  // share of all attempts that won with three stars
  int score_p10 = 0;           // final scores of all attempts, at these percentiles
  int score_p50 = 0;
  int score_p90 = 0;
};

std::vector<Attempt> PlayMany(const LevelData& data, Player player, int attempts);
Summary Summarise(const std::vector<Attempt>& attempts);

}  // namespace tb::bot
