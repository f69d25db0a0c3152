/*
 * Binds a level's JSON members to struct fields, checks the values and writes them back as text.
 * The Fields() tables serve the JSON reader. Problem() then checks the record: single values
 * first, then the holes, whose set it hands to GoalsAndBlockersProblem(). BoardGoals() and
 * items_to_bring() translate a checked record into the terms of the board's rules. ToJson() lists
 * the members by hand, so a new member has to be added both there and in the table.
 */
#include "kit/level/level_data.h"

#include <cstdint>
#include <set>
#include <sstream>
#include <utility>

namespace tb {

namespace {

// These two lists only feed the error texts; IsGoalKind() and IsBlockerKind() decide, so a new
// kind goes into both places.
constexpr const char* kGoalKinds = "collect, jelly, items";
constexpr const char* kBlockerKinds = "jelly, ice, crate, lock, weed";

bool IsGoalKind(const std::string& kind) {
  return kind == "collect" || kind == "jelly" || kind == "items";
}
bool IsBlockerKind(const std::string& kind) {
  return kind == "jelly" || kind == "ice" || kind == "crate" || kind == "lock" || kind == "weed";
}
// Steers both the check of `layers` and its writing: a crate with 7 layers passes Problem(), and
// ToJson() leaves the number out.
bool HasLayers(const std::string& kind) { return kind == "jelly" || kind == "ice"; }

}  // namespace

const json::Table<LevelGoal>& LevelGoal::Fields() {
  using R = LevelGoal;
  using json::F;
  // Built on the first call and kept for the whole run, which is why a reference can be returned;
  // the other two tables work the same way.
  static const json::Table<R> table = {F("kind", &R::kind), F("colour", &R::colour),
                                       F("count", &R::count)};
  return table;
}

const json::Table<LevelBlocker>& LevelBlocker::Fields() {
  using R = LevelBlocker;
  using json::F;
  static const json::Table<R> table = {F("kind", &R::kind), F("layers", &R::layers),
                                       F("cells", &R::cells)};
  return table;
}

std::vector<board::Goal> LevelData::BoardGoals() const {
  std::vector<board::Goal> out;
  // The score goal needs no entry in `goals`. With stars 4100, 6950, 9800 and a collect goal of 30
  // in colour 2, the result is {kScore, kNoColour, 4100}, {kCollect, 2, 30}. The test for empty
  // stars is there because front() on an empty vector is undefined.
  out.push_back({board::GoalKind::kScore, board::kNoColour, stars.empty() ? 0 : stars.front()});
  for (const LevelGoal& goal : goals) {
    if (goal.kind == "collect") out.push_back({board::GoalKind::kCollect, goal.colour, goal.count});
    // The count is passed as 0 whatever the record holds, as a jelly goal asks for all of it.
    if (goal.kind == "jelly") out.push_back({board::GoalKind::kJelly, board::kNoColour, 0});
    if (goal.kind == "items")
      out.push_back({board::GoalKind::kItems, board::kNoColour, goal.count});
  }
  return out;
}

// The first items goal decides, which is enough because Problem() refuses a second one. Valid
// counts start at 1, so 0 can stand for "no items goal"; DealBoard() relies on that to skip the
// items.
int LevelData::items_to_bring() const {
  for (const LevelGoal& goal : goals)
    if (goal.kind == "items") return goal.count;
  return 0;
}

const json::Table<LevelData>& LevelData::Fields() {
  using R = LevelData;
  using json::F;
  static const json::Table<R> table = {
      F("level", &R::level),       F("seed", &R::seed),           F("width", &R::width),
      F("height", &R::height),     F("colours", &R::colours),     F("limitType", &R::limitType),
      F("limit", &R::limit),       F("stars", &R::stars),         F("holes", &R::holes),
      F("bombs", &R::bombs),       F("bombTimer", &R::bombTimer), F("goals", &R::goals),
      F("blockers", &R::blockers),
  };
  return table;
}

// Stops at the first fault, and the order matters: the sides are checked before max_holes() and
// the hole coordinates are measured against them, and `colours` before the goals' colours are.
std::string LevelData::Problem() const {
  auto range = [](const char* member, long value, long low, long high) {
    return std::string("member \"") + member + "\": " + std::to_string(value) + " is outside " +
           std::to_string(low) + ".." + std::to_string(high);
  };
  // Only a negative seed can fail; INT64_MAX just completes the range in the message.
  if (seed < 0) return range("seed", static_cast<long>(seed), 0, INT64_MAX);
  if (width < kMinSide || width > kMaxSide) return range("width", width, kMinSide, kMaxSide);
  if (height < kMinSide || height > kMaxSide) return range("height", height, kMinSide, kMaxSide);
  if (colours < kMinColours || colours > kMaxColours)
    return range("colours", colours, kMinColours, kMaxColours);
  // Has to come before limit_type(), which casts the number unchecked. After it, one of the two
  // limit checks below applies: a limit of 5 is fine as moves but too short as seconds.
  if (limitType != 0 && limitType != 1) return range("limitType", limitType, 0, 1);
  if (limit_type() == LimitType::kMoves && (limit < 1 || limit > kMaxMoves))
    return range("limit", limit, 1, kMaxMoves);
  if (limit_type() == LimitType::kTime && (limit < kMinSeconds || limit > kMaxSeconds))
    return range("limit", limit, kMinSeconds, kMaxSeconds);
  // The exact size is settled first because the next check indexes all three scores.
  if (stars.size() != 3)
    return "member \"stars\": three scores expected, got " + std::to_string(stars.size());
  // Equal scores are refused too: 4100, 4100, 9800 fails. With the first at least 1 and the rest
  // rising, all are positive.
  if (stars[0] < 1 || stars[0] >= stars[1] || stars[1] >= stars[2])
    return "member \"stars\": the scores must be positive and rising";
  // The division rounds down: an 8x8 board allows 64 / 3 = 21 holes, a 5x5 board 25 / 3 = 8.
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
    // insert() reports false in `second` when the pair is already there. The finished set also
    // serves the blocker check.
    if (!seen.insert({x, y}).second) return where + "the same hole twice";
  }
  if (bombs < 0 || bombs > kMaxBombs) return range("bombs", bombs, 0, kMaxBombs);
  // The timer matters only when there are bombs, so the defaults of 0 bombs and timer 0 pass.
  if (bombs > 0 && (bombTimer < 1 || bombTimer > kMaxBombTimer))
    return range("bombTimer", bombTimer, 1, kMaxBombTimer);
  return GoalsAndBlockersProblem(seen);
}

// Expects width, height and colours to have passed Problem() already. Blockers are gone through
// before goals, because a jelly goal depends on `has_jelly`.
std::string LevelData::GoalsAndBlockersProblem(const std::set<std::pair<int, int>>& holes) const {
  auto range = [](const std::string& member, long value, long low, long high) {
    return "member \"" + member + "\": " + std::to_string(value) + " is outside " +
           std::to_string(low) + ".." + std::to_string(high);
  };
  bool has_jelly = false;
  // Which cell holds which of the kinds that exclude each other (all but jelly).
  std::set<std::pair<int, int>> taken;
  for (size_t i = 0; i < blockers.size(); ++i) {
    const LevelBlocker& blocker = blockers[i];
    const std::string member = "blockers[" + std::to_string(i) + "]";
    if (!IsBlockerKind(blocker.kind))
      return "member \"" + member + ".kind\": \"" + blocker.kind + "\" is not a blocker (" +
             kBlockerKinds + ")";
    if (HasLayers(blocker.kind) && (blocker.layers < 1 || blocker.layers > 2))
      return range(member + ".layers", blocker.layers, 1, 2);
    // `own` finds a cell repeated within one entry, jelly included; `taken` spans the entries and
    // leaves jelly out. Ice and jelly on [3, 4] therefore pass, while ice and a crate on [3, 4] do
    // not.
    std::set<std::pair<int, int>> own;
    for (size_t k = 0; k < blocker.cells.size(); ++k) {
      const std::string where = "member \"" + member + ".cells[" + std::to_string(k) + "]\": ";
      const auto& cell = blocker.cells[k];
      if (cell.size() != 2) return where + "a cell is [x, y]";
      const std::pair<int, int> at{cell[0], cell[1]};
      if (at.first < 0 || at.second < 0 || at.first >= width || at.second >= height)
        return where + "[" + std::to_string(at.first) + ", " + std::to_string(at.second) +
               "] is off the board";
      if (holes.count(at)) return where + "a hole holds no blocker";
      if (!own.insert(at).second) return where + "the same cell twice";
      if (blocker.kind != "jelly" && !taken.insert(at).second)
        return where + "the cell already holds another blocker";
    }
    // An entry with an empty cell list does not count, so a jelly goal can't rest on it.
    has_jelly |= blocker.kind == "jelly" && !blocker.cells.empty();
  }
  if (static_cast<int>(goals.size()) > kMaxGoals)
    return "member \"goals\": " + std::to_string(goals.size()) + " goals, at most " +
           std::to_string(kMaxGoals);
  for (size_t i = 0; i < goals.size(); ++i) {
    const LevelGoal& goal = goals[i];
    const std::string member = "goals[" + std::to_string(i) + "]";
    if (!IsGoalKind(goal.kind))
      return "member \"" + member + ".kind\": \"" + goal.kind + "\" is not a goal (" + kGoalKinds +
             ")";
    if (goal.kind == "collect") {
      // Colours count from 0: with 5 colours, 0..4 pass, and the default of -1 is refused.
      if (goal.colour < 0 || goal.colour >= colours)
        return range(member + ".colour", goal.colour, 0, colours - 1);
      if (goal.count < 1 || goal.count > kMaxCollect)
        return range(member + ".count", goal.count, 1, kMaxCollect);
    }
    if (goal.kind == "items" && (goal.count < 1 || goal.count > kMaxItems))
      return range(member + ".count", goal.count, 1, kMaxItems);
    if (goal.kind == "jelly" && !has_jelly)
      return "member \"" + member + "\": a jelly goal needs jelly among the blockers";
    // Compares with the earlier goals only, so each pair is checked once. Two collect goals may
    // stand together if their colours differ; other kinds may appear once.
    for (size_t k = 0; k < i; ++k)
      if (goals[k].kind == goal.kind && (goal.kind != "collect" || goals[k].colour == goal.colour))
        return "member \"" + member + "\": the same goal twice";
  }
  return {};
}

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
  out << "],\n  \"bombs\": " << bombs << ",\n  \"bombTimer\": " << bombTimer << ",\n  \"goals\": [";
  for (size_t i = 0; i < goals.size(); ++i) {
    const LevelGoal& goal = goals[i];
    // Members that a kind does not use are left out: jelly is written with its kind alone, items
    // with a count, collect with colour and count.
    out << (i ? ", " : "") << "{\"kind\": \"" << goal.kind << "\"";
    if (goal.kind == "collect") out << ", \"colour\": " << goal.colour;
    if (goal.kind != "jelly") out << ", \"count\": " << goal.count;
    out << "}";
  }
  out << "],\n  \"blockers\": [";
  for (size_t i = 0; i < blockers.size(); ++i) {
    const LevelBlocker& blocker = blockers[i];
    out << (i ? "," : "") << "\n    {\"kind\": \"" << blocker.kind << "\"";
    if (HasLayers(blocker.kind)) out << ", \"layers\": " << blocker.layers;
    out << ", \"cells\": [";
    for (size_t k = 0; k < blocker.cells.size(); ++k) {
      out << (k ? ", " : "") << "[";
      for (size_t j = 0; j < blocker.cells[k].size(); ++j)
        out << (j ? ", " : "") << blocker.cells[k][j];
      out << "]";
    }
    out << "]}";
  }
  // The closing bracket gets its own line only after at least one blocker; an empty list stays
  // "[]".
  out << (blockers.empty() ? "" : "\n  ") << "]\n}\n";
  return out.str();
}

}  // namespace tb
