#pragma once

#include <optional>

#include "engine/component.h"

namespace tb {

// Made before the game scene reloads for a retry, so that the new scene reopens the same
// level at once instead of showing the map. It survives the load on its own node
// ("LevelRestart") and is used up by the first Take().
class LevelRestart : public Component {
 public:
  static LevelRestart& Create(int level);
  // The level to reopen, removing the object; none when there is none.
  static std::optional<int> Take();

  int level() const { return level_; }

 private:
  int level_ = 0;
  bool taken_ = false;
};

}  // namespace tb
