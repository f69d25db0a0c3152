/*
 * Plays levels move by move on real boards and condenses the results into win rates and score
 * percentiles. Play() and TraceAttempt() share one cycle: DealAttempt() gives the board,
 * ChooseMove() picks a move, and the result of the swap is added to a GoalProgress. Play() keeps
 * to the level's limit and lets Finish() pay out a win, while TraceAttempt() leaves the limit
 * aside and records the state after each move. PlayMany() and Summarise() build on Play(). Nothing
 * is kept between calls, so a result depends on the arguments alone.
 */
#include "tools/level_bot/level_bot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "kit/level/level_loader.h"

namespace tb::bot {
namespace {

using board::Board;
using board::Goal;
using board::GoalKind;
using board::GoalProgress;
using board::Move;
using board::MoveResult;

// The pre-win finish of the level controller: bonuses for the moves left, then the specials.
int Finish(Board& board, const LevelData& data, int moves_left) {
  int score = 0;
  if (data.limit_type() == LimitType::kMoves)
    for (; moves_left > 0; --moves_left) {
      // An illegal result means that no further bonus could be fired, and the moves still left
      // then pay nothing.
      const MoveResult bonus = board.FireBonusStriped();
      if (!bonus.legal) break;
      score += bonus.score;
    }
  // Waves repeat until the board has nothing more to fire; the bound of ten ends the loop even if
  // each wave makes new specials.
  for (int wave = 0; wave < 10; ++wave) {
    const MoveResult finish = board.FireAllSpecials();
    if (!finish.legal) break;
    score += finish.score;
  }
  return score;
}

// How far down the items are, summed: an item one row lower is progress.
int ItemDepth(const Board& board) {
  int depth = 0;
  for (int y = 0; y < board.height(); ++y)
    for (int x = 0; x < board.width(); ++x) depth += board.At({x, y}).is_item ? y + 1 : 0;
  return depth;
}

std::vector<Goal> OwnGoals(const std::vector<Goal>& goals) {
  std::vector<Goal> own;
  for (const Goal& goal : goals)
    if (goal.kind != GoalKind::kScore) own.push_back(goal);
  return own;
}

// What the greedy player thinks a move is worth.
double Worth(const Board& before, const Board& after, const MoveResult& result,
             const std::vector<Goal>& goals, const GoalProgress& progress) {
  // Far below the worth of other moves but still finite, so ChooseMove() can take such a move when
  // all the legal ones let a bomb expire. The score then decides among them.
  if (!after.ExpiredBombs().empty()) return -1e9 + result.score;
  // A copy, because the move is only being weighed and must not count towards the real progress.
  GoalProgress next = progress;
  next.Add(result);
  double worth = result.score;
  for (const Goal& goal : goals) {
    if (goal.kind == GoalKind::kScore) continue;
    // What is left before the move minus what is left after it. One unit gained weighs as much as
    // 1000 points, so a move with 2 units and 180 points is worth 2180. A goal whose remainder
    // grew counts as 0, not as a loss.
    const int gained = GoalLeft(goal, progress, before) - GoalLeft(goal, next, after);
    worth += 1000.0 * std::max(0, gained);
    if (goal.kind == GoalKind::kItems) worth += 150.0 * (ItemDepth(after) - ItemDepth(before));
  }
  return worth;
}

}  // namespace

// A limit of 95 seconds at 3 seconds a move gives 31 moves. The tiny addend keeps a quotient just
// under a whole number from losing a move.
int MovesFor(const LevelData& data) {
  if (data.limit_type() == LimitType::kMoves) return data.limit;
  return static_cast<int>(std::floor(data.limit / kSecondsPerMove + 1e-9));
}

Board DealAttempt(const LevelData& data, int attempt) {
  LevelData deal = data;
  // Retries step by 7919 rather than 1, because seed + 1 is already the first try of the next
  // attempt.
  deal.seed = data.seed + attempt;
  // A deal the shape refuses is dealt again further on, the same way everywhere.
  for (int tries = 0; tries < 100; ++tries, deal.seed += 7919)
    if (auto board = LevelLoader::DealBoard(deal)) return std::move(*board);
  // Precondition: the level's own seed gives a board, since the result is dereferenced directly.
  return *LevelLoader::DealBoard(data);
}

std::optional<Move> ChooseMove(const Board& board, const std::vector<Goal>& goals,
                               const GoalProgress& progress, Player player) {
  if (player == Player::kHintFollower) return board.Hint(board::HintFocusFor(goals));
  std::optional<Move> best;
  double best_worth = -std::numeric_limits<double>::infinity();
  // Looking only right and down tries each pair of neighbours once; IsLegal() has to turn down the
  // pairs that reach over the edge.
  for (int y = 0; y < board.height(); ++y)
    for (int x = 0; x < board.width(); ++x)
      for (const board::Point to : {board::Point{x + 1, y}, board::Point{x, y + 1}}) {
        const Move move{{x, y}, to};
        if (!board.IsLegal(move)) continue;
        Board trial = board;
        const MoveResult result = trial.Swap(move);
        const double worth = Worth(board, trial, result, goals, progress);
        // A strict comparison keeps the first of equally good moves in scan order, so the choice
        // is repeatable.
        if (worth > best_worth) {
          best_worth = worth;
          best = move;
        }
      }
  return best;
}

Attempt Play(const LevelData& data, Player player, int attempt) {
  Board board = DealAttempt(data, attempt);
  const std::vector<Goal> goals = data.BoardGoals();
  const int limit = MovesFor(data);
  GoalProgress progress;
  Attempt out;
  while (out.moves < limit) {
    const auto move = ChooseMove(board, goals, progress, player);
    if (!move) break;
    progress.Add(board.Swap(*move));
    ++out.moves;
    // Checked before the goals: a move that meets the last goal but leaves a bomb at 0 still
    // loses.
    if (!board.ExpiredBombs().empty()) {
      out.bombed = true;
      break;
    }
    if (GoalsMet(goals, progress, board)) {
      out.won = true;
      break;
    }
  }
  out.score = progress.score;
  if (out.won) out.score += Finish(board, data, limit - out.moves);
  int stars = 0;
  for (const int32_t threshold : data.stars) stars += out.score >= threshold ? 1 : 0;
  // A lost attempt gets no stars, whatever its score. With thresholds of 1000, 2000 and 3000, a
  // win with 2400 gets two.
  out.stars = out.won ? std::min(stars, 3) : 0;
  return out;
}

Trace TraceAttempt(const LevelData& data, Player player, int attempt, int max_moves,
                   int after_goals) {
  Board board = DealAttempt(data, attempt);
  const std::vector<Goal> goals = data.BoardGoals();
  const std::vector<Goal> own = OwnGoals(goals);
  GoalProgress progress;
  Trace trace;
  int met_at = -1;
  for (int m = 0; m < max_moves; ++m) {
    const auto move = ChooseMove(board, goals, progress, player);
    if (!move) break;
    progress.Add(board.Swap(*move));
    // Moves are chosen with all the goals in view, but this flag leaves out the score goal, so
    // callers can try first-star scores of their own on the trace.
    const bool met = GoalsMet(own, progress, board);
    trace.score.push_back(progress.score);
    trace.goals_met.push_back(met);
    // The move is recorded before this check, so after a bomb the last entry of the trace is the
    // one at bomb_move.
    if (!board.ExpiredBombs().empty()) {
      trace.bomb_move = m;
      break;
    }
    if (met && met_at < 0) met_at = m;
    // With the goals met at index 9 and after_goals 12, the move at index 21 is the last.
    if (met_at >= 0 && m - met_at >= after_goals) break;
  }
  return trace;
}

std::vector<Attempt> PlayMany(const LevelData& data, Player player, int attempts) {
  std::vector<Attempt> out;
  out.reserve(attempts);
  // Attempts are numbered from 0, so two players given the same level and count face the same
  // deals.
  for (int k = 0; k < attempts; ++k) out.push_back(Play(data, player, k));
  return out;
}

Summary Summarise(const std::vector<Attempt>& attempts) {
  Summary summary;
  // Returns zeros; an empty list would otherwise divide by zero and index an empty vector.
  if (attempts.empty()) return summary;
  std::vector<int> scores;
  int won = 0;
  int three = 0;
  for (const Attempt& a : attempts) {
    won += a.won ? 1 : 0;
    three += a.won && a.stars == 3 ? 1 : 0;
    scores.push_back(a.score);
  }
  std::sort(scores.begin(), scores.end());
  // Takes the element at share * size, rounded down: of 100 sorted scores, 0.1 picks index 10. The
  // cap keeps a share of 1 inside the list.
  const auto at = [&](double share) {
    return scores[std::min(scores.size() - 1, static_cast<size_t>(share * scores.size()))];
  };
  const double n = static_cast<double>(attempts.size());
  summary.win_rate = won / n;
  summary.three_star_rate = three / n;
  summary.score_p10 = at(0.1);
  summary.score_p50 = at(0.5);
  summary.score_p90 = at(0.9);
  return summary;
}

}  // namespace tb::bot
