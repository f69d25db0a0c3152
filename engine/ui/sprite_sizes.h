#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/math.h"

namespace tb {

class World;

// Native sizes of sprites (canvas units at scale 1), for Image::SetNativeSize. Whoever owns the
// pictures (the renderer's sprite registry, the art library) installs a lookup; tests and
// headless layouts set sizes by name. A size set by name wins over the lookup.
class SpriteSizes {
 public:
  using Lookup = std::function<std::optional<Vec2>(const std::string& sprite)>;

  void Set(const std::string& sprite, Vec2 size) { sizes_[sprite] = size; }
  void set_lookup(Lookup lookup) { lookup_ = std::move(lookup); }
  std::optional<Vec2> Find(const std::string& sprite) const;

 private:
  std::map<std::string, Vec2, std::less<>> sizes_;
  Lookup lookup_;
};

// The sizes of `world` (one per world).
SpriteSizes& SpriteSizesOf(World& world);

}  // namespace tb
