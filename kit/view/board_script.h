#pragma once

// Scripted-run verbs of the board (see engine/script.h):
//   move [TIMEOUT]               waits until the board takes a move, then makes the hint's move
//                                through the board view, as a player's swap (default 30 s)
//   play_level [TIMEOUT]         makes the hint's moves until the level is won (its win
//                                sequence, PreWinAnimations, has begun), has ended (Win or
//                                GameOver) or stopped at its continue offer (PreFailed or
//                                BombFailed) (default 600 s)
//   play_aimlessly [TIMEOUT]     as play_level, but each move is the legal one that scores
//                                least: a level with a fair goal runs out before it is reached
//   wait_state STATE [TIMEOUT]   until the game state is STATE (default 10 s)
//   check_state STATE            fails unless the game state is STATE
// STATE is a game state's name ("Playing", "Win", "GameOver", ...) or number, or several
// joined by "|" ("Win|GameOver"). Time-outs are in seconds of the run's clock.

#include <optional>
#include <string>
#include <vector>

#include "kit/level/game_state.h"

namespace tb {

void RegisterBoardScriptVerbs();

// "Win" → kWin, "10" → kWin, "Win|GameOver" → both; none for a name or number that is no state.
std::optional<std::vector<GameState>> ParseGameStates(const std::string& text);
const char* GameStateName(GameState state);

}  // namespace tb
