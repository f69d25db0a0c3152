/*
 * Keeps the fill amount in range and gives the node its sprite's native size, as found in the
 * world's SpriteSizes.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui/sprite_sizes.h"

namespace tb {

void Image::set_fill_amount(float amount) {
  // std::clamp returns NaN unchanged, because its comparisons with NaN are false, so NaN becomes 0
  // first.
  fill_amount_ = std::isnan(amount) ? 0.f : std::clamp(amount, 0.f, 1.f);
}

bool Image::SetNativeSize() {
  if (sprite_.empty()) {
    LogWarn("SetNativeSize on " + node().Path() + ": the image has no sprite");
    return false;
  }
  const auto size = SpriteSizesOf(node().world()).Find(sprite_);
  if (!size) {
    LogWarn("SetNativeSize on " + node().Path() + ": unknown size of sprite \"" + sprite_ + "\"");
    return false;
  }
  node().set_size(*size);
  return true;
}

}  // namespace tb
