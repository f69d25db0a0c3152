#include "server/picture.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

namespace tb::server {
namespace {

void PutU32(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v >> 24));
  out.push_back(static_cast<char>(v >> 16));
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

void Chunk(std::string& png, const char* type, const std::string& body) {
  PutU32(png, static_cast<uint32_t>(body.size()));
  std::string typed = std::string(type, 4) + body;
  png += typed;
  PutU32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                          static_cast<uInt>(typed.size()))));
}

uint64_t Fnv(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

struct Rgb {
  uint8_t r, g, b;
};

Rgb HueColour(uint64_t h) {
  double hue = static_cast<double>(h % 360);
  double x = 1 - std::fabs(std::fmod(hue / 60.0, 2) - 1);
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(hue / 60)) {
    case 0:
      r = 1, g = x;
      break;
    case 1:
      r = x, g = 1;
      break;
    case 2:
      g = 1, b = x;
      break;
    case 3:
      g = x, b = 1;
      break;
    case 4:
      r = x, b = 1;
      break;
    default:
      r = 1, b = x;
      break;
  }
  auto level = [](double v) { return static_cast<uint8_t>(60 + v * 180); };
  return {level(r), level(g), level(b)};
}

class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 4, '\0') {}
  void Set(int x, int y, Rgb c, uint8_t a = 255) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    size_t i = (static_cast<size_t>(y) * w_ + x) * 4;
    px_[i] = static_cast<char>(c.r);
    px_[i + 1] = static_cast<char>(c.g);
    px_[i + 2] = static_cast<char>(c.b);
    px_[i + 3] = static_cast<char>(a);
  }
  void Fill(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, c);
  }
  std::string Png() const { return EncodePng(w_, h_, px_); }
  int w() const { return w_; }
  int h() const { return h_; }

 private:
  int w_, h_;
  std::string px_;
};

// ---- A small vector painter: shapes are signed distance functions (negative inside, in
// pixels), so every edge is anti-aliased by its distance at the pixel centre.

struct Pt {
  double x, y;
};

Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
Pt operator*(Pt a, double k) { return {a.x * k, a.y * k}; }
double Dot(Pt a, Pt b) { return a.x * b.x + a.y * b.y; }
double Len(Pt a) { return std::hypot(a.x, a.y); }

struct Colour {
  double r, g, b, a = 1;
};

Colour Rgba(int r, int g, int b, double a = 1) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
Colour Mix(Colour p, Colour q, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t,
          p.a + (q.a - p.a) * t};
}
Colour Lighter(Colour c, double t) { return Mix(c, {1, 1, 1, c.a}, t); }
Colour Darker(Colour c, double t) { return Mix(c, {0, 0, 0, c.a}, t); }
Colour FromRgb(Rgb c) { return Rgba(c.r, c.g, c.b); }

// The game's own palette, so the server's pictures sit well beside the built-in ones.
const Colour kGold = Rgba(255, 200, 40);
const Colour kGoldLight = Rgba(255, 240, 150);
const Colour kGoldDark = Rgba(206, 124, 16);
const Colour kRibbon = Rgba(255, 142, 60);
const Colour kWhite = Rgba(255, 255, 255);
const Colour kInk = Rgba(70, 40, 30);

using Paint = std::function<Colour(Pt)>;

Paint Solid(Colour c) {
  return [c](Pt) { return c; };
}
// A vertical gradient from `top` at y0 to `bottom` at y1.
Paint Linear(double y0, double y1, Colour top, Colour bottom) {
  return [=](Pt p) { return Mix(top, bottom, (p.y - y0) / (y1 - y0)); };
}

struct Shape {
  std::function<double(Pt)> d;
  double x0, y0, x1, y1;  // bounds, pixels outside are not visited
};

Shape Circle(Pt c, double r) {
  return {[=](Pt p) { return Len(p - c) - r; }, c.x - r, c.y - r, c.x + r, c.y + r};
}
Shape Ellipse(Pt c, double rx, double ry) {
  // Scaled distance: exact enough for smooth edges at these sizes.
  return {[=](Pt p) {
            Pt q{(p.x - c.x) / rx, (p.y - c.y) / ry};
            return (Len(q) - 1) * std::min(rx, ry);
          },
          c.x - rx, c.y - ry, c.x + rx, c.y + ry};
}
Shape RoundRect(double x0, double y0, double x1, double y1, double r) {
  const Pt c{(x0 + x1) / 2, (y0 + y1) / 2}, half{(x1 - x0) / 2 - r, (y1 - y0) / 2 - r};
  return {[=](Pt p) {
            Pt q{std::fabs(p.x - c.x) - half.x, std::fabs(p.y - c.y) - half.y};
            Pt out{std::max(q.x, 0.0), std::max(q.y, 0.0)};
            return Len(out) + std::min(std::max(q.x, q.y), 0.0) - r;
          },
          x0, y0, x1, y1};
}
Shape Capsule(Pt a, Pt b, double r) {
  return {[=](Pt p) {
            Pt ab = b - a;
            double t = std::clamp(Dot(p - a, ab) / std::max(Dot(ab, ab), 1e-9), 0.0, 1.0);
            return Len(p - (a + ab * t)) - r;
          },
          std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r,
          std::max(a.y, b.y) + r};
}
Shape Polygon(std::vector<Pt> pts) {
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  for (Pt p : pts) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  return {[pts = std::move(pts)](Pt p) {
            double best = 1e18;
            bool inside = false;
            for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
              Pt a = pts[j], b = pts[i], e = b - a;
              double t = std::clamp(Dot(p - a, e) / std::max(Dot(e, e), 1e-9), 0.0, 1.0);
              best = std::min(best, Len(p - (a + e * t)));
              if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * e.x) {
                inside = !inside;
              }
            }
            return inside ? -best : best;
          },
          x0, y0, x1, y1};
}
// A star of `points` points, the first pointing up.
Shape Star(Pt c, double outer, double inner, int points, double turn = 0) {
  std::vector<Pt> pts;
  for (int i = 0; i < points * 2; ++i) {
    double a = turn - M_PI / 2 + i * M_PI / points, r = i % 2 ? inner : outer;
    pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return Polygon(std::move(pts));
}
// The band of a circle of radius `r` between angles a0 and a1 (radians, clockwise from +x),
// with round ends, `width` wide.
Shape Arc(Pt c, double r, double a0, double a1, double width) {
  const Pt e0{c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
  const Pt e1{c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
  return {[=](Pt p) {
            double a = std::atan2(p.y - c.y, p.x - c.x);
            while (a < a0) a += 2 * M_PI;
            if (a <= a1) return std::fabs(Len(p - c) - r) - width / 2;
            return std::min(Len(p - e0), Len(p - e1)) - width / 2;
          },
          c.x - r - width, c.y - r - width, c.x + r + width, c.y + r + width};
}
Shape Offset(Shape s, Pt by) {
  auto d = s.d;
  return {[d, by](Pt p) { return d(p - by); }, s.x0 + by.x, s.y0 + by.y, s.x1 + by.x, s.y1 + by.y};
}
Shape Grow(Shape s, double by) {
  auto d = s.d;
  return {[d, by](Pt p) { return d(p) - by; }, s.x0 - by, s.y0 - by, s.x1 + by, s.y1 + by};
}
Shape Outline(Shape s, double width) {
  auto d = s.d;
  return {[d, width](Pt p) { return std::fabs(d(p)) - width / 2; }, s.x0 - width, s.y0 - width,
          s.x1 + width, s.y1 + width};
}
// The part of `s` inside `clip`.
Shape Within(Shape s, const Shape& clip) {
  auto d = s.d, k = clip.d;
  return {[d, k](Pt p) { return std::max(d(p), k(p)); }, std::max(s.x0, clip.x0),
          std::max(s.y0, clip.y0), std::min(s.x1, clip.x1), std::min(s.y1, clip.y1)};
}

// Straight-alpha pixels in floating point, composited "over", rounded once at the end.
class Painter {
 public:
  Painter(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, Colour{0, 0, 0, 0}) {}
  int w() const { return w_; }
  int h() const { return h_; }

  void Fill(const Shape& s, const Paint& paint) {
    const int x0 = std::max(0, static_cast<int>(std::floor(s.x0)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(s.y0)) - 1);
    const int x1 = std::min(w_, static_cast<int>(std::ceil(s.x1)) + 2);
    const int y1 = std::min(h_, static_cast<int>(std::ceil(s.y1)) + 2);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const Pt p{x + 0.5, y + 0.5};
        const double cover = std::clamp(0.5 - s.d(p), 0.0, 1.0);
        if (cover > 0) Over(px_[static_cast<size_t>(y) * w_ + x], paint(p), cover);
      }
    }
  }
  void Fill(const Shape& s, Colour c) { Fill(s, Solid(c)); }
  void Stroke(const Shape& s, double width, Colour c) { Fill(Outline(s, width), c); }

  std::string Png() const {
    std::string rgba(px_.size() * 4, '\0');
    auto byte = [](double v) {
      return static_cast<char>(static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)));
    };
    for (size_t i = 0; i < px_.size(); ++i) {
      rgba[i * 4] = byte(px_[i].r);
      rgba[i * 4 + 1] = byte(px_[i].g);
      rgba[i * 4 + 2] = byte(px_[i].b);
      rgba[i * 4 + 3] = byte(px_[i].a);
    }
    return EncodePng(w_, h_, rgba);
  }

 private:
  static void Over(Colour& dst, Colour src, double cover) {
    const double a = src.a * cover, out = a + dst.a * (1 - a);
    if (out <= 0) return;
    dst.r = (src.r * a + dst.r * dst.a * (1 - a)) / out;
    dst.g = (src.g * a + dst.g * dst.a * (1 - a)) / out;
    dst.b = (src.b * a + dst.b * dst.a * (1 - a)) / out;
    dst.a = out;
  }

  int w_, h_;
  std::vector<Colour> px_;
};

// A body with a darker drop below it and a glossy top, the look of the game's own items.
void Glossy(Painter& p, const Shape& s, Colour light, Colour dark, double outline) {
  p.Fill(Offset(s, {0, 4}), Darker(dark, 0.35));
  p.Fill(s, Linear(s.y0, s.y1, light, dark));
  p.Stroke(s, outline, Darker(dark, 0.3));
}

void Sparkle(Painter& p, Pt c, double r, Colour colour = kWhite) {
  p.Fill(Star(c, r, r * 0.28, 4), colour);
}

void CoinAt(Painter& p, Pt c, double r) {
  p.Fill(Circle({c.x, c.y + r * 0.09}, r), kGoldDark);
  p.Fill(Circle(c, r), Linear(c.y - r, c.y + r, kGoldLight, kGold));
  p.Stroke(Circle(c, r), r * 0.075, kGoldDark);
  p.Fill(Circle(c, r * 0.74), Linear(c.y - r, c.y + r, kGold, Lighter(kGold, 0.3)));
  p.Stroke(Circle(c, r * 0.74), r * 0.055, Darker(kGold, 0.15));
  Shape star = Star(c, r * 0.46, r * 0.2, 5);
  p.Fill(Offset(star, {0, r * 0.04}), kGoldDark);
  p.Fill(star, kGoldLight);
}

void BarAt(Painter& p, Pt c, double k) {
  // A bar seen from the front and a little above: a front face and its top.
  Shape front = Polygon({{c.x - 46 * k, c.y + 2 * k},
                         {c.x + 46 * k, c.y + 2 * k},
                         {c.x + 56 * k, c.y + 24 * k},
                         {c.x - 56 * k, c.y + 24 * k}});
  Shape top = Polygon({{c.x - 34 * k, c.y - 22 * k},
                       {c.x + 34 * k, c.y - 22 * k},
                       {c.x + 46 * k, c.y + 2 * k},
                       {c.x - 46 * k, c.y + 2 * k}});
  p.Fill(Offset(front, {0, 4 * k}), Darker(kGoldDark, 0.35));
  p.Fill(Grow(front, 1.2 * k), Linear(c.y, c.y + 26 * k, kGold, kGoldDark));
  p.Stroke(front, 3 * k, Darker(kGoldDark, 0.2));
  p.Fill(Grow(top, 1.2 * k), Linear(c.y - 22 * k, c.y, Lighter(kGoldLight, 0.4), kGoldLight));
  p.Stroke(top, 3 * k, kGoldDark);
  p.Fill(Capsule({c.x - 22 * k, c.y - 12 * k}, {c.x + 6 * k, c.y - 12 * k}, 3 * k),
         Lighter(kGoldLight, 0.7));
}

void GiftAt(Painter& p, Pt c, double k, Colour box, Colour ribbon) {
  Shape body = RoundRect(c.x - 44 * k, c.y - 14 * k, c.x + 44 * k, c.y + 44 * k, 7 * k);
  Shape lid = RoundRect(c.x - 52 * k, c.y - 34 * k, c.x + 52 * k, c.y - 10 * k, 7 * k);
  // The bow sits behind the lid: two loops and a knot.
  for (int side : {-1, 1}) {
    Shape loop = Polygon({{c.x, c.y - 34 * k},
                          {c.x + side * 40 * k, c.y - 66 * k},
                          {c.x + side * 46 * k, c.y - 40 * k}});
    p.Fill(Grow(loop, 7 * k), Darker(ribbon, 0.1));
    p.Stroke(Grow(loop, 7 * k), 3 * k, Darker(ribbon, 0.4));
  }
  Glossy(p, body, box, Darker(box, 0.3), 3 * k);
  Glossy(p, lid, Lighter(box, 0.25), Darker(box, 0.15), 3 * k);
  p.Fill(Within(RoundRect(c.x - 9 * k, c.y - 40 * k, c.x + 9 * k, c.y + 50 * k, 0),
                Grow(body, -1.5 * k)),
         Linear(c.y - 14 * k, c.y + 44 * k, ribbon, Darker(ribbon, 0.2)));
  p.Fill(Within(RoundRect(c.x - 9 * k, c.y - 40 * k, c.x + 9 * k, c.y, 0), Grow(lid, -1.5 * k)),
         Lighter(ribbon, 0.2));
  p.Fill(Circle({c.x, c.y - 36 * k}, 11 * k), ribbon);
  p.Stroke(Circle({c.x, c.y - 36 * k}, 11 * k), 3 * k, Darker(ribbon, 0.4));
  p.Fill(Capsule({c.x - 38 * k, c.y - 28 * k}, {c.x - 20 * k, c.y - 28 * k}, 3 * k),
         Rgba(255, 255, 255, 0.6));
}

void EnvelopeAt(Painter& p, Pt c, Colour paper, Colour line, bool stamp) {
  Shape body = RoundRect(c.x - 50, c.y - 34, c.x + 50, c.y + 34, 8);
  Glossy(p, body, paper, Darker(paper, 0.12), 3.5);
  p.Fill(
      Within(Polygon({{c.x - 50, c.y - 34}, {c.x + 50, c.y - 34}, {c.x, c.y + 6}}), Grow(body, -2)),
      Darker(paper, 0.08));
  p.Fill(Capsule({c.x - 46, c.y - 30}, {c.x, c.y + 6}, 2.5), line);
  p.Fill(Capsule({c.x + 46, c.y - 30}, {c.x, c.y + 6}, 2.5), line);
  if (stamp) {
    Shape s = RoundRect(c.x + 22, c.y + 6, c.x + 42, c.y + 28, 2);
    p.Fill(s, Rgba(236, 60, 70));
    p.Stroke(s, 2, kWhite);
    p.Fill(Star({c.x + 32, c.y + 17}, 6, 2.6, 5), kGoldLight);
  }
}

// ---- The pictures, 128 × 128 with a transparent background unless said otherwise.

constexpr int kIcon = 128;
const Pt kMid{64, 64};

std::string Coin() {
  Painter p(kIcon, kIcon);
  CoinAt(p, {64, 62}, 52);
  Sparkle(p, {34, 30}, 10);
  return p.Png();
}

std::string GoldBar() {
  Painter p(kIcon, kIcon);
  BarAt(p, {64, 66}, 1);
  Sparkle(p, {96, 34}, 11);
  return p.Png();
}

std::string CoinPile(bool large) {
  Painter p(kIcon, kIcon);
  if (large) {
    const Pt at[] = {{30, 96}, {64, 100}, {98, 96}, {46, 74}, {82, 74}, {64, 50}, {34, 50}};
    for (Pt c : at) CoinAt(p, c, 22);
    BarAt(p, {88, 40}, 0.42);
    Sparkle(p, {20, 26}, 9);
    Sparkle(p, {108, 70}, 7);
  } else {
    const Pt at[] = {{40, 90}, {88, 90}, {64, 62}};
    for (Pt c : at) CoinAt(p, c, 26);
    Sparkle(p, {28, 40}, 9);
  }
  return p.Png();
}

std::string Special() {
  Painter p(kIcon, kIcon);
  GiftAt(p, {64, 74}, 0.88, Rgba(255, 90, 120), kGold);
  Sparkle(p, {18, 24}, 9);
  Sparkle(p, {110, 20}, 7);
  return p.Png();
}

std::string Bomb() {
  Painter p(kIcon, kIcon);
  p.Fill(Arc({88, 44}, 18, -M_PI, -M_PI / 2, 6), Rgba(150, 110, 70));
  p.Fill(RoundRect(58, 28, 80, 44, 4), Rgba(90, 90, 110));
  Shape body = Circle({58, 76}, 42);
  Glossy(p, body, Rgba(96, 96, 120), Rgba(30, 30, 44), 3);
  p.Fill(Ellipse({44, 58}, 13, 8), Rgba(255, 255, 255, 0.55));
  p.Fill(Star({90, 26}, 18, 7, 8), kRibbon);
  p.Fill(Star({90, 26}, 10, 4, 8), kGoldLight);
  return p.Png();
}

std::string Explode() {
  Painter p(kIcon, kIcon);
  p.Fill(Star(kMid, 62, 34, 11), Rgba(236, 60, 50));
  p.Fill(Star(kMid, 48, 26, 11, 0.2), kRibbon);
  p.Fill(Star(kMid, 32, 18, 9, 0.4), kGold);
  p.Fill(Circle(kMid, 14), kGoldLight);
  for (int i = 0; i < 6; ++i) {
    double a = i * M_PI / 3 + 0.3;
    p.Fill(Circle({64 + 58 * std::cos(a), 64 + 58 * std::sin(a)}, 4), kGold);
  }
  return p.Png();
}

std::string Moves() {
  Painter p(kIcon, kIcon);
  Glossy(p, Circle({64, 62}, 54), Rgba(120, 220, 110), Rgba(40, 150, 60), 3);
  // Two arrows chasing each other round a plus: more moves to play.
  const Colour arrow = kWhite;
  for (int i = 0; i < 2; ++i) {
    const double a0 = -M_PI * 0.9 + i * M_PI, a1 = a0 + M_PI * 0.62;
    p.Fill(Arc({64, 62}, 36, a0, a1, 8), arrow);
    const Pt tip{64 + 36 * std::cos(a1 + 0.28), 62 + 36 * std::sin(a1 + 0.28)};
    const Pt dir{-std::sin(a1), std::cos(a1)}, side{std::cos(a1), std::sin(a1)};
    p.Fill(
        Grow(Polygon({tip + dir * 4, tip - dir * 10 + side * 11, tip - dir * 10 - side * 11}), 1.5),
        arrow);
  }
  p.Fill(RoundRect(57, 44, 71, 80, 4), kWhite);
  p.Fill(RoundRect(46, 55, 82, 69, 4), kWhite);
  return p.Png();
}

std::string Jackpot() {
  Painter p(kIcon, kIcon);
  BarAt(p, {38, 92}, 0.5);
  BarAt(p, {90, 92}, 0.5);
  BarAt(p, {64, 70}, 0.5);
  BarAt(p, {64, 48}, 0.5);
  CoinAt(p, {22, 62}, 13);
  CoinAt(p, {108, 60}, 13);
  Sparkle(p, {30, 24}, 12);
  Sparkle(p, {100, 22}, 9);
  Sparkle(p, {110, 100}, 7, kGoldLight);
  return p.Png();
}

std::string Thanks() {
  Painter p(kIcon, kIcon);
  const Colour petal = Rgba(255, 150, 190);
  for (int i = 0; i < 6; ++i) {
    double a = i * M_PI / 3 - M_PI / 2;
    Shape s = Circle({64 + 34 * std::cos(a), 64 + 34 * std::sin(a)}, 24);
    p.Fill(Offset(s, {0, 3}), Darker(petal, 0.35));
  }
  for (int i = 0; i < 6; ++i) {
    double a = i * M_PI / 3 - M_PI / 2;
    Shape s = Circle({64 + 34 * std::cos(a), 64 + 34 * std::sin(a)}, 24);
    p.Fill(s, Linear(s.y0, s.y1, Lighter(petal, 0.3), petal));
    p.Stroke(s, 3, Darker(petal, 0.3));
  }
  Shape face = Circle(kMid, 30);
  p.Fill(face, Linear(34, 94, kGoldLight, kGold));
  p.Stroke(face, 3, kGoldDark);
  p.Fill(Ellipse({53, 58}, 4, 6), kInk);
  p.Fill(Ellipse({75, 58}, 4, 6), kInk);
  p.Fill(Arc({64, 66}, 13, M_PI * 0.2, M_PI * 0.8, 4), kInk);
  p.Fill(Circle({46, 72}, 5), Rgba(255, 120, 120, 0.6));
  p.Fill(Circle({82, 72}, 5), Rgba(255, 120, 120, 0.6));
  return p.Png();
}

std::string ChatWay() {
  Painter p(kIcon, kIcon);
  const Colour green = Rgba(90, 200, 90);
  Shape bubble = Ellipse({64, 58}, 52, 42);
  Shape tail = Polygon({{34, 84}, {50, 94}, {24, 110}});
  p.Fill(Offset(tail, {0, 4}), Darker(green, 0.5));
  Glossy(p, bubble, Lighter(green, 0.2), Darker(green, 0.2), 3);
  p.Fill(Grow(tail, 1), Darker(green, 0.15));
  for (int i = -1; i <= 1; ++i) p.Fill(Circle({64.0 + i * 24, 58}, 7), kWhite);
  return p.Png();
}

std::string WalletWay() {
  Painter p(kIcon, kIcon);
  const Colour blue = Rgba(70, 140, 240);
  p.Fill(RoundRect(24, 22, 96, 60, 6), Rgba(120, 220, 140));  // a note peeking out
  p.Stroke(RoundRect(24, 22, 96, 60, 6), 3, Rgba(40, 130, 70));
  Glossy(p, RoundRect(12, 36, 116, 108, 14), Lighter(blue, 0.2), Darker(blue, 0.25), 3);
  Shape flap = RoundRect(72, 56, 122, 88, 10);
  p.Fill(flap, Darker(blue, 0.15));
  p.Stroke(flap, 3, Darker(blue, 0.45));
  p.Fill(Circle({88, 72}, 7), kGoldLight);
  p.Stroke(Circle({88, 72}, 7), 2.5, kGoldDark);
  return p.Png();
}

std::string EnvelopeWay() {
  Painter p(kIcon, kIcon);
  EnvelopeAt(p, kMid, Rgba(255, 248, 230), Rgba(214, 170, 110), true);
  return p.Png();
}

std::string CardWay() {
  Painter p(kIcon, kIcon);
  const Colour orange = Rgba(255, 160, 60);
  Shape card = RoundRect(10, 26, 118, 100, 12);
  Glossy(p, card, Lighter(orange, 0.2), Darker(orange, 0.2), 3);
  p.Fill(Within(RoundRect(10, 80, 118, 92, 0), Grow(card, -1.5)), Rgba(255, 255, 255, 0.85));
  // The contactless sign: a dot and widening waves.
  p.Fill(Circle({34, 52}, 5), kWhite);
  for (int i = 1; i <= 3; ++i) p.Fill(Arc({34, 52}, 9.0 * i + 2, -0.8, 0.8, 4), kWhite);
  p.Fill(RoundRect(76, 40, 104, 62, 5), kGoldLight);
  p.Stroke(RoundRect(76, 40, 104, 62, 5), 2, kGoldDark);
  return p.Png();
}

std::string GoldWay() {
  Painter p(kIcon, kIcon);
  Glossy(p, Circle({64, 62}, 56), Rgba(255, 120, 110), Rgba(200, 40, 60), 3);
  p.Stroke(Circle({64, 62}, 48), 3, Rgba(255, 200, 190, 0.7));
  BarAt(p, {64, 62}, 0.72);
  Sparkle(p, {92, 34}, 8);
  return p.Png();
}

std::string MailContact() {
  Painter p(kIcon, kIcon);
  EnvelopeAt(p, kMid, Rgba(120, 180, 255), kWhite, false);
  p.Fill(Circle({104, 30}, 14), Rgba(255, 90, 90));
  p.Stroke(Circle({104, 30}, 14), 3, kWhite);
  return p.Png();
}

std::string HelpContact() {
  Painter p(kIcon, kIcon);
  const Colour teal = Rgba(60, 190, 200);
  Glossy(p, Circle({64, 62}, 54), Lighter(teal, 0.2), Darker(teal, 0.25), 3);
  p.Stroke(Circle({64, 62}, 45), 5, kWhite);
  // A question mark from a hook, a stem and a dot.
  p.Fill(Arc({64, 50}, 14, -M_PI, M_PI * 0.5, 10), kWhite);
  p.Fill(Capsule({64, 64}, {64, 72}, 5), kWhite);
  p.Fill(Circle({64, 86}, 6), kWhite);
  return p.Png();
}

std::string Tile(const std::string& name) {
  const uint64_t h = Fnv(name);
  const Colour base = FromRgb(HueColour(h)), gem = FromRgb(HueColour(h + 150));
  Painter p(kIcon, kIcon);
  Glossy(p, RoundRect(10, 8, 118, 116, 24), Lighter(base, 0.35), base, 3);
  Shape stone = Polygon({{40, 46}, {88, 46}, {104, 62}, {64, 104}, {24, 62}});
  p.Fill(stone, Linear(46, 104, Lighter(gem, 0.4), Darker(gem, 0.1)));
  p.Fill(Polygon({{40, 46}, {88, 46}, {104, 62}, {24, 62}}), Lighter(gem, 0.55));
  p.Fill(Polygon({{48, 62}, {80, 62}, {64, 104}}), Lighter(gem, 0.2));
  p.Stroke(stone, 3, Darker(gem, 0.45));
  Sparkle(p, {40, 34}, 8);
  return p.Png();
}

// ---- Activity posters: portrait, filling the whole picture.

constexpr int kPosterW = 600, kPosterH = 800;

void Confetti(Painter& p, uint64_t seed, int count) {
  const Colour colours[] = {
      kGold, Rgba(255, 110, 150), Rgba(110, 200, 255), Rgba(140, 230, 120), kWhite, kRibbon};
  for (int i = 0; i < count; ++i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    const double x = static_cast<double>((seed >> 20) % kPosterW);
    const double y = static_cast<double>((seed >> 40) % kPosterH);
    const double a = static_cast<double>((seed >> 8) % 628) / 100;
    const Colour c = colours[(seed >> 3) % 6];
    if (i % 3 == 0) {
      p.Fill(Circle({x, y}, 6), c);
    } else {
      const Pt u{std::cos(a) * 11, std::sin(a) * 11}, v{-std::sin(a) * 5, std::cos(a) * 5};
      const Pt o{x, y};
      p.Fill(Polygon({o - u - v, o + u - v, o + u + v, o - u + v}), c);
    }
  }
}

// Light rays from `c`: one shape for all of them, so the poster is walked once, not per ray.
void Rays(Painter& p, Pt c, double r, int count, Colour colour) {
  const double step = 2 * M_PI / count, half = step * 0.275;
  Shape rays{[=](Pt q) {
               const double a = std::atan2(q.y - c.y, q.x - c.x);
               const double off = std::fabs(a - step * std::round(a / step));
               return (off - half) * Len(q - c);
             },
             c.x - r, c.y - r, c.x + r, c.y + r};
  p.Fill(rays, colour);
}

// A ribbon banner with folded, notched ends.
void Banner(Painter& p, double y, Colour colour) {
  const double cx = kPosterW / 2.0;
  for (int side : {-1, 1}) {
    const double inner = cx + side * 200, outer = cx + side * 270;
    p.Fill(Polygon({{inner, y - 20},
                    {outer, y - 20},
                    {outer - side * 26, y + 20},
                    {outer, y + 60},
                    {inner, y + 60}}),
           Darker(colour, 0.25));
    p.Fill(Polygon({{inner, y + 60}, {cx + side * 220, y + 40}, {inner, y + 40}}),
           Darker(colour, 0.5));
  }
  Shape front = RoundRect(cx - 220, y - 40, cx + 220, y + 40, 10);
  Glossy(p, front, Lighter(colour, 0.2), Darker(colour, 0.1), 5);
  p.Stroke(RoundRect(cx - 204, y - 26, cx + 204, y + 26, 6), 3, Rgba(255, 255, 255, 0.7));
  for (int i = -1; i <= 1; ++i) {
    p.Fill(Star({cx + i * 90, y}, 18, 8, 5), kGoldLight);
  }
}

std::string WelcomePoster() {
  Painter p(kPosterW, kPosterH);
  p.Fill(RoundRect(0, 0, kPosterW, kPosterH, 0),
         Linear(0, kPosterH, Rgba(255, 150, 200), Rgba(130, 90, 230)));
  Rays(p, {300, 500}, 520, 18, Rgba(255, 255, 255, 0.13));
  p.Fill(Circle({300, 500}, 220), Rgba(255, 240, 180, 0.25));
  Confetti(p, Fnv("welcome"), 90);
  Banner(p, 150, Rgba(255, 90, 110));
  GiftAt(p, {300, 520}, 3.4, Rgba(90, 200, 255), kGold);
  CoinAt(p, {110, 690}, 42);
  CoinAt(p, {490, 680}, 36);
  CoinAt(p, {440, 730}, 28);
  Sparkle(p, {120, 330}, 26);
  Sparkle(p, {480, 320}, 20);
  Sparkle(p, {520, 520}, 14, kGoldLight);
  return p.Png();
}

std::string WheelPoster() {
  Painter p(kPosterW, kPosterH);
  p.Fill(RoundRect(0, 0, kPosterW, kPosterH, 0),
         Linear(0, kPosterH, Rgba(90, 190, 255), Rgba(120, 80, 220)));
  Rays(p, {300, 420}, 560, 20, Rgba(255, 255, 255, 0.12));
  Confetti(p, Fnv("wheel"), 60);
  const Pt c{300, 420};
  // The stand, then the wheel on it.
  Glossy(p, Polygon({{300, 470}, {390, 720}, {210, 720}}), Rgba(255, 130, 150), Rgba(200, 50, 90),
         5);
  Glossy(p, RoundRect(170, 700, 430, 746, 18), Rgba(255, 130, 150), Rgba(200, 50, 90), 5);
  p.Fill(Circle({c.x, c.y + 10}, 236), Darker(kGoldDark, 0.4));
  p.Fill(Circle(c, 236), Linear(c.y - 236, c.y + 236, kGoldLight, kGoldDark));
  const Colour sectors[] = {Rgba(255, 92, 120), Rgba(255, 240, 214), Rgba(120, 96, 240),
                            Rgba(255, 214, 90), Rgba(90, 200, 140),  Rgba(255, 240, 214),
                            Rgba(80, 170, 255), Rgba(255, 214, 90)};
  const int n = 8;
  p.Fill(Circle(c, 200), [&](Pt q) {
    double a = std::atan2(q.y - c.y, q.x - c.x) + M_PI / 2;
    while (a < 0) a += 2 * M_PI;
    return sectors[static_cast<int>(a / (2 * M_PI / n)) % n];
  });
  for (int i = 0; i < n; ++i) {
    const double a = -M_PI / 2 + i * 2 * M_PI / n;
    p.Fill(Capsule(c, {c.x + 200 * std::cos(a), c.y + 200 * std::sin(a)}, 4), kGoldLight);
    const double mid = a + M_PI / n;
    const Pt at{c.x + 135 * std::cos(mid), c.y + 135 * std::sin(mid)};
    if (i % 2) {
      Sparkle(p, at, 26, kWhite);
    } else {
      p.Fill(Circle(at, 22), kGold);
      p.Stroke(Circle(at, 22), 4, kGoldDark);
    }
  }
  p.Stroke(Circle(c, 200), 8, kGoldDark);
  for (int i = 0; i < 16; ++i) {
    const double a = i * M_PI / 8;
    p.Fill(Circle({c.x + 218 * std::cos(a), c.y + 218 * std::sin(a)}, 9),
           i % 2 ? kWhite : kGoldLight);
  }
  Glossy(p, Circle(c, 40), kGoldLight, kGoldDark, 5);
  p.Fill(Star(c, 22, 10, 5), kGoldLight);
  Shape pointer = Polygon({{270, 150}, {330, 150}, {300, 228}});
  Glossy(p, Grow(pointer, 6), Rgba(255, 110, 120), Rgba(210, 30, 60), 5);
  p.Fill(Circle({300, 160}, 12), kWhite);
  Sparkle(p, {80, 120}, 26);
  Sparkle(p, {520, 110}, 20);
  return p.Png();
}

// A 25 × 25 module pattern with the three corner squares of a QR code; the modules come from
// the text's hash. It looks the part for the invitation screen; it is not a scannable code.
std::string CodePicture(const std::string& text) {
  const int modules = 25, scale = 8, quiet = 4;
  const int size = (modules + 2 * quiet) * scale;
  Canvas c(size, size);
  const Rgb white{255, 255, 255}, black{20, 20, 20};
  c.Fill(0, 0, size, size, white);
  uint64_t bits = Fnv(text);
  auto finder = [&](int mx, int my, int mx_, int my_) {
    return mx >= mx_ && mx < mx_ + 7 && my >= my_ && my < my_ + 7;
  };
  for (int my = 0; my < modules; ++my) {
    for (int mx = 0; mx < modules; ++mx) {
      bool dark;
      int fx = -1, fy = -1;
      if (finder(mx, my, 0, 0)) fx = mx, fy = my;
      if (finder(mx, my, modules - 7, 0)) fx = mx - (modules - 7), fy = my;
      if (finder(mx, my, 0, modules - 7)) fx = mx, fy = my - (modules - 7);
      if (fx >= 0) {
        bool ring = fx == 0 || fy == 0 || fx == 6 || fy == 6;
        bool core = fx >= 2 && fx <= 4 && fy >= 2 && fy <= 4;
        dark = ring || core;
      } else {
        bits = bits * 6364136223846793005ull + 1442695040888963407ull;
        dark = (bits >> 33) & 1;
      }
      if (dark) {
        int x0 = (mx + quiet) * scale, y0 = (my + quiet) * scale;
        c.Fill(x0, y0, x0 + scale, y0 + scale, black);
      }
    }
  }
  return c.Png();
}

}  // namespace

std::string EncodePng(int width, int height, const std::string& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
    throw std::invalid_argument("EncodePng: the pixels do not match the size");
  }
  std::string raw;
  raw.reserve(rgba.size() + height);
  for (int y = 0; y < height; ++y) {
    raw.push_back('\0');  // filter type: none
    raw.append(rgba, static_cast<size_t>(y) * width * 4, static_cast<size_t>(width) * 4);
  }
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                Z_BEST_SPEED) != Z_OK) {
    throw std::runtime_error("EncodePng: zlib failed");
  }
  packed.resize(packed_size);

  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  PutU32(header, static_cast<uint32_t>(width));
  PutU32(header, static_cast<uint32_t>(height));
  header +=
      std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", "");
  return png;
}

std::string FallbackPictureFor(const std::string& name) { return Tile(name); }

std::string PictureFor(const std::string& name) {
  const std::string kCodePrefix = "invite_";
  if (name.rfind(kCodePrefix, 0) == 0 && name.size() > kCodePrefix.size()) {
    return CodePicture(name.substr(kCodePrefix.size()));
  }
  using Draw = std::string (*)();
  static const std::map<std::string, Draw> kDrawn = {
      {"task_coin", Coin},
      {"wheel_coin", Coin},
      {"task_goldbar", GoldBar},
      {"wheel_goldbar", GoldBar},
      {"wheel_thanks", Thanks},
      {"wheel_bomb", Bomb},
      {"wheel_explode", Explode},
      {"wheel_moves", Moves},
      {"wheel_jackpot", Jackpot},
      {"product_coins_small", [] { return CoinPile(false); }},
      {"product_coins_large", [] { return CoinPile(true); }},
      {"product_special", Special},
      {"way_wechat", ChatWay},
      {"way_paypal", WalletWay},
      {"way_ems", EnvelopeWay},
      {"way_octopus", CardWay},
      {"way_gold", GoldWay},
      {"contact_mail", MailContact},
      {"contact_help", HelpContact},
      {"activity_welcome", WelcomePoster},
      {"activity_wheel", WheelPoster},
  };
  auto it = kDrawn.find(name);
  return it != kDrawn.end() ? it->second() : Tile(name);
}

}  // namespace tb::server
