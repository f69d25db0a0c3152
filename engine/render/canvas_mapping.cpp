/*
 * Fits the canvas into the drawable area and converts points both ways, flipping y because pixels
 * count downwards.
 */
#include "engine/render/canvas_mapping.h"

#include <algorithm>

namespace tb {

CanvasMapping CanvasMapping::Fit(int w, int h, Vec2 canvas) {
  CanvasMapping m;
  m.drawable_width = std::max(w, 0);
  m.drawable_height = std::max(h, 0);
  if (w <= 0 || h <= 0 || canvas.x <= 0 || canvas.y <= 0) return m;
  // The tighter axis decides: 2160x1920 pixels give min(2, 1) = 1, a view 1080 wide and bars of
  // 540 on each side.
  m.scale = std::min(w / canvas.x, h / canvas.y);
  m.view_width = canvas.x * m.scale;
  m.view_height = canvas.y * m.scale;
  m.view_x = (w - m.view_width) / 2;
  m.view_y = (h - m.view_height) / 2;
  return m;
}

Vec2 CanvasMapping::PixelToCanvas(Vec2 p) const {
  // Scale stays 0 when Fit had no usable area.
  if (scale <= 0) return {};
  return {(p.x - view_x - view_width / 2) / scale, -(p.y - view_y - view_height / 2) / scale};
}

Vec2 CanvasMapping::CanvasToPixel(Vec2 c) const {
  return {view_x + view_width / 2 + c.x * scale, view_y + view_height / 2 - c.y * scale};
}

bool CanvasMapping::OnCanvas(Vec2 p) const {
  return p.x >= view_x && p.x < view_x + view_width && p.y >= view_y && p.y < view_y + view_height;
}

}  // namespace tb
