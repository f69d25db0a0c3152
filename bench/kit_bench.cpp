// The board's rules and the level loader against their budgets: a swap resolved with all its
// cascades on 8×8 under 20 µs (median), a level loaded under 1 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "kit/board/board.h"
#include "kit/level/level_loader.h"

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

void BM_SwapWithCascades(benchmark::State& state) {
  const Positions positions = MakePositions(static_cast<int>(state.range(0)));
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
BENCHMARK(BM_SwapWithCascades)->Arg(5)->Arg(6)->Repetitions(5)->ReportAggregatesOnly(true);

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
