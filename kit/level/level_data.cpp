/*
 * Ties the JSON member names to a level's values, judges whether those values make a level and
 * writes them back as text. A record is first filled from JSON, then Problem() must return an
 * empty text before the values are used to deal a board. ToJson() makes no such check, and
 * Problem() leaves `level` alone: the loader compares it with the number it asked for.
 */
#include "kit/level/level_data.h"

#include <cstdint>
#include <set>
#include <sstream>
#include <utility>

namespace tb {

const json::Table<LevelData>& LevelData::Fields() {
  using R = LevelData;
  using json::F;
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const json::Table<R> table = {
      F("level", &R::level),   F("seed", &R::seed),           F("width", &R::width),
      F("height", &R::height), F("colours", &R::colours),     F("limitType", &R::limitType),
      F("limit", &R::limit),   F("stars", &R::stars),         F("holes", &R::holes),
      F("bombs", &R::bombs),   F("bombTimer", &R::bombTimer),
  };
  return table;
}

// Returns at the first value that fails, and the order matters: the sides are checked before
// max_holes() and the hole bounds use them, and `limitType` before it decides how `limit` is
// judged.
std::string LevelData::Problem() const {
  auto range = [](const char* member, long value, long low, long high) {
    return std::string("member \"") + member + "\": " + std::to_string(value) + " is outside " +
           std::to_string(low) + ".." + std::to_string(high);
  };
  if (seed < 0) return range("seed", static_cast<long>(seed), 0, INT64_MAX);
  if (width < kMinSide || width > kMaxSide) return range("width", width, kMinSide, kMaxSide);
  if (height < kMinSide || height > kMaxSide) return range("height", height, kMinSide, kMaxSide);
  if (colours < kMinColours || colours > kMaxColours)
    return range("colours", colours, kMinColours, kMaxColours);
  if (limitType != 0 && limitType != 1) return range("limitType", limitType, 0, 1);
  if (limit_type() == LimitType::kMoves && (limit < 1 || limit > kMaxMoves))
    return range("limit", limit, 1, kMaxMoves);
  if (limit_type() == LimitType::kTime && (limit < kMinSeconds || limit > kMaxSeconds))
    return range("limit", limit, kMinSeconds, kMaxSeconds);
  // Must come before the next check, which indexes three scores.
  if (stars.size() != 3)
    return "member \"stars\": three scores expected, got " + std::to_string(stars.size());
  if (stars[0] < 1 || stars[0] >= stars[1] || stars[1] >= stars[2])
    return "member \"stars\": the scores must be positive and rising";
  // An 8x8 board allows 64 / 3 = 21 holes, a 5x5 board 25 / 3 = 8.
  if (static_cast<int>(holes.size()) > max_holes())
    return "member \"holes\": " + std::to_string(holes.size()) + " holes, at most " +
           std::to_string(max_holes()) + " fit a " + std::to_string(width) + "x" +
           std::to_string(height) + " board";
  std::set<std::pair<int, int>> seen;
  for (size_t i = 0; i < holes.size(); ++i) {
    const std::string where = "member \"holes[" + std::to_string(i) + "]\": ";
    if (holes[i].size() != 2) return where + "a hole is [x, y]";
    const int x = holes[i][0];
    const int y = holes[i][1];
    if (x < 0 || y < 0 || x >= width || y >= height)
      return where + "[" + std::to_string(x) + ", " + std::to_string(y) + "] is off the board";
    // insert() gives false in `second` when the cell is already in the set.
    if (!seen.insert({x, y}).second) return where + "the same hole twice";
  }
  if (bombs < 0 || bombs > kMaxBombs) return range("bombs", bombs, 0, kMaxBombs);
  // Without bombs the timer is not checked, so any value passes.
  if (bombs > 0 && (bombTimer < 1 || bombTimer > kMaxBombTimer))
    return range("bombTimer", bombTimer, 1, kMaxBombTimer);
  return {};
}

// The members are written in a fixed order with each array on one line; a level without holes
// gives "holes": [].
std::string LevelData::ToJson() const {
  std::ostringstream out;
  out << "{\n  \"level\": " << level << ",\n  \"seed\": " << seed << ",\n  \"width\": " << width
      << ",\n  \"height\": " << height << ",\n  \"colours\": " << colours
      << ",\n  \"limitType\": " << limitType << ",\n  \"limit\": " << limit << ",\n  \"stars\": [";
  for (size_t i = 0; i < stars.size(); ++i) out << (i ? ", " : "") << stars[i];
  out << "],\n  \"holes\": [";
  for (size_t i = 0; i < holes.size(); ++i) {
    out << (i ? ", " : "") << "[";
    for (size_t k = 0; k < holes[i].size(); ++k) out << (k ? ", " : "") << holes[i][k];
    out << "]";
  }
  out << "],\n  \"bombs\": " << bombs << ",\n  \"bombTimer\": " << bombTimer << "\n}\n";
  return out.str();
}

}  // namespace tb
