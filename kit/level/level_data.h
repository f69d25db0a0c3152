#pragma once

// One level as stored in assets/levels/Level_N.json (asset name "Levels/Level_N"):
//
//   { "level": 12, "seed": 90173, "width": 8, "height": 8, "colours": 5,
//     "limitType": 0, "limit": 27, "stars": [4100, 6950, 9800],
//     "holes": [[0, 0], [7, 0]], "bombs": 1, "bombTimer": 14,
//     "goals": [{"kind": "collect", "colour": 2, "count": 30}],
//     "blockers": [{"kind": "ice", "layers": 2, "cells": [[3, 4], [4, 4]]}] }
//
//  - limitType 0: `limit` moves; 1: `limit` seconds of game time.
//  - stars: the scores of the first, second and third star, rising. The first is the level's
//    goal: reaching it wins the level.
//  - holes: cells [x, y] that never hold a piece (x from the left, y from the top).
//  - bombs: how many time bombs the board keeps, each starting at `bombTimer` moves.
//  - seed: the board's random source; the same seed gives the same starting board and refills.
//  - goals (none, one or two) come on top of the first star's score, which every level asks:
//    "collect" `count` pieces of `colour` (0..colours-1), clear all "jelly" (the level needs
//    jelly among its blockers), bring `count` "items" down (1..kMaxItems, two on the board at a
//    time). The rules are in kit/board/board_goals.h.
//  - blockers: each kind on a list of cells (not holes): "jelly" and "ice" with 1 or 2 `layers`,
//    "crate", "lock", "weed" (kit/board/board.h). Jelly may lie under anything; a cell holds at
//    most one of the others.
// An unknown goal or blocker kind is refused, naming its member ("goals[1].kind").

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/json_fields.h"
#include "kit/board/board_goals.h"

namespace tb {

enum class LimitType : int32_t { kMoves = 0, kTime = 1 };

struct LevelGoal {
  std::string kind;
  int32_t colour = -1;
  int32_t count = 0;

  static const json::Table<LevelGoal>& Fields();
};

struct LevelBlocker {
  std::string kind;
  int32_t layers = 1;
  std::vector<std::vector<int32_t>> cells;

  static const json::Table<LevelBlocker>& Fields();
};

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
  static constexpr int kMaxGoals = 2;
  static constexpr int kMaxCollect = 999;
  static constexpr int kMaxItems = 20;
  static constexpr int kItemsAtOnce = 2;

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
  std::vector<LevelGoal> goals;
  std::vector<LevelBlocker> blockers;

  LimitType limit_type() const { return static_cast<LimitType>(limitType); }
  // At most one hole in three cells: a board with fewer playable cells has too few moves.
  int max_holes() const { return width * height / 3; }

  // The level's goals for the board's rules: the first star's score, then the file's goals.
  // Call on valid data only.
  std::vector<board::Goal> BoardGoals() const;
  int items_to_bring() const;

  // Empty when the values make a level; else what is wrong, naming the member.
  std::string Problem() const;
  // The file's text, in the layout the generator writes (stable, one member a line).
  std::string ToJson() const;

  static const json::Table<LevelData>& Fields();

 private:
  std::string GoalsAndBlockersProblem(const std::set<std::pair<int, int>>& holes) const;
};

}  // namespace tb
