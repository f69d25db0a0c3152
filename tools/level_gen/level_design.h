#pragma once

// The design of the game's 699 levels: every level's data follows from its number alone, so
// the committed files in assets/levels can be made again and checked against this code.
//
// How difficulty rises (t = (level - 1) / 50, a tier of fifty levels):
//  - colours: five up to level 30; after that a growing share of levels (30 % rising to 85 %)
//    uses six, which makes matches rarer;
//  - shape: from level 15 a growing share of boards has holes (cut corners, a centre block,
//    notches, pillars), and from level 40 some boards are narrower than 8;
//  - limit: about one level in eight is timed (75 to 120 seconds); the others have 30 moves,
//    falling by one per tier to 20, with a breather (+5) every tenth level and a squeeze (-2) on
//    the levels just before it;
//  - bombs: from level 25 every fifth level (and from tier 4 every third) keeps 1 to 4 time bombs
//    whose timers shorten with the tiers;
//  - stars: a greedy player (the board's hint) is simulated on three deals of the level; the
//    first star asks for 55 % of its average score at level 1, rising to 90 % at level 699; the
//    third asks 15 % more than the greedy player reaches with the pre-win bonus, the second lies
//    half-way. A bomb level whose bombs beat the greedy player in every deal gets longer timers.

#include "kit/level/level_data.h"

namespace tb::levelgen {

LevelData DesignLevel(int level);

}  // namespace tb::levelgen
