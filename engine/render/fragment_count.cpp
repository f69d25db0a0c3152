/*
 * Measures the area a triangle has inside a rectangle. The triangle is cut by the four sides in
 * turn, each pass feeding its polygon to the next, and the shoelace formula gives the area of what
 * remains.
 */
#include "engine/render/fragment_count.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace tb {
namespace {

// A triangle clipped by four edges has at most seven corners.
struct Polygon {
  std::array<Vec2, 8> points{};
  size_t size = 0;
};

// Keeps the part of `in` where inside(point) holds; `cut` finds where an edge crosses.
template <typename Inside, typename Cut>
Polygon ClipBy(const Polygon& in, Inside inside, Cut cut) {
  Polygon out;
  for (size_t i = 0; i < in.size; ++i) {
    const Vec2 p = in.points[i];
    const Vec2 q = in.points[(i + 1) % in.size];
    const bool p_in = inside(p), q_in = inside(q);
    if (p_in && out.size < out.points.size()) out.points[out.size++] = p;
    // An edge that changes sides adds its crossing point. Only then is `cut` called, so the ends
    // differ in the tested coordinate and AtX and AtY never divide by zero.
    if (p_in != q_in && out.size < out.points.size()) out.points[out.size++] = cut(p, q);
  }
  return out;
}

Vec2 AtX(Vec2 p, Vec2 q, float x) { return {x, p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x)}; }
Vec2 AtY(Vec2 p, Vec2 q, float y) { return {p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y), y}; }

}  // namespace

double CoveredPixels(Vec2 a, Vec2 b, Vec2 c, const PixelRect& clip) {
  if (clip.x1 <= clip.x0 || clip.y1 <= clip.y0) return 0;
  Polygon poly;
  poly.points[0] = a, poly.points[1] = b, poly.points[2] = c;
  poly.size = 3;
  poly = ClipBy(
      poly, [&](Vec2 p) { return p.x >= clip.x0; },
      [&](Vec2 p, Vec2 q) { return AtX(p, q, clip.x0); });
  poly = ClipBy(
      poly, [&](Vec2 p) { return p.x <= clip.x1; },
      [&](Vec2 p, Vec2 q) { return AtX(p, q, clip.x1); });
  poly = ClipBy(
      poly, [&](Vec2 p) { return p.y >= clip.y0; },
      [&](Vec2 p, Vec2 q) { return AtY(p, q, clip.y0); });
  poly = ClipBy(
      poly, [&](Vec2 p) { return p.y <= clip.y1; },
      [&](Vec2 p, Vec2 q) { return AtY(p, q, clip.y1); });
  // The corners (0,0), (4,0), (0,4) clipped to x 0..2, y 0..4 become (0,0), (2,0), (2,2), (0,4):
  // the sum is 12 and the area 6. Its sign follows the winding, hence abs; an empty polygon gives
  // 0.
  double twice_area = 0;
  for (size_t i = 0; i < poly.size; ++i) {
    const Vec2 p = poly.points[i];
    const Vec2 q = poly.points[(i + 1) % poly.size];
    twice_area += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
  }
  return std::abs(twice_area) / 2;
}

}  // namespace tb
