#pragma once

// The design of the game's 699 levels. A level's make-up (shape, colours, goals, blockers,
// bombs, kind of limit) follows from its number alone; its limit and star scores are then tuned
// by playing it with the level bot (tools/level_bot), so that the bot's win rate follows the
// curve below. The committed files in assets/levels hold the tuned levels, and
// assets/levels/difficulty.tsv what the bot measured on them.
//
// Make-up (t = (level - 1) / 50, a tier of fifty levels):
//  - colours: five up to level 30; after that a growing share of levels (30 % rising to 85 %)
//    uses six; shape: from level 15 a growing share of boards has holes, from level 40 some
//    boards are narrower than 8;
//  - limit: about one level in eight is timed; the others count moves;
//  - goals come in one at a time, each first on a level of its own: colours to collect (5),
//    jelly (8), items to bring down (16); after its first level a goal appears on a share of the
//    levels, two goals together from level 50, two-layer jelly from level 45;
//  - blockers likewise: ice (12), crates (20), locked pieces (28), weed (35); two-layer ice from
//    level 45; the share of levels with a blocker and the number of cells grow with the tiers;
//    jelly lies on cells without another blocker, and a jelly level has no weed;
//  - bombs: from level 25 every fifth level (and from tier 4 every third) keeps 1 to 4 bombs.
//
// Tuning, against the weaker of the bot's two players (the hint follower), over kAttempts deals:
//  - a score level keeps its designed number of moves (30 falling by one a tier to 20; a time
//    level 75 to 120 seconds) and its first star is set where the wanted share of attempts
//    reaches it;
//  - a level with goals asks a first star of a quarter of what the bot scores when the goals are
//    met, and gets the fewest moves (or seconds, at the bot's pace) with which the wanted share
//    of attempts meets them; a level that needs more than kMaxTunedMoves gets longer bomb timers
//    when its bombs end too many attempts, else smaller goals;
//  - stars two and three: the third is reached by the best kThreeStarShare of the bot's wins,
//    bonuses included as the game pays them (moves left on move levels only), the second half-way.
//
// The curve (wanted win rate of the hint follower), in TargetWinRate():
//  - levels 1..10 are the easy start: 0.95;
//  - then each run of ten levels rises in difficulty, 0.035 per level, from a base that falls
//    from 0.92 at level 11 to 0.75 at level 699; the tenth of each run is a hard one (base - 0.40)
//    and the level after it a relief (the base again): a saw-tooth;
//  - never below kFloor nor above kCeiling.

#include <string>
#include <vector>

#include "kit/level/level_data.h"
#include "tools/level_bot/level_bot.h"

namespace tb::levelgen {

inline constexpr int kAttempts = 100;
inline constexpr int kMaxTunedMoves = 60;
inline constexpr double kThreeStarShare = 0.35;
inline constexpr double kFloor = 0.30;
inline constexpr double kCeiling = 0.97;

double TargetWinRate(int level);

// The level's make-up, with its designed limit and provisional stars (not yet tuned).
LevelData DesignLevel(int level);
// Whether two levels have the same make-up: everything but what the tuning sets (limit, stars,
// bomb timers, the size of the goals and of their jelly).
bool SameMakeUp(const LevelData& a, const LevelData& b);

struct Tuned {
  LevelData data;
  double target = 0;
  bot::Summary hint;
  bot::Summary greedy;
};

Tuned TuneLevel(int level, int attempts = kAttempts);

// One line of assets/levels/difficulty.tsv, and its header.
std::string TableHeader();
std::string TableRow(const Tuned& tuned);

// A line of the table, read back.
struct TableEntry {
  int level = 0;
  double target = 0;
  double hint_win = 0;
  double hint_three_stars = 0;
  double greedy_win = 0;
  double greedy_three_stars = 0;
};
// False when the line is not a row of the table.
bool ParseTableRow(const std::string& line, TableEntry& out);

}  // namespace tb::levelgen
