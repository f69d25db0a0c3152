#pragma once

#include <functional>
#include <vector>

#include "engine/math.h"
#include "engine/render/bitmap.h"

// A small vector painter for the game's generated art: shapes are signed distance functions
// (negative inside, in pixels), painted with anti-aliased edges, gradients and soft shadows.
// Pictures are made once at start-up, so clarity beats speed here; each shape carries a bounding
// box so that only the pixels it can touch are visited.
namespace tb::art {

struct Box {
  float x0 = -1e9f, y0 = -1e9f, x1 = 1e9f, y1 = 1e9f;
  Box Grow(float d) const { return {x0 - d, y0 - d, x1 + d, y1 + d}; }
};

struct Shape {
  std::function<float(Vec2)> sdf;
  Box box;
  float operator()(Vec2 p) const { return sdf(p); }
};

// Pixel coordinates: origin at the top-left corner, y down (the picture's own rows).
Shape Circle(Vec2 centre, float radius);
Shape Ellipse(Vec2 centre, float rx, float ry);
Shape RoundRect(Vec2 centre, Vec2 half_size, float radius);
Shape Polygon(std::vector<Vec2> points);
Shape Star(Vec2 centre, float outer, float inner, int points, float rotation_degrees = 0);
Shape RegularPolygon(Vec2 centre, float radius, int sides, float rotation_degrees = 0);
Shape Heart(Vec2 centre, float size);
Shape Capsule(Vec2 a, Vec2 b, float radius);
Shape Ring(Vec2 centre, float radius, float thickness);
// A pie slice from angle a0 to a1 (degrees, clockwise from 12 o'clock) of a disc.
Shape Sector(Vec2 centre, float radius, float a0_degrees, float a1_degrees);
// A band `width` wide along the circle of `radius` from angle a0 to a1 (as for Sector), with
// round ends.
Shape Arc(Vec2 centre, float radius, float a0_degrees, float a1_degrees, float width);

Shape Union(Shape a, Shape b);
Shape Subtract(Shape a, Shape b);
Shape Intersect(Shape a, Shape b);
Shape Round(Shape a, float radius);  // grows the shape and rounds its corners
// A band `width` wide centred on the shape's edge (Painter::Stroke stays inside it).
Shape Outline(Shape a, float width);
Shape Offset(Shape a, Vec2 by);
Shape Rotated(Shape a, Vec2 pivot, float degrees);

// Paints give a straight-alpha colour per pixel.
using Paint = std::function<Color(Vec2)>;
Paint Solid(Color c);
Paint Linear(Vec2 from, Vec2 to, Color c0, Color c1);
Paint Linear3(Vec2 from, Vec2 to, Color c0, Color c1, Color c2);
Paint Radial(Vec2 centre, float radius, Color inner, Color outer);
// Hue wheel around `centre` (for multicolour pieces and the wheel's rim).
Paint Rainbow(Vec2 centre, float saturation, float value);

Color Mix(Color a, Color b, float t);
Color Lighter(Color c, float amount);  // towards white
Color Darker(Color c, float amount);   // towards black
Color WithAlpha(Color c, float a);
Color Hsv(float hue_degrees, float s, float v, float a = 1);

class Painter {
 public:
  Painter(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  Vec2 centre() const { return {width_ / 2.f, height_ / 2.f}; }

  // Source-over with an anti-aliased edge of about one pixel.
  void Fill(const Shape& shape, const Paint& paint);
  void Fill(const Shape& shape, Color c) { Fill(shape, Solid(c)); }
  // Only the part of `shape` inside `clip`.
  void FillClipped(const Shape& shape, const Shape& clip, const Paint& paint);
  void FillClipped(const Shape& shape, const Shape& clip, Color c) {
    FillClipped(shape, clip, Solid(c));
  }
  // A soft shadow: the shape's coverage blurred over `blur` pixels, moved by `offset`.
  void Shadow(const Shape& shape, Color c, float blur, Vec2 offset = {});
  // A band of `width` pixels inside the shape's edge.
  void Stroke(const Shape& shape, float width, const Paint& paint);
  void Stroke(const Shape& shape, float width, Color c) { Stroke(shape, width, Solid(c)); }

  Bitmap Finish() const;

 private:
  void Blend(int x, int y, Color c, float coverage);
  template <class Coverage>
  void Paint(const Box& box, const Coverage& coverage, const tb::art::Paint& paint);

  int width_, height_;
  std::vector<float> pixels_;  // premultiplied RGBA
};

}  // namespace tb::art
