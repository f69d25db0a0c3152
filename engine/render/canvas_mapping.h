#pragma once

#include "engine/math.h"

namespace tb {

// The 1080x1920 reference canvas fitted into a drawable area of pixels, keeping its aspect:
// bars fill the rest (letterboxing left/right or top/bottom).
struct CanvasMapping {
  static constexpr Vec2 kReference{1080, 1920};

  int drawable_width = 0, drawable_height = 0;  // pixels
  // The canvas's rectangle in drawable pixels (origin top-left, y down).
  float view_x = 0, view_y = 0, view_width = 0, view_height = 0;
  float scale = 0;  // pixels per canvas unit

  static CanvasMapping Fit(int drawable_width, int drawable_height, Vec2 canvas = kReference);

  // Drawable pixel (y down) → canvas point (origin at the centre, y up, canvas units).
  Vec2 PixelToCanvas(Vec2 pixel) const;
  // Canvas point → drawable pixel (y down).
  Vec2 CanvasToPixel(Vec2 point) const;
  // Whether a drawable pixel lies on the canvas rather than on a bar.
  bool OnCanvas(Vec2 pixel) const;
};

}  // namespace tb
