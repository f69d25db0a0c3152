#pragma once

#include "engine/math.h"

namespace tb {

// A rectangle of window pixels, x0 <= x1 and y0 <= y1.
struct PixelRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The pixels a triangle covers inside `clip`: what the rasteriser shades for it, give or take
// its edges. The frame's fragment count (UiRenderer::Stats) is the sum over its triangles, so
// that overdraw can be measured on any driver, including those without occlusion queries.
double CoveredPixels(Vec2 a, Vec2 b, Vec2 c, const PixelRect& clip);

}  // namespace tb
