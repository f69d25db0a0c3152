#pragma once

// How many levels the game has: the client ships level 1 to kLevelCount (assets/levels/), and
// the development server lets a player go no further, so that the last level won is the last
// level either side knows.

namespace tb {

inline constexpr int kLevelCount = 699;

}  // namespace tb
