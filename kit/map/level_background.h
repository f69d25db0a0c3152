#pragma once

// The background picture of a level, from a list of pictures set up in the scene: every twenty
// levels take the next one (levels 1 to 20 the first, 21 to 40 the second, ...). A level whose
// index lies beyond the list leaves the picture as it is.

#include <string>
#include <vector>

#include "engine/math.h"

namespace tb {

class Image;

struct BackgroundPicture {
  std::string sprite;
  Color color;
};

// The list index for a level: the whole part of (level / 20 - 0.01); -1 below level 1.
int BackgroundIndex(int level);
// Sets `image` to the level's picture; false (unchanged) when the list has none for it.
bool ApplyBackground(Image& image, const std::vector<BackgroundPicture>& pictures, int level);

}  // namespace tb
