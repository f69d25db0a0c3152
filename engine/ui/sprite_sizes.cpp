/*
 * Finds a sprite's size among those set by name, then through the lookup if one is installed.
 */
#include "engine/ui/sprite_sizes.h"

#include "engine/world.h"

namespace tb {

std::optional<Vec2> SpriteSizes::Find(const std::string& sprite) const {
  if (auto it = sizes_.find(sprite); it != sizes_.end()) return it->second;
  if (lookup_) return lookup_(sprite);
  return std::nullopt;
}

SpriteSizes& SpriteSizesOf(World& world) { return world.Global<SpriteSizes>(); }

}  // namespace tb
