#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/sprite.h"

namespace tb {

// Makes the sprite of one built-in picture name; nullptr for a name the game has no picture for.
std::shared_ptr<const Sprite> GenerateSprite(const std::string& name);
// Every built-in picture name, in a stable order (for tools and tests).
const std::vector<std::string>& GeneratedSpriteNames();

// Installs the generated pictures and sounds as the engine's built-in sprites and clips. Cheap
// and idempotent: each picture is made on first use and kept in memory for the process. A
// picture is painted once per machine and generator version, then read from the cache folder
// (see art_cache.h).
void InstallGeneratedArt();

// Makes every built-in picture and sound now, on a few threads, and returns when all are made:
// run beside the window's opening, so that the first frame finds them ready.
void PrepareGeneratedArt();

}  // namespace tb
