/*
 * Picks a level's background by number and puts its sprite and colour on an image, leaving the
 * image alone when no picture fits.
 */
#include "kit/map/level_background.h"

#include <cmath>

#include "engine/ui/image.h"

namespace tb {

int BackgroundIndex(int level) {
  if (level < 1) return -1;
  // Level 20 gives 0.99 and so 0; level 21 gives 1.04 and so 1.
  return static_cast<int>(std::floor(level / 20.0 - 0.01));
}

bool ApplyBackground(Image& image, const std::vector<BackgroundPicture>& pictures, int level) {
  const int index = BackgroundIndex(level);
  if (index < 0 || index >= static_cast<int>(pictures.size())) return false;
  image.set_sprite(pictures[index].sprite);
  image.set_color(pictures[index].color);
  return true;
}

}  // namespace tb
