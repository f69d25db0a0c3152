#pragma once

// One level as stored in assets/levels/Level_N.json (asset name "Levels/Level_N"):
//
//   { "level": 12, "seed": 90173, "width": 8, "height": 8, "colours": 5,
//     "limitType": 0, "limit": 27, "stars": [4100, 6950, 9800],
//     "holes": [[0, 0], [7, 0]], "bombs": 1, "bombTimer": 14 }
//
//  - limitType 0: `limit` moves; 1: `limit` seconds of game time.
//  - stars: the scores of the first, second and third star, rising. The first is the level's
//    goal: reaching it wins the level.
//  - holes: cells [x, y] that never hold a piece (x from the left, y from the top).
//  - bombs: how many time bombs the board keeps, each starting at `bombTimer` moves.
//  - seed: the board's random source; the same seed gives the same starting board and refills.

#include <cstdint>
#include <string>
#include <vector>

#include "common/json_fields.h"

namespace tb {

enum class LimitType : int32_t { kMoves = 0, kTime = 1 };

struct LevelData {
  static constexpr int kMinSide = 5;
  static constexpr int kMaxSide = 8;
  static constexpr int kMinColours = 5;
  static constexpr int kMaxColours = 6;
  static constexpr int kMaxMoves = 99;
  static constexpr int kMinSeconds = 10;
  static constexpr int kMaxSeconds = 600;
  static constexpr int kMaxBombs = 10;
  static constexpr int kMaxBombTimer = 99;

  int32_t level = 0;
  int64_t seed = 0;
  int32_t width = 8;
  int32_t height = 8;
  int32_t colours = 5;
  int32_t limitType = 0;
  int32_t limit = 0;
  std::vector<int32_t> stars;
  std::vector<std::vector<int32_t>> holes;
  int32_t bombs = 0;
  int32_t bombTimer = 0;

  LimitType limit_type() const { return static_cast<LimitType>(limitType); }
  // At most one hole in three cells: a board with fewer playable cells has too few moves.
  int max_holes() const { return width * height / 3; }

  // Empty when the values make a level; else what is wrong, naming the member.
  std::string Problem() const;
  // The file's text, in the layout the generator writes (stable, one member a line).
  std::string ToJson() const;

  static const json::Table<LevelData>& Fields();
};

}  // namespace tb
