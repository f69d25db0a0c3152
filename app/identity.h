#pragma once

// The game's name and one line about it, for --help and --version (the launcher answers them
// too).
namespace tb {
inline constexpr char kGameProgram[] = "tilebloom";
inline constexpr char kGameSummary[] =
    "a casual match-3 game (--scene demo opens the engine's showcase)";
}  // namespace tb
