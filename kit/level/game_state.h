#pragma once

#include <cstdint>

namespace tb {

// The level controller's state; the numbers are what the screens read and write.
enum class GameState : int32_t {
  kMap = 0,
  kPrepareGame = 1,
  kRegenLevel = 2,
  kTutorial = 3,
  kPause = 4,
  kPlaying = 5,
  kPreFailed = 6,
  kGameOver = 7,
  kChangeSubLevel = 8,
  kPreWinAnimations = 9,
  kWin = 10,
  kWaitForPopup = 11,
  kWaitAfterClose = 12,
  kBlockedGame = 13,
  kBombFailed = 14,
};

inline constexpr int kLastGameState = 14;

// Why a level failed: the word the failed banner shows.
enum class FailReason : int32_t { kNone, kOutOfMoves, kOutOfTime, kBombExploded };

}  // namespace tb
