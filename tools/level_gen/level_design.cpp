/*
 * Turns a level number into a complete LevelData in two stages. A generator seeded from the number
 * alone first draws the colours, width and holes, while limit and bombs follow by formula; the
 * order of the draws is part of the result, so an extra draw changes the ones after it. Then a
 * seed that deals a board is found, and simulated games on it and two other deals set the star
 * scores and may lengthen the bomb timers.
 */
#include "tools/level_gen/level_design.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kit/board/board.h"
#include "kit/board/board_random.h"
#include "kit/level/level_loader.h"

namespace tb::levelgen {
namespace {

using Holes = std::vector<std::vector<int32_t>>;

void Add(Holes& holes, int x, int y) {
  for (const auto& h : holes)
    if (h[0] == x && h[1] == y) return;
  holes.push_back({x, y});
}

// Symmetric board shapes; each leaves every column and row with playable cells.
Holes Shape(int kind, int w, int h) {
  Holes holes;
  const int cx = w / 2;
  const int cy = h / 2;
  switch (kind) {
    case 0:  // corners
      for (const int x : {0, w - 1})
        for (const int y : {0, h - 1}) Add(holes, x, y);
      break;
    case 1:  // cut corners
      for (const int x : {0, w - 1})
        for (const int y : {0, h - 1}) {
          Add(holes, x, y);
          Add(holes, x == 0 ? 1 : w - 2, y);
          Add(holes, x, y == 0 ? 1 : h - 2);
        }
      break;
    case 2:  // centre block
      for (int x = cx - 1; x <= cx; ++x)
        for (int y = cy - 1; y <= cy; ++y) Add(holes, x, y);
      break;
    case 3:  // side notches
      for (int y = cy - 1; y <= cy; ++y) {
        Add(holes, 0, y);
        Add(holes, w - 1, y);
      }
      break;
    case 4:  // top and bottom notches
      for (const int x : {2, w - 3}) {
        Add(holes, x, 0);
        Add(holes, x, h - 1);
      }
      break;
    case 5:  // pillars
      for (const int x : {1, w - 2})
        for (int y = cy - 1; y <= cy; ++y) Add(holes, x, y);
      break;
    case 6:  // cut corners and a centre block
      holes = Shape(1, w, h);
      for (const auto& hole : Shape(2, w, h)) Add(holes, hole[0], hole[1]);
      break;
    default:  // a ring of four around the centre
      // On an 8 by 8 board these are (2,3), (5,4), (4,2) and (3,5), a pinwheel that a half turn
      // maps onto itself.
      Add(holes, cx - 2, cy - 1);
      Add(holes, cx + 1, cy);
      Add(holes, cx, cy - 2);
      Add(holes, cx - 1, cy + 1);
      break;
  }
  return holes;
}
// Counts the default case too, so a new shape is drawn only once this is raised.
constexpr int kShapes = 8;

// Rounds to the nearest multiple of 50, 1234 to 1250, and never below 50, so a scoreless
// simulation still asks for points.
int RoundTo50(double value) { return std::max(50, static_cast<int>(std::lround(value / 50)) * 50); }

struct Play {
  int score = 0;  // when the limit ran out, or the first star was passed
  int final = 0;  // with the pre-win bonus when the goal was reached
  bool bomb = false;
};

// The greedy player: the board's hint, move after move.
Play Simulate(const LevelData& data, uint64_t seed, int moves, int goal) {
  LevelData deal = data;
  deal.seed = static_cast<int64_t>(seed);
  Play play;
  auto board = LevelLoader::DealBoard(deal);
  if (!board) return play;
  int left = moves;
  while (left > 0) {
    const auto move = board->Hint();
    if (!move) break;
    const board::MoveResult result = board->Swap(*move);
    --left;
    play.score += result.score;
    if (result.bomb_exploded) {
      play.bomb = true;
      break;
    }
    // Stopping here leaves the unused moves in `left`, and each of them fires a bonus below; a
    // goal of 0 never stops the play early.
    if (goal > 0 && play.score >= goal) break;
  }
  play.final = play.score;
  if (goal > 0 && play.score >= goal && !play.bomb) {
    for (; left > 0; --left) play.final += board->FireBonusStriped().score;
    play.final += board->FireAllSpecials().score;
  }
  return play;
}

}  // namespace

LevelData DesignLevel(int level) {
  board::BoardRandom random(static_cast<uint64_t>(level) * 0x9E3779B1u + 17);
  const int tier = (level - 1) / 50;
  LevelData data;
  data.level = level;

  const int six_share = level <= 30 ? 0 : std::min(85, 30 + 5 * tier);
  data.colours = random.Below(100) < six_share ? 6 : 5;

  data.width = 8;
  data.height = 8;
  if (level >= 40 && random.Below(100) < 15) data.width = 7;
  const int hole_share = level < 15 ? 0 : std::min(70, 20 + 4 * tier);
  if (random.Below(100) < hole_share) {
    // Below level 60 only the first three shapes can come up.
    const int max_kind = level < 60 ? 3 : kShapes;
    data.holes = Shape(random.Below(max_kind), data.width, data.height);
  }

  const bool timed = level >= 6 && level % 8 == 6;
  if (timed) {
    data.limitType = static_cast<int32_t>(LimitType::kTime);
    // Level 102 is in tier 2, so it gets 114 seconds, or 129 with six colours.
    data.limit = 120 - std::min(45, 3 * tier) + (data.colours == 6 ? 15 : 0);
  } else {
    int moves = 30 - std::min(10, tier);
    if (level % 10 == 0) moves += 5;
    if (level % 10 >= 8) moves -= 2;
    if (data.colours == 6) moves += 3;
    data.limit = moves;
  }

  const bool bomb_level = level >= 25 && (level % 5 == 0 || (tier >= 4 && level % 3 == 0));
  if (bomb_level) {
    data.bombs = 1 + std::min(3, tier / 3);
    data.bombTimer = std::max(10, 22 - tier);
  }

  // A seed whose deal is playable; the loader refuses shapes without one.
  data.seed = static_cast<int64_t>(random.Next() >> 33);
  data.stars = {1, 2, 3};
  while (!LevelLoader::DealBoard(data)) ++data.seed;

  // The simulation counts moves only, so a timed level is taken as one move every three seconds.
  const int moves = timed ? data.limit / 3 : data.limit;
  const double share = 0.55 + 0.35 * (level - 1) / 698.0 - (level % 10 == 0 ? 0.08 : 0);
  for (int attempt = 0;; ++attempt) {
    double total = 0;
    int bombed = 0;
    for (int deal = 0; deal < 3; ++deal) {
      const Play play = Simulate(data, static_cast<uint64_t>(data.seed) + 1000 * deal, moves, 0);
      total += play.score;
      bombed += play.bomb ? 1 : 0;
    }
    // Each longer timer is measured afresh, for at most five rises of 4; after that the stars come
    // from the bombed games.
    if (bombed == 3 && attempt < 5 && data.bombTimer + 4 <= LevelData::kMaxBombTimer) {
      data.bombTimer += 4;
      continue;
    }
    const int first = RoundTo50(share * total / 3);
    double best = 0;
    for (int deal = 0; deal < 3; ++deal)
      best += Simulate(data, static_cast<uint64_t>(data.seed) + 1000 * deal, moves, first).final;
    // With a plain average of 2000 at level 1 the first star is 1100; a bonus average of 1600 then
    // gives a third of 1850 and a second of 1500. The floors keep the stars at least 50 apart.
    const int third = std::max(RoundTo50(first * 1.3), RoundTo50(best / 3 * 1.15));
    const int second = std::max(first + 50, RoundTo50((first + third) / 2.0));
    data.stars = {first, second, std::max(third, second + 50)};
    return data;
  }
}

}  // namespace tb::levelgen
