#pragma once

namespace tb {

class World;

// The scene "game": the level map, or one level from its start to a win or a loss. Moving
// between the map and a level reloads "game"; a one-shot flag says which level the next load
// opens (OpenLevel), and the level-restart object reopens a retried level. Without either the
// map shows, with the latest reached level in view.
//
// Until the player's record arrives through the local data sync, a fresh world plays offline:
// level 1 reached, five lives and three of each boost, and a won level advances the reached
// level by one.
//
// Paths for scripts:
//   map:    "GameCanvas/LevelMap/Content/MapNode_<n>", "GameCanvas/MapTop/Lifes",
//           "GameCanvas/Play", "LevelStart/Box/Play", "LevelStart/Box/Close"
//   level:  "GameCanvas/Level/BoardView", "GameCanvas/Level/LevelHud",
//           "GameCanvas/Level/Boosts/Boost_<Kind>", "GameCanvas/Level/Back",
//           "FailedWord", "LevelEnd/Box/Title", "LevelEnd/Box/Score", "LevelEnd/Box/Next",
//           "LevelEnd/Box/Retry", "LevelEnd/Box/Map"
void RegisterGameScene(World& world);
void BuildGameScene(World& world);
// Loads "game" at the end of this frame with `level` open.
void OpenLevel(World& world, int level);

// Adds the scripted-run verbs "open_level N" (loads "game" with level N open) and "open_map"
// (loads "game" on its map).
void RegisterGameScriptVerbs();

}  // namespace tb
