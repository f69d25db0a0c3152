#pragma once

// The kit's sounds by role. A role may have several entries (two swishes, two game-over
// sounds): screens name the entry they want, counting from 0. Playing goes through the sound
// player of the running world, so the player's "Sound" switch silences every one of them.
//
// One role plays at most once per frame: a cascade that clears five groups at once is one
// match sound, not five stacked on top of each other.

#include <string>
#include <vector>

namespace tb {

enum class SoundRole {
  kClick,
  kSwish,     // menus moving in and out
  kGameOver,  // the first when a level is lost, the second with the game-over menu
  kTimeOut,   // a time level's start and its last seconds
  kMatch,
  kSpecial,  // a special piece made or fired
  kWin,
  kSwap,
  kSwapBack,  // a swap that makes no match
  kExplosion,
  kStar,
  kCoin,
};

class SoundBank {
 public:
  // The clip names of a role, in entry order.
  static const std::vector<std::string>& Clips(SoundRole role);
  // Every clip the bank may play.
  static std::vector<std::string> AllClips();

  // False when the entry does not exist (logged), the role already played this frame, or the
  // player could not play (sound off, no output).
  static bool Play(SoundRole role, int entry = 0);

  static bool PlayClick() { return Play(SoundRole::kClick); }
};

}  // namespace tb
