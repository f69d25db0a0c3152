/*
 * Carries a level number across a scene load: Create() stores it on a node kept through the load,
 * and Take() hands it out once.
 */
#include "kit/level/level_restart.h"

#include "engine/node.h"
#include "engine/world.h"

namespace tb {

LevelRestart& LevelRestart::Create(int level) {
  World& world = World::Current();
  Node* node = world.CreateNode("LevelRestart");
  world.DontDestroyOnLoad(node);
  auto* restart = node->AddComponent<LevelRestart>();
  restart->level_ = level;
  return *restart;
}

std::optional<int> LevelRestart::Take() {
  for (LevelRestart* restart : World::Current().FindComponents<LevelRestart>(true)) {
    if (restart->taken_) continue;
    // Makes a later Take() skip this object if the search still finds it.
    restart->taken_ = true;
    restart->node().Destroy();
    return restart->level_;
  }
  return std::nullopt;
}

}  // namespace tb
