#pragma once

#include <functional>

namespace tb {

class Node;
class World;

// The scene "game": the level map, or one level from its start to a win or a loss. Moving
// between the map and a level reloads "game"; a one-shot flag says which level the next load
// opens (OpenLevel), and the level-restart object reopens a retried level. Without either the
// map shows, with the latest reached level in view. The menus around a level are the kit's,
// handled by the level flow (level/animation_event_manager.h).
//
// Until the player's record arrives through the local data sync, a fresh world plays offline:
// level 1 reached, five lives and three of each boost, and a won level advances the reached
// level by one.
//
// Paths for scripts:
//   map:    "LevelsMap/CanvasMap/BackGround/LevelMap/Content/MapNode_<n>",
//           "LevelsMap/CanvasMap/BackGround/MapTop/Level/Level" (and "Lives", "Gems/GemsNum",
//           "Gold/Golds"), "LevelsMap/CanvasMap/BackGround/StartGameButton",
//           "LevelsMap/CanvasMap/BackGround/Entries" (the other screens' buttons)
//   menus:  "CanvasGlobal/MenuPlay/Image/Play", ".../Boosters/Boost1..3",
//   "CanvasGlobal/MenuComplete/
//           Image/Buttons/GetReward", ".../Next", "CanvasGlobal/MenuFailed/Image/Buttons/Again"
//           (all of kit/menus/level_menus.h)
//   level:  "GameCanvas/Level/BoardView", "GameCanvas/Level/LevelHud",
//           "GameCanvas/Level/Boosts/Boost_<Kind>", "GameCanvas/Level/Back"
void RegisterGameScene(World& world);
void BuildGameScene(World& world);
// Loads "game" at the end of this frame with `level` open.
void OpenLevel(World& world, int level);

// Adds a button of another screen to the map: `build` runs on every map build with the map's
// entries group, and adds its button there.
using MapEntryBuilder = std::function<void(Node& entries)>;
void AddMapEntry(World& world, MapEntryBuilder build);

// Adds the scripted-run verbs "open_level N" (loads "game" with level N open), "open_map"
// (loads "game" on its map) and "open_menu NAME" (shows the level's menu of that object name,
// "MenuPreGameOver" for one).
void RegisterGameScriptVerbs();

}  // namespace tb
