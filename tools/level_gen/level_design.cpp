/*
 * Builds levels from their number and tunes them by simulated play. TuneLevel() takes the make-up
 * from DesignLevel(), reads the first star and the limit off the hint follower's traces, and then
 * sets the other stars from full attempts. The outcome goes into a Tuned, which TableRow() writes
 * as one line of tab-separated text and ParseTableRow() reads back in part. One random stream runs
 * from DesignLevel() through AddGoalsAndBlockers() into PickCells(), so the number and order of
 * its draws belong to the design: one extra draw changes whatever is drawn after it.
 */
#include "tools/level_gen/level_design.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "kit/board/board.h"
#include "kit/board/board_random.h"
#include "kit/level/level_loader.h"
#include "kit/level/tutorial.h"

namespace tb::levelgen {
namespace {

using Cells = std::vector<std::vector<int32_t>>;

// The first level of each goal and blocker is its tutorial's.
const int kFirstCollect = TutorialLevel(TutorialTopic::kCollect);
const int kFirstJelly = TutorialLevel(TutorialTopic::kJelly);
const int kFirstIce = TutorialLevel(TutorialTopic::kIce);
const int kFirstItems = TutorialLevel(TutorialTopic::kItems);
const int kFirstCrate = TutorialLevel(TutorialTopic::kCrate);
const int kFirstLock = TutorialLevel(TutorialTopic::kLock);
const int kFirstWeed = TutorialLevel(TutorialTopic::kWeed);
constexpr int kFirstTwoLayers = 45;
constexpr int kFirstTwoGoals = 50;
constexpr int kFirstTwoBlockers = 60;

// Skips a cell that is already listed, so shapes can be combined without listing a hole twice.
void Add(Cells& cells, int x, int y) {
  for (const auto& c : cells)
    if (c[0] == x && c[1] == y) return;
  cells.push_back({x, y});
}

// Symmetric board shapes; each leaves every column and row with playable cells.
Cells Shape(int kind, int w, int h) {
  Cells holes;
  // On an 8 by 8 board both are 4, so the centre block covers columns and rows 3 and 4.
  const int cx = w / 2;
  const int cy = h / 2;
  switch (kind) {
    case 0:  // corners
      for (const int x : {0, w - 1})
        for (const int y : {0, h - 1}) Add(holes, x, y);
      break;
    // Three holes a corner: at the top left (0,0), (1,0) and (0,1).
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
    // Reached by kind 7. On an 8 by 8 board the holes are (2,3), (5,4), (4,2) and (3,5).
    default:  // a ring of four around the centre
      Add(holes, cx - 2, cy - 1);
      Add(holes, cx + 1, cy);
      Add(holes, cx, cy - 2);
      Add(holes, cx - 1, cy + 1);
      break;
  }
  return holes;
}
// The kinds Shape() tells apart, its default included. Raise it with each new case, or the random
// choice never reaches that case.
constexpr int kShapes = 8;

// 1234 becomes 1200, and anything below 50 becomes 50. Rounding down means that a score of at
// least 50 still reaches the threshold made from it.
int RoundDown50(double value) {
  return std::max(50, static_cast<int>(std::floor(value / 50)) * 50);
}
// To the nearest 50, halves upwards: 1220 becomes 1200 and 1225 becomes 1250. The result is at
// least 50.
int RoundTo50(double value) { return std::max(50, static_cast<int>(std::lround(value / 50)) * 50); }

// `count` distinct playable cells from row `min_row` down, none of them in `taken`; mirrored
// across the board's middle column where the count allows, as level designers like it.
Cells PickCells(board::BoardRandom& random, const LevelData& data, int count, int min_row,
                std::set<std::pair<int, int>>& taken) {
  std::set<std::pair<int, int>> holes;
  for (const auto& h : data.holes) holes.insert({h[0], h[1]});
  std::vector<std::pair<int, int>> free;
  for (int y = min_row; y < data.height; ++y)
    for (int x = 0; x < data.width; ++x)
      if (!holes.count({x, y}) && !taken.count({x, y})) free.push_back({x, y});
  Cells out;
  // Ends early when the free cells run out, so the caller can get fewer cells than it asked for.
  while (static_cast<int>(out.size()) < count && !free.empty()) {
    const int pick = random.Below(static_cast<int>(free.size()));
    // Copied out of the list, because the loop below erases from it.
    const auto [x, y] = free[pick];
    // On a width of 8, column 2 brings column 5 with it. The mirror cell is left out when it is a
    // hole, is taken, or would exceed the count; a cell in the middle column is its own mirror and
    // is no longer found the second time.
    for (const auto& cell : {std::pair{x, y}, std::pair{data.width - 1 - x, y}}) {
      const auto at = std::find(free.begin(), free.end(), cell);
      if (at == free.end() || static_cast<int>(out.size()) >= count) continue;
      out.push_back({cell.first, cell.second});
      // Records the cell for the caller too, so later picks with the same set stay clear of it.
      taken.insert(cell);
      free.erase(at);
    }
  }
  return out;
}

// The level's goals and blockers, introduced one by one.
void AddGoalsAndBlockers(board::BoardRandom& random, LevelData& data, int tier) {
  const int level = data.level;
  // These pools hold the kinds whose first level has been reached. The draws below choose from
  // them, so their order is part of the design as well.
  std::vector<std::string> goal_kinds;
  if (level >= kFirstCollect) goal_kinds.push_back("collect");
  if (level >= kFirstJelly) goal_kinds.push_back("jelly");
  if (level >= kFirstItems) goal_kinds.push_back("items");
  std::vector<std::string> blocker_kinds;
  if (level >= kFirstIce) blocker_kinds.push_back("ice");
  if (level >= kFirstCrate) blocker_kinds.push_back("crate");
  if (level >= kFirstLock) blocker_kinds.push_back("lock");
  if (level >= kFirstWeed) blocker_kinds.push_back("weed");

  std::vector<std::string> goals;
  std::vector<std::string> blockers;
  // A first level shows its new thing alone.
  for (const auto& [first, kind] :
       {std::pair{kFirstCollect, "collect"}, {kFirstJelly, "jelly"}, {kFirstItems, "items"}})
    if (level == first) goals.push_back(kind);
  for (const auto& [first, kind] : {std::pair{kFirstIce, "ice"},
                                    {kFirstCrate, "crate"},
                                    {kFirstLock, "lock"},
                                    {kFirstWeed, "weed"}})
    if (level == first) blockers.push_back(kind);
  // On a first level the random choice is skipped altogether: a new goal comes without a blocker,
  // and a new blocker without a goal.
  const bool first_level = !goals.empty() || !blockers.empty();
  if (!first_level) {
    // About 30 in 100 of these levels get no goal here and are tuned later as pure score levels.
    if (!goal_kinds.empty() && random.Below(100) < 70) {
      goals.push_back(goal_kinds[random.Below(static_cast<int>(goal_kinds.size()))]);
      // The size check matters: with a single kind in the pool, the redraw below would never find
      // a different one.
      if (level >= kFirstTwoGoals && goal_kinds.size() > 1 && random.Below(100) < 25) {
        std::string second = goals.front();
        while (second == goals.front())
          second = goal_kinds[random.Below(static_cast<int>(goal_kinds.size()))];
        goals.push_back(second);
      }
    }
    // The share is 35 in 100 in tier 0 and reaches its cap of 75 in tier 8.
    if (!blocker_kinds.empty() && random.Below(100) < std::min(75, 35 + 5 * tier)) {
      blockers.push_back(blocker_kinds[random.Below(static_cast<int>(blocker_kinds.size()))]);
      if (level >= kFirstTwoBlockers && blocker_kinds.size() > 1 && random.Below(100) < 20) {
        std::string second = blockers.front();
        while (second == blockers.front())
          second = blocker_kinds[random.Below(static_cast<int>(blocker_kinds.size()))];
        blockers.push_back(second);
      }
    }
  }
  // Weed over jelly buries it for good in the hands of a player who does not aim at the weed.
  if (std::find(goals.begin(), goals.end(), "jelly") != goals.end())
    std::erase(blockers, std::string("weed"));
  const bool two_layers_allowed = level >= kFirstTwoLayers;
  // Shared by the blockers and then the jelly. Blockers are placed first, so jelly gets only cells
  // they left free.
  std::set<std::pair<int, int>> taken;
  for (const std::string& kind : blockers) {
    LevelBlocker blocker;
    blocker.kind = kind;
    // Weed grows from 2 cells to 6 in tier 12, the other kinds from 4 to 14 in tier 10.
    const int cells = kind == "weed" ? 2 + std::min(4, tier / 3) : std::min(14, 4 + tier);
    // Weed keeps to the two bottom rows, crates start at row 3, ice and locks at row 2.
    const int min_row = kind == "weed" ? data.height - 2 : kind == "crate" ? 3 : 2;
    if (kind == "ice") blocker.layers = two_layers_allowed && random.Below(100) < 35 ? 2 : 1;
    blocker.cells = PickCells(random, data, cells, min_row, taken);
    data.blockers.push_back(std::move(blocker));
  }
  for (const std::string& kind : goals) {
    LevelGoal goal;
    goal.kind = kind;
    if (kind == "collect") {
      goal.colour = random.Below(data.colours);
      // 12 pieces in tier 0, 15 in tier 1, and the cap of 45 from tier 11 on.
      goal.count = std::min(45, 12 + 3 * tier);
    } else if (kind == "items") {
      goal.count = std::min(6, 2 + tier / 3);
    } else {
      // A jelly goal sets no count of its own; its size is the cells and layers of this blocker.
      // Asking for 8 cells in tier 0, it reaches 24 in tier 8.
      LevelBlocker jelly;
      jelly.kind = "jelly";
      jelly.layers = two_layers_allowed && random.Below(100) < 30 ? 2 : 1;
      // Jelly lies on free cells: the pieces that clear it must be able to get there.
      jelly.cells = PickCells(random, data, std::min(24, 8 + 2 * tier), 1, taken);
      // Put in front, so jelly comes before the other blockers in the level's list.
      data.blockers.insert(data.blockers.begin(), std::move(jelly));
    }
    data.goals.push_back(std::move(goal));
  }
}

// A level's goals made smaller, when the bot cannot meet them within kMaxTunedMoves.
void ShrinkGoals(LevelData& data) {
  for (LevelGoal& goal : data.goals) {
    if (goal.kind == "collect") goal.count = std::max(6, goal.count * 2 / 3);
    if (goal.kind == "items") goal.count = std::max(1, goal.count - 1);
  }
  for (LevelBlocker& blocker : data.blockers) {
    if (blocker.kind != "jelly") continue;
    blocker.layers = 1;
    blocker.cells.resize(std::max<size_t>(4, blocker.cells.size() * 2 / 3));
  }
}

// The clamp keeps the index inside the six letters, whatever colour comes in.
std::string LetterOf(int colour) { return std::string(1, "RGBYPO"[std::clamp(colour, 0, 5)]); }

// Counts the stars again for new thresholds without replaying. This holds as long as the first
// star is unchanged, because that is the only threshold that bears on winning.
std::vector<bot::Attempt> Restar(std::vector<bot::Attempt> attempts, const LevelData& data) {
  for (bot::Attempt& a : attempts) {
    int stars = 0;
    for (const int32_t threshold : data.stars) stars += a.score >= threshold ? 1 : 0;
    a.stars = a.won ? std::min(3, stars) : 0;
  }
  return attempts;
}

}  // namespace

double TargetWinRate(int level) {
  if (level <= 10) return 0.95;
  // Level 19 is at position 8 and gets about 0.918 - 0.28 = 0.64; level 20, the hard one, gets
  // about 0.52; level 21 is back at the base.
  const double base = 0.92 - 0.17 * (level - 11) / 688.0;
  const int position = (level - 1) % 10;  // 0: the relief after a hard level, 9: the hard one
  const double rate = position == 9 ? base - 0.40 : base - 0.035 * position;
  return std::clamp(rate, kFloor, kCeiling);
}

LevelData DesignLevel(int level) {
  // Seeded from the level number alone, so a level is designed the same way on each run. Other
  // constants here would redesign the levels.
  board::BoardRandom random(static_cast<uint64_t>(level) * 0x9E3779B1u + 17);
  // Integer division: levels 1 to 50 are tier 0, level 51 starts tier 1, and level 699 is in tier
  // 13.
  const int tier = (level - 1) / 50;
  LevelData data;
  data.level = level;

  const int six_share = level <= 30 ? 0 : std::min(85, 30 + 5 * tier);
  // The draw is made even when the share is 0, so it uses up one number of the stream at every
  // level.
  data.colours = random.Below(100) < six_share ? 6 : 5;

  data.width = 8;
  data.height = 8;
  if (level >= 40 && random.Below(100) < 15) data.width = 7;
  const int hole_share = level < 15 ? 0 : std::min(70, 20 + 4 * tier);
  if (random.Below(100) < hole_share) {
    // Below level 60 only the first three shapes can come up: corners, cut corners and the centre
    // block.
    const int max_kind = level < 60 ? 3 : kShapes;
    data.holes = Shape(random.Below(max_kind), data.width, data.height);
  }

  // Levels 6, 14, 22 and so on.
  const bool timed = level >= 6 && level % 8 == 6;
  if (timed) {
    data.limitType = static_cast<int32_t>(LimitType::kTime);
    // 120 seconds in tier 0 and 3 fewer for each tier, with 15 added for six colours, as move
    // levels get 3 moves more.
    data.limit = 120 - std::min(45, 3 * tier) + (data.colours == 6 ? 15 : 0);
  } else {
    int moves = 30 - std::min(10, tier);
    if (data.colours == 6) moves += 3;
    data.limit = moves;
  }

  const bool bomb_level = level >= 25 && (level % 5 == 0 || (tier >= 4 && level % 3 == 0));
  if (bomb_level) {
    // One bomb up to tier 2, then one more every three tiers, to 4 from tier 9. The timer falls
    // from 22 to 10 in tier 12.
    data.bombs = 1 + std::min(3, tier / 3);
    data.bombTimer = std::max(10, 22 - tier);
  }
  AddGoalsAndBlockers(random, data, tier);

  // A seed whose deal is playable; the loader refuses shapes without one.
  data.seed = static_cast<int64_t>(random.Next() >> 33);
  // Placeholders in rising order; TuneLevel() replaces them.
  data.stars = {1, 2, 3};
  // Tries one seed after another. On the 201st refusal the blockers and goals are dropped, which
  // leaves a score level on the same shape, and the search goes on. The loop has no other end, so
  // the shape itself must allow a deal.
  for (int tries = 0; !LevelLoader::DealBoard(data); ++tries) {
    ++data.seed;
    if (tries == 200) {
      data.blockers.clear();
      data.goals.clear();
    }
  }
  return data;
}

// Blanks the tuned values in copies of both levels and compares their JSON. Jelly is reduced to
// its kind, because ShrinkGoals() changes both its cells and its layers. The seed stays in, so the
// same design with another deal counts as different.
bool SameMakeUp(const LevelData& a, const LevelData& b) {
  auto bare = [](LevelData d) {
    d.limit = 0;
    d.stars.clear();
    d.bombTimer = 0;
    for (LevelGoal& goal : d.goals) goal.count = 0;
    for (LevelBlocker& blocker : d.blockers)
      if (blocker.kind == "jelly") blocker = LevelBlocker{.kind = "jelly"};
    return d.ToJson();
  };
  return bare(a) == bare(b);
}

Tuned TuneLevel(int level, int attempts) {
  Tuned tuned;
  tuned.target = TargetWinRate(level);
  LevelData data = DesignLevel(level);
  // The number of attempts that must win: a target of 0.95 over 100 attempts gives 95. At least 1,
  // since it is used below as an index plus one.
  const int wanted = std::max(1, static_cast<int>(std::lround(tuned.target * attempts)));
  const bool timed = data.limit_type() == LimitType::kTime;
  for (int round = 0;; ++round) {
    if (data.goals.empty()) {
      // The moves stay; the first star goes where `wanted` attempts reach it in them.
      const int moves = bot::MovesFor(data);
      std::vector<int> reach;
      for (int k = 0; k < attempts; ++k) {
        // Without goals of its own the level counts as met from the first move. Passing `moves` as
        // after_goals as well keeps the trace from stopping before the limit.
        const bot::Trace trace =
            bot::TraceAttempt(data, bot::Player::kHintFollower, k, moves, moves);
        // The move that let the bomb expire does not count: with bomb_move 7, the score after
        // index 6 is the last usable one.
        const int usable =
            trace.bomb_move >= 0 ? trace.bomb_move : static_cast<int>(trace.score.size());
        reach.push_back(usable > 0 ? trace.score[usable - 1] : 0);
      }
      // Best first, so the entry at wanted - 1 is a score that `wanted` attempts reach. Rounding
      // it down keeps them above the star.
      std::sort(reach.rbegin(), reach.rend());
      data.stars = {RoundDown50(reach[wanted - 1]), 0, 0};
      break;
    }
    // A first star of a quarter of the score with which the goals are met; then the fewest
    // moves with which `wanted` attempts meet every goal.
    std::vector<bot::Trace> traces;
    std::vector<int> at_goals;
    for (int k = 0; k < attempts; ++k) {
      // Runs well past the longest limit allowed, and 12 moves past the goals, so that an attempt
      // whose goals are met before its score is high enough can still show when it would win.
      traces.push_back(
          bot::TraceAttempt(data, bot::Player::kHintFollower, k, kMaxTunedMoves + 30, 12));
      const bot::Trace& t = traces.back();
      for (size_t m = 0; m < t.goals_met.size(); ++m)
        if (t.goals_met[m]) {
          at_goals.push_back(t.score[m]);
          break;
        }
    }
    std::sort(at_goals.begin(), at_goals.end());
    // The median of the scores at the goals, divided by four: 6300 gives 1575, rounded down to
    // 1550. If no attempt met the goals, 1000 stands in.
    const int first = RoundDown50(at_goals.empty() ? 1000 : 0.25 * at_goals[at_goals.size() / 2]);
    std::vector<int> win_moves;
    for (const bot::Trace& t : traces)
      for (size_t m = 0; m < t.goals_met.size(); ++m) {
        // The game checks the bomb before the goals, so the move at bomb_move can no longer win.
        if (t.bomb_move >= 0 && static_cast<int>(m) >= t.bomb_move) break;
        if (t.goals_met[m] && t.score[m] >= first) {
          // Index 0 is the state after one move, hence the 1 added.
          win_moves.push_back(static_cast<int>(m) + 1);
          break;
        }
      }
    std::sort(win_moves.begin(), win_moves.end());
    const bool enough = static_cast<int>(win_moves.size()) >= wanted;
    // The smallest limit with which `wanted` attempts win: for 70 it is the 70th shortest win. Too
    // few wins give a value just over the maximum, which sends the level into the branch below.
    const int moves = enough ? win_moves[wanted - 1] : kMaxTunedMoves + 1;
    // Rounds 0 to 11 may change the level and trace it afresh; round 12 accepts what it finds,
    // with the limit clamped, so the loop ends.
    if (moves > kMaxTunedMoves && round < 12) {
      // Bombs that end too many attempts get longer timers; the goals shrink too once that
      // alone has not been enough, or when the bombs were not the reason.
      int bombed = 0;
      for (const bot::Trace& t : traces) bombed += t.bomb_move >= 0 ? 1 : 0;
      // With 70 wins wanted from 100 attempts, more than 30 lost to bombs put the target out of
      // reach whatever the limit. Once the timer is at its maximum, the goals have to give way
      // instead.
      const bool bombs_to_blame =
          data.bombs > 0 && bombed > attempts - wanted && data.bombTimer < LevelData::kMaxBombTimer;
      if (bombs_to_blame) data.bombTimer = std::min(LevelData::kMaxBombTimer, data.bombTimer + 8);
      if (!bombs_to_blame || round >= 2) ShrinkGoals(data);
      continue;
    }
    const int limit = std::clamp(moves, 5, kMaxTunedMoves);
    // 25 moves become 75 seconds, which MovesFor() turns back into 25 moves, unless the clamp to
    // the allowed seconds steps in.
    data.limit = timed ? std::clamp(static_cast<int>(std::ceil(limit * bot::kSecondsPerMove)),
                                    LevelData::kMinSeconds, LevelData::kMaxSeconds)
                       : limit;
    data.stars = {first, 0, 0};
    break;
  }
  // Stars two and three from the bot's final scores, as the game pays them.
  data.stars = {data.stars[0], data.stars[0] + 1, data.stars[0] + 2};
  std::vector<bot::Attempt> hint = bot::PlayMany(data, bot::Player::kHintFollower, attempts);
  std::vector<int> won;
  for (const bot::Attempt& a : hint)
    if (a.won) won.push_back(a.score);
  std::sort(won.rbegin(), won.rend());
  const int first = data.stars[0];
  // At least 100 above the first star, which leaves the second 50 on either side. Otherwise the
  // bounds of the clamp below could cross.
  int third = first + 100;
  if (!won.empty()) {
    // Of 80 wins the best 28 count, so the third star is the 28th best score, rounded down. A
    // single win is enough to set it.
    const size_t best = std::max<size_t>(1, std::lround(kThreeStarShare * won.size()));
    third = std::max(third, RoundDown50(won[best - 1]));
  }
  // With a first star of 1000 and a third of 2350, the middle is 1675 and the second star becomes
  // 1700.
  const int second = std::clamp(RoundTo50((first + third) / 2.0), first + 50, third - 50);
  data.stars = {first, second, third};
  tuned.data = data;
  // The hint follower's attempts were played under the provisional stars, so they are counted
  // again here. The greedy player's are played under the final ones.
  tuned.hint = bot::Summarise(Restar(std::move(hint), data));
  tuned.greedy = bot::Summarise(bot::PlayMany(data, bot::Player::kGreedy, attempts));
  return tuned;
}

// Column order is a contract: TableRow() writes these 14 fields in this order, and ParseTableRow()
// picks them by position.
std::string TableHeader() {
  return "level\tlimit\tstars\tgoals\tblockers\tbombs\ttarget\thint_win\thint_3stars\t"
         "greedy_win\tgreedy_3stars\tscore_p10\tscore_p50\tscore_p90";
}

std::string TableRow(const Tuned& t) {
  const LevelData& d = t.data;
  std::ostringstream out;
  out << d.level << '\t' << d.limit << (d.limit_type() == LimitType::kTime ? "s" : " moves") << '\t'
      << d.stars[0] << '/' << d.stars[1] << '/' << d.stars[2] << '\t';
  // Every level has its score goal, so the field starts with it: 15 pieces of colour 0 to collect
  // give "score+collect:15R".
  std::string goals = "score";
  for (const LevelGoal& g : d.goals) {
    goals += "+" + g.kind;
    if (g.kind == "collect") goals += ":" + std::to_string(g.count) + LetterOf(g.colour);
    if (g.kind == "items") goals += ":" + std::to_string(g.count);
  }
  out << goals << '\t';
  std::string blockers;
  for (const LevelBlocker& b : d.blockers) {
    if (!blockers.empty()) blockers += ",";
    // Two layers of ice on 10 cells are written "icex2:10".
    blockers += b.kind + (b.layers > 1 ? "x2" : "") + ":" + std::to_string(b.cells.size());
  }
  out << (blockers.empty() ? "-" : blockers) << '\t' << d.bombs << '\t';
  char numbers[160];
  // The percentiles are those of the hint follower; the greedy player's are not in the table.
  std::snprintf(numbers, sizeof numbers, "%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%d\t%d\t%d", t.target,
                t.hint.win_rate, t.hint.three_star_rate, t.greedy.win_rate,
                t.greedy.three_star_rate, t.hint.score_p10, t.hint.score_p50, t.hint.score_p90);
  out << numbers;
  return out.str();
}

bool ParseTableRow(const std::string& line, TableEntry& out) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  // The header has 14 fields too. It is turned down later, when std::stoi throws on the word
  // "level".
  if (fields.size() != 14) return false;
  try {
    out.level = std::stoi(fields[0]);
    out.target = std::stod(fields[6]);
    out.hint_win = std::stod(fields[7]);
    out.hint_three_stars = std::stod(fields[8]);
    out.greedy_win = std::stod(fields[9]);
    out.greedy_three_stars = std::stod(fields[10]);
  } catch (const std::exception&) {
    // The fields read before the failure have already been written to `out`, so its content counts
    // only when the result is true.
    return false;
  }
  return true;
}

}  // namespace tb::levelgen
