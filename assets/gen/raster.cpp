/*
 * Describes pictures as signed distance functions, each paired with a bounding box, and rasterises
 * them into a float buffer. The shape builders return closures that own copies of their inputs, so
 * they can be nested and outlive the call that made them. Each Painter draw call turns distance
 * into coverage from 0 to 1 over the pixels of the shape's box and composites the paint over what
 * is already there, so draw order decides what ends up on top.
 */
#include "assets/gen/raster.h"

#include <algorithm>
#include <cmath>

namespace tb::art {
namespace {

float Len(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

Box BoxOf(const std::vector<Vec2>& points) {
  Box b{1e9f, 1e9f, -1e9f, -1e9f};
  for (Vec2 p : points) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

Box Merge(Box a, Box b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

}  // namespace

Shape Circle(Vec2 c, float r) {
  return {[=](Vec2 p) { return Len(p - c) - r; }, {c.x - r, c.y - r, c.x + r, c.y + r}};
}

Shape Ellipse(Vec2 c, float rx, float ry) {
  // Not an exact distance, but close enough near the edge for one-pixel anti-aliasing.
  return {[=](Vec2 p) {
            const Vec2 q{(p.x - c.x) / rx, (p.y - c.y) / ry};
            const float k = Len(q);
            const Vec2 g{q.x / rx, q.y / ry};
            const float gl = Len(g);
            // Dividing by the gradient length turns the scaled value back into pixels: on the x
            // axis with rx = 54, a point at 55 gives 1. The gradient vanishes at the centre, hence
            // the fallback.
            return gl > 1e-6f ? (k - 1) * k / gl : -std::min(rx, ry);
          },
          {c.x - rx, c.y - ry, c.x + rx, c.y + ry}};
}

Shape RoundRect(Vec2 c, Vec2 h, float r) {
  // A radius beyond the half-size would turn the core rectangle inside out, so it is capped; a
  // large r therefore yields a pill.
  r = std::min({r, h.x, h.y});
  return {[=](Vec2 p) {
            const float qx = std::abs(p.x - c.x) - h.x + r, qy = std::abs(p.y - c.y) - h.y + r;
            const float outside = Len({std::max(qx, 0.f), std::max(qy, 0.f)});
            // The first term measures the gap to the core rectangle, the second the depth inside
            // it. With h = (90, 60) and r = 60 the centre has q = (-30, 0), so the result is 0 + 0
            // - 60, the distance to the top edge.
            return outside + std::min(std::max(qx, qy), 0.f) - r;
          },
          {c.x - h.x, c.y - h.y, c.x + h.x, c.y + h.y}};
}

Shape Polygon(std::vector<Vec2> v) {
  // The box must be taken before the capture below moves v away.
  const Box box = BoxOf(v);
  return {[v = std::move(v)](Vec2 p) {
            float d = Dot(p - v[0], p - v[0]);
            float s = 1;
            for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
              const Vec2 e = v[j] - v[i], w = p - v[i];
              const float t = Clamp01(Dot(w, e) / Dot(e, e));
              const Vec2 b = w - e * t;
              d = std::min(d, Dot(b, b));
              const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
              // Even-odd test: an edge crossing the horizontal line through p on one side of it
              // flips the sign, whichever way the points wind. Pairing >= with < keeps a vertex on
              // that line from being counted for both edges it joins.
              if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
            }
            return s * std::sqrt(d);
          },
          box};
}

Shape Star(Vec2 c, float outer, float inner, int n, float rotation) {
  std::vector<Vec2> pts;
  for (int i = 0; i < n * 2; ++i) {
    const float a = Radians(rotation + i * 180.f / n);
    const float r = i % 2 ? inner : outer;
    pts.push_back({c.x + r * std::sin(a), c.y - r * std::cos(a)});
  }
  return Polygon(std::move(pts));
}

Shape RegularPolygon(Vec2 c, float r, int sides, float rotation) {
  std::vector<Vec2> pts;
  for (int i = 0; i < sides; ++i) {
    const float a = Radians(rotation + i * 360.f / sides);
    pts.push_back({c.x + r * std::sin(a), c.y - r * std::cos(a)});
  }
  return Polygon(std::move(pts));
}

Shape Heart(Vec2 c, float s) {
  // Two discs on top of a triangle whose sides touch them: the classic card-suit heart.
  Shape lobes = Union(Circle({c.x - 0.25f * s, c.y - 0.15f * s}, 0.27f * s),
                      Circle({c.x + 0.25f * s, c.y - 0.15f * s}, 0.27f * s));
  Shape tip = Polygon({{c.x - 0.505f * s, c.y - 0.09f * s},
                       {c.x + 0.505f * s, c.y - 0.09f * s},
                       {c.x, c.y + 0.45f * s}});
  return Union(lobes, tip);
}

Shape Capsule(Vec2 a, Vec2 b, float r) {
  return {
      [=](Vec2 p) {
        const Vec2 pa = p - a, ba = b - a;
        // a and b must differ, or this divides zero by zero.
        const float h = Clamp01(Dot(pa, ba) / Dot(ba, ba));
        return Len(pa - ba * h) - r;
      },
      Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}.Grow(r)};
}

Shape Ring(Vec2 c, float r, float t) {
  return {[=](Vec2 p) { return std::abs(Len(p - c) - r) - t / 2; },
          {c.x - r - t, c.y - r - t, c.x + r + t, c.y + r + t}};
}

Shape Sector(Vec2 c, float r, float a0, float a1) {
  std::vector<Vec2> pts{c};
  const int steps = std::max(2, static_cast<int>((a1 - a0) / 4));
  for (int i = 0; i <= steps; ++i) {
    const float a = Radians(a0 + (a1 - a0) * i / steps);
    // The fan overshoots to 1.05 r because its straight chords cut inside their own circle;
    // Intersect then trims it to a true arc of radius r.
    pts.push_back({c.x + r * 1.05f * std::sin(a), c.y - r * 1.05f * std::cos(a)});
  }
  return Intersect(Polygon(std::move(pts)), Circle(c, r));
}

Shape Arc(Vec2 c, float r, float a0, float a1, float width) {
  auto at = [&](float degrees) {
    const float a = Radians(degrees);
    return Vec2{c.x + r * std::sin(a), c.y - r * std::cos(a)};
  };
  const Vec2 e0 = at(a0), e1 = at(a1);
  const float reach = r + width / 2;
  return {[=](Vec2 p) {
            // The angle is shifted into a0 .. a0 + 360 so that spans across 12 o'clock work: with
            // a0 = 300 and a1 = 400, a point at 20 degrees becomes 380 and counts as on the band.
            float a = std::atan2(p.x - c.x, -(p.y - c.y)) * 180.f / kPi;
            while (a < a0) a += 360;
            while (a >= a0 + 360) a -= 360;
            if (a <= a1) return std::abs(Len(p - c) - r) - width / 2;
            return std::min(Len(p - e0), Len(p - e1)) - width / 2;
          },
          {c.x - reach, c.y - reach, c.x + reach, c.y + reach}};
}

Shape Union(Shape a, Shape b) {
  const Box box = Merge(a.box, b.box);
  return {[a = std::move(a), b = std::move(b)](Vec2 p) { return std::min(a(p), b(p)); }, box};
}

Shape Subtract(Shape a, Shape b) {
  const Box box = a.box;
  return {[a = std::move(a), b = std::move(b)](Vec2 p) { return std::max(a(p), -b(p)); }, box};
}

Shape Intersect(Shape a, Shape b) {
  const Box box{std::max(a.box.x0, b.box.x0), std::max(a.box.y0, b.box.y0),
                std::min(a.box.x1, b.box.x1), std::min(a.box.y1, b.box.y1)};
  return {[a = std::move(a), b = std::move(b)](Vec2 p) { return std::max(a(p), b(p)); }, box};
}

Shape Round(Shape a, float r) {
  const Box box = a.box.Grow(r);
  return {[a = std::move(a), r](Vec2 p) { return a(p) - r; }, box};
}

Shape Outline(Shape a, float width) {
  const Box box = a.box.Grow(width / 2);
  return {[a = std::move(a), width](Vec2 p) { return std::abs(a(p)) - width / 2; }, box};
}

Shape Offset(Shape a, Vec2 by) {
  const Box box{a.box.x0 + by.x, a.box.y0 + by.y, a.box.x1 + by.x, a.box.y1 + by.y};
  return {[a = std::move(a), by](Vec2 p) { return a(p - by); }, box};
}

Shape Rotated(Shape a, Vec2 pivot, float degrees) {
  // Rotating a box: take the box's circumscribed square around the pivot.
  const float reach =
      std::max({Len(Vec2{a.box.x0, a.box.y0} - pivot), Len(Vec2{a.box.x1, a.box.y0} - pivot),
                Len(Vec2{a.box.x0, a.box.y1} - pivot), Len(Vec2{a.box.x1, a.box.y1} - pivot)});
  const Box box{pivot.x - reach, pivot.y - reach, pivot.x + reach, pivot.y + reach};
  return {
      [a = std::move(a), pivot, degrees](Vec2 p) { return a(pivot + Rotate(p - pivot, -degrees)); },
      box};
}

Paint Solid(Color c) {
  return [c](Vec2) { return c; };
}

Paint Linear(Vec2 from, Vec2 to, Color c0, Color c1) {
  const Vec2 d = to - from;
  // The floor keeps from == to from dividing by zero; t is then 0 and the paint is plain c0.
  const float len2 = std::max(Dot(d, d), 1e-6f);
  return [=](Vec2 p) { return Mix(c0, c1, Clamp01(Dot(p - from, d) / len2)); };
}

Paint Linear3(Vec2 from, Vec2 to, Color c0, Color c1, Color c2) {
  const Vec2 d = to - from;
  const float len2 = std::max(Dot(d, d), 1e-6f);
  return [=](Vec2 p) {
    const float t = Clamp01(Dot(p - from, d) / len2);
    return t < 0.5f ? Mix(c0, c1, t * 2) : Mix(c1, c2, t * 2 - 1);
  };
}

Paint Radial(Vec2 c, float r, Color inner, Color outer) {
  return [=](Vec2 p) { return Mix(inner, outer, Clamp01(Len(p - c) / r)); };
}

Paint Rainbow(Vec2 c, float s, float v) {
  return [=](Vec2 p) {
    const float a = std::atan2(p.x - c.x, -(p.y - c.y)) * 180.f / kPi;
    // atan2 is negative on the left half, but Hsv needs a hue of 0 or more because fmod keeps the
    // sign.
    return Hsv(a < 0 ? a + 360 : a, s, v);
  };
}

Color Mix(Color a, Color b, float t) { return Lerp(a, b, t); }
Color Lighter(Color c, float t) { return {Lerp(c.r, 1, t), Lerp(c.g, 1, t), Lerp(c.b, 1, t), c.a}; }
Color Darker(Color c, float t) { return {c.r * (1 - t), c.g * (1 - t), c.b * (1 - t), c.a}; }
Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

Color Hsv(float h, float s, float v, float a) {
  // The whole part picks a sixth of the wheel and the fraction blends within it: hue 30 at full s
  // and v gives i = 0, f = 0.5, t = 0.5, so (1, 0.5, 0). Hue 360 wraps to 0.
  h = std::fmod(h, 360.f) / 60.f;
  const int i = static_cast<int>(h);
  const float f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0:
      return {v, t, p, a};
    case 1:
      return {q, v, p, a};
    case 2:
      return {p, v, t, a};
    case 3:
      return {p, q, v, a};
    case 4:
      return {t, p, v, a};
    default:
      return {v, p, q, a};
  }
}

Painter::Painter(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height * 4, 0.f) {}

// x and y must lie within the picture; Paint clips them first. The straight-alpha colour is
// premultiplied here: opaque red at half coverage on an empty pixel stores (0.5, 0, 0, 0.5).
void Painter::Blend(int x, int y, Color c, float coverage) {
  const float a = c.a * coverage;
  if (a <= 0) return;
  float* px = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  px[0] = c.r * a + px[0] * (1 - a);
  px[1] = c.g * a + px[1] * (1 - a);
  px[2] = c.b * a + px[2] * (1 - a);
  px[3] = a + px[3] * (1 - a);
}

// Samples at pixel centres. The paint type needs its full name since Paint inside the class means
// this method.
template <class Coverage>
void Painter::Paint(const Box& box, const Coverage& coverage, const tb::art::Paint& paint) {
  const int x0 = std::max(0, static_cast<int>(std::floor(box.x0))),
            y0 = std::max(0, static_cast<int>(std::floor(box.y0)));
  const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(box.x1))),
            y1 = std::min(height_ - 1, static_cast<int>(std::ceil(box.y1)));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const Vec2 p{x + 0.5f, y + 0.5f};
      const float cov = coverage(p);
      if (cov > 0) Blend(x, y, paint(p), cov);
    }
}

void Painter::Fill(const Shape& shape, const tb::art::Paint& paint) {
  // Coverage ramps over one pixel centred on the edge: distance -0.5 gives 1, 0 gives 0.5 and 0.5
  // gives 0. The box grows by 1 to take in the outer half of that ramp.
  Paint(
      shape.box.Grow(1), [&](Vec2 p) { return Clamp01(0.5f - shape(p)); }, paint);
}

void Painter::FillClipped(const Shape& shape, const Shape& clip, const tb::art::Paint& paint) {
  Fill(Intersect(shape, clip), paint);
}

void Painter::Shadow(const Shape& shape, Color c, float blur, Vec2 offset) {
  const Shape moved = Offset(shape, offset);
  Paint(
      moved.box.Grow(blur + 1),
      [&](Vec2 p) {
        // t runs from 0 at blur pixels inside the edge to 1 at blur pixels outside, then is
        // smoothed. With blur = 8, coverage is 0.5 on the edge and about 0.16 four pixels out.
        // blur must be above zero.
        const float t = Clamp01((moved(p) + blur) / (2 * blur));
        return 1 - t * t * (3 - 2 * t);
      },
      Solid(c));
}

void Painter::Stroke(const Shape& shape, float width, const tb::art::Paint& paint) {
  Paint(
      shape.box.Grow(1),
      [&](Vec2 p) {
        const float d = shape(p);
        return Clamp01(0.5f - d) * Clamp01(0.5f + d + width);
      },
      paint);
}

Bitmap Painter::Finish() const {
  Bitmap out(width_, height_);
  // The colours stay premultiplied, so half-transparent white becomes 128 in all four channels.
  for (size_t i = 0; i < pixels_.size(); ++i)
    out.rgba[i] = static_cast<uint8_t>(std::lround(Clamp01(pixels_[i]) * 255.f));
  return out;
}

}  // namespace tb::art
