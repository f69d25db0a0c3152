// The board's rules, the level loader and the level bot against their budgets: a swap resolved
// with all its cascades on 8×8 under 20 µs (median), with blockers too, a level loaded under
// 1 ms, one attempt of the bot at a level under 5 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "kit/board/board.h"
#include "kit/board/board_goals.h"
#include "kit/level/level_loader.h"
#include "tools/level_bot/level_bot.h"

namespace tb {
namespace {

// Boards of many seeds, each with the hint's move; the loop plays one move on a fresh copy, so
// every iteration resolves a real move with whatever cascades it brings.
struct Positions {
  std::vector<board::Board> boards;
  std::vector<board::Move> moves;
};

Positions MakePositions(int colours) {
  Positions p;
  for (uint64_t seed = 1; p.boards.size() < 256; ++seed) {
    board::Board board(8, 8, colours, seed);
    if (!board.FillRandom()) continue;
    p.moves.push_back(*board.Hint());
    p.boards.push_back(board);
  }
  return p;
}

// Times one swap per iteration over the positions in turn, each on a fresh copy of its board.
void TimeSwaps(benchmark::State& state, const Positions& positions) {
  size_t i = 0;
  long steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    board::Board board = positions.boards[i % positions.boards.size()];
    const board::Move move = positions.moves[i % positions.boards.size()];
    ++i;
    state.ResumeTiming();
    const board::MoveResult result = board.Swap(move);
    steps += result.cascades();
    benchmark::DoNotOptimize(result.score);
  }
  state.counters["steps/move"] =
      benchmark::Counter(static_cast<double>(steps) / state.iterations());
}

void BM_SwapWithCascades(benchmark::State& state) {
  const Positions positions = MakePositions(static_cast<int>(state.range(0)));
  TimeSwaps(state, positions);
}
BENCHMARK(BM_SwapWithCascades)->Arg(5)->Arg(6)->Repetitions(5)->ReportAggregatesOnly(true);

// The same on the committed levels that have blockers (jelly, ice, crates, locks, weed), items
// and bombs: their starting boards of many deals, with the game's hint for their goals.
void BM_SwapWithCascadesAmongBlockers(benchmark::State& state) {
  Positions p;
  for (int level = 1; level <= LevelLoader::kLastLevel && p.boards.size() < 256; ++level) {
    const LevelLoader::Result loaded = LevelLoader::Load(level);
    if (!loaded.ok() || loaded.data->blockers.empty()) continue;
    for (int deal = 0; deal < 4; ++deal) {
      board::Board board = bot::DealAttempt(*loaded.data, deal);
      const auto move = board.Hint(board::HintFocusFor(loaded.data->BoardGoals()));
      if (!move) continue;
      p.boards.push_back(board);
      p.moves.push_back(*move);
    }
  }
  TimeSwaps(state, p);
  state.counters["boards"] = static_cast<double>(p.boards.size());
}
BENCHMARK(BM_SwapWithCascadesAmongBlockers)->Repetitions(5)->ReportAggregatesOnly(true);

// One attempt of the bot at a level, each player, over a spread of levels (the generator plays
// 699 levels × 100 attempts for each).
void BM_BotAttempt(benchmark::State& state) {
  const bot::Player player =
      state.range(0) == 0 ? bot::Player::kHintFollower : bot::Player::kGreedy;
  std::vector<LevelData> levels;
  for (int level = 1; level <= LevelLoader::kLastLevel; level += 23)
    levels.push_back(*LevelLoader::Load(level).data);
  size_t i = 0;
  for (auto _ : state) {
    const bot::Attempt attempt =
        bot::Play(levels[i % levels.size()], player, static_cast<int>(i / levels.size()));
    ++i;
    benchmark::DoNotOptimize(attempt.score);
  }
  state.SetLabel(player == bot::Player::kHintFollower ? "hint follower" : "greedy");
}
BENCHMARK(BM_BotAttempt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The copy made per iteration above, alone: to read the swap's own share.
void BM_CopyBoard(benchmark::State& state) {
  const Positions positions = MakePositions(5);
  size_t i = 0;
  for (auto _ : state) {
    board::Board board = positions.boards[i++ % positions.boards.size()];
    benchmark::DoNotOptimize(board);
  }
}
BENCHMARK(BM_CopyBoard);

// A move on a board played on and on (no copy): a game's steady state, reshuffles included.
void BM_PlayOn(benchmark::State& state) {
  board::Board board(8, 8, 6, 99);
  board.FillRandom();
  for (auto _ : state) {
    const board::MoveResult result = board.Swap(*board.Hint());
    benchmark::DoNotOptimize(result.score);
  }
}
BENCHMARK(BM_PlayOn)->Repetitions(5)->ReportAggregatesOnly(true);

// The heaviest move there is: two multicolours empty the whole board at once.
void BM_WholeBoardCombination(benchmark::State& state) {
  board::Board start(8, 8, 6, 5);
  start.FillRandom();
  board::Piece multi;
  multi.special = board::Special::kMulticolor;
  start.Place({3, 3}, multi);
  start.Place({4, 3}, multi);
  for (auto _ : state) {
    state.PauseTiming();
    board::Board board = start;
    state.ResumeTiming();
    const board::MoveResult result = board.Swap({{3, 3}, {4, 3}});
    benchmark::DoNotOptimize(result.score);
  }
}
BENCHMARK(BM_WholeBoardCombination)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Hint(benchmark::State& state) {
  board::Board board(8, 8, 6, 7);
  board.FillRandom();
  for (auto _ : state) benchmark::DoNotOptimize(board.Hint());
}
BENCHMARK(BM_Hint);

void BM_LoadLevel(benchmark::State& state) {
  int level = 1;
  for (auto _ : state) {
    const LevelLoader::Result result = LevelLoader::Load(level);
    if (!result.ok()) state.SkipWithError("a level did not load");
    level = level % LevelLoader::kLastLevel + 1;
    benchmark::DoNotOptimize(result.board);
  }
}
BENCHMARK(BM_LoadLevel)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tb
