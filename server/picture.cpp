/*
 * Draws the server's pictures in code and returns them as PNG bytes. PictureFor maps a name to a
 * drawing function, which paints shapes back to front on a Painter and ends in Png; that converts
 * the pixels and passes them to EncodePng. Helpers such as CoinAt, BarAt and GiftAt draw one
 * object at a given place, so that icons and posters can share it. Nothing is random: the varied
 * parts are seeded from a hash of a text, so the same name gives the same picture each time.
 */
#include "server/picture.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <vector>

#include "assets/gen/raster.h"
#include "assets/gen/theme.h"

namespace tb::server {
namespace {

using art::Arc;
using art::Capsule;
using art::Circle;
using art::Darker;
using art::Ellipse;
using art::Hsv;
using art::Intersect;
using art::Lighter;
using art::Linear;
using art::Offset;
using art::Outline;
using art::Paint;
using art::Painter;
using art::Polygon;
using art::Round;
using art::RoundRect;
using art::Shape;
using art::Star;
using art::WithAlpha;

// PNG stores its numbers with the highest byte first, so 600 is written as the bytes 0, 0, 2, 88.
void PutU32(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v >> 24));
  out.push_back(static_cast<char>(v >> 16));
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

// The length counts the body alone, while the checksum covers the type and the body, which is why
// the two are joined first. The type must have four characters. An empty body is fine and gives
// length 0.
void Chunk(std::string& png, const char* type, const std::string& body) {
  PutU32(png, static_cast<uint32_t>(body.size()));
  std::string typed = std::string(type, 4) + body;
  png += typed;
  PutU32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                          static_cast<uInt>(typed.size()))));
}

// Reading the bytes as unsigned keeps those above 127 from being sign-extended, so the result does
// not depend on the platform's char. The product wraps at 64 bits by design of the type. Changing
// either constant changes every tile, the confetti and the code pictures.
uint64_t Fnv(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

// A vertical gradient from `top` at y0 to `bottom` at y1.
Paint Vertical(float y0, float y1, Color top, Color bottom) {
  return Linear({0, y0}, {0, y1}, top, bottom);
}

// A rectangle given by its corners, as the drawings below measure them.
Shape Rect(float x0, float y0, float x1, float y1, float r) {
  // RoundRect takes a centre and half sizes: the corners 24, 22 and 96, 60 become centre 60, 41
  // and half sizes 36, 19.
  return RoundRect({(x0 + x1) / 2, (y0 + y1) / 2}, {(x1 - x0) / 2, (y1 - y0) / 2}, r);
}

// A line drawn centred on the shape's edge.
void Edge(Painter& p, const Shape& s, float width, Color c) { p.Fill(Outline(s, width), c); }

// The painter keeps premultiplied colours; PNG wants them straight.
std::string Png(const Painter& p) {
  const Bitmap bitmap = p.Finish();
  const std::vector<uint8_t> straight = Unpremultiplied(bitmap);
  return EncodePng(bitmap.width, bitmap.height, std::string(straight.begin(), straight.end()));
}

// The game's own palette, so the server's pictures sit well beside the built-in ones.
using theme::kGold;
using theme::kGoldDark;
using theme::kGoldLight;
using theme::kRibbon;
const Color kWhite = Color::Rgba(255, 255, 255);
const Color kInk = Color::Rgba(70, 40, 30);

// A body with a darker drop below it and a glossy top, the look of the game's own items.
void Glossy(Painter& p, const Shape& s, Color light, Color dark, float outline) {
  // The drop goes first so that the body hides all but its lower rim. Its 4 pixels are fixed and
  // do not grow with the shape, whereas the outline width is the caller's to scale.
  p.Fill(Offset(s, {0, 4}), Darker(dark, 0.35));
  p.Fill(s, Vertical(s.box.y0, s.box.y1, light, dark));
  Edge(p, s, outline, Darker(dark, 0.3));
}

void Sparkle(Painter& p, Vec2 c, float r, Color colour = kWhite) {
  p.Fill(Star(c, r, r * 0.28, 4), colour);
}

// Every measure is a share of r, so the coin keeps its look at any size: with r = 52 the inner
// disc has radius 38.48 and the star reaches 23.92. The inner disc runs from dark to light,
// against the light to dark of the rim, which makes it look sunk in.
void CoinAt(Painter& p, Vec2 c, float r) {
  p.Fill(Circle({c.x, c.y + r * 0.09f}, r), kGoldDark);
  p.Fill(Circle(c, r), Vertical(c.y - r, c.y + r, kGoldLight, kGold));
  Edge(p, Circle(c, r), r * 0.075, kGoldDark);
  p.Fill(Circle(c, r * 0.74), Vertical(c.y - r, c.y + r, kGold, Lighter(kGold, 0.3)));
  Edge(p, Circle(c, r * 0.74), r * 0.055, Darker(kGold, 0.15));
  Shape star = Star(c, r * 0.46, r * 0.2, 5);
  p.Fill(Offset(star, {0, r * 0.04f}), kGoldDark);
  p.Fill(star, kGoldLight);
}

void BarAt(Painter& p, Vec2 c, float k) {
  // A bar seen from the front and a little above: a front face and its top.
  Shape front = Polygon({{c.x - 46 * k, c.y + 2 * k},
                         {c.x + 46 * k, c.y + 2 * k},
                         {c.x + 56 * k, c.y + 24 * k},
                         {c.x - 56 * k, c.y + 24 * k}});
  // The lower edge of the top is the upper edge of the front: both lie at c.y + 2k and reach 46k
  // to each side. Move them together, or a gap opens between the faces.
  Shape top = Polygon({{c.x - 34 * k, c.y - 22 * k},
                       {c.x + 34 * k, c.y - 22 * k},
                       {c.x + 46 * k, c.y + 2 * k},
                       {c.x - 46 * k, c.y + 2 * k}});
  p.Fill(Offset(front, {0, 4 * k}), Darker(kGoldDark, 0.35));
  p.Fill(Round(front, 1.2 * k), Vertical(c.y, c.y + 26 * k, kGold, kGoldDark));
  Edge(p, front, 3 * k, Darker(kGoldDark, 0.2));
  p.Fill(Round(top, 1.2 * k), Vertical(c.y - 22 * k, c.y, Lighter(kGoldLight, 0.4), kGoldLight));
  Edge(p, top, 3 * k, kGoldDark);
  p.Fill(Capsule({c.x - 22 * k, c.y - 12 * k}, {c.x + 6 * k, c.y - 12 * k}, 3 * k),
         Lighter(kGoldLight, 0.7));
}

// At scale k the box reaches from 66k above c to 44k below it, plus outlines and drop. The icon's
// k = 0.88 at y = 74 therefore spans about 16 to 113 of its 128 pixels.
void GiftAt(Painter& p, Vec2 c, float k, Color box, Color ribbon) {
  Shape body = Rect(c.x - 44 * k, c.y - 14 * k, c.x + 44 * k, c.y + 44 * k, 7 * k);
  Shape lid = Rect(c.x - 52 * k, c.y - 34 * k, c.x + 52 * k, c.y - 10 * k, 7 * k);
  // The bow sits behind the lid: two loops and a knot.
  for (int side : {-1, 1}) {
    Shape loop = Polygon({{c.x, c.y - 34 * k},
                          {c.x + side * 40 * k, c.y - 66 * k},
                          {c.x + side * 46 * k, c.y - 40 * k}});
    p.Fill(Round(loop, 7 * k), Darker(ribbon, 0.1));
    Edge(p, Round(loop, 7 * k), 3 * k, Darker(ribbon, 0.4));
  }
  Glossy(p, body, box, Darker(box, 0.3), 3 * k);
  Glossy(p, lid, Lighter(box, 0.25), Darker(box, 0.15), 3 * k);
  // The ribbon is cut to the body shrunk by 1.5k. The outline is 3k wide and centred on the edge,
  // so half of it lies inside, and the cut keeps the ribbon from painting over it.
  p.Fill(Intersect(Rect(c.x - 9 * k, c.y - 40 * k, c.x + 9 * k, c.y + 50 * k, 0),
                   Round(body, -1.5 * k)),
         Vertical(c.y - 14 * k, c.y + 44 * k, ribbon, Darker(ribbon, 0.2)));
  p.Fill(Intersect(Rect(c.x - 9 * k, c.y - 40 * k, c.x + 9 * k, c.y, 0), Round(lid, -1.5 * k)),
         Lighter(ribbon, 0.2));
  // Filled after the lid, so the knot covers the spot where the loops and the ribbon meet.
  p.Fill(Circle({c.x, c.y - 36 * k}, 11 * k), ribbon);
  Edge(p, Circle({c.x, c.y - 36 * k}, 11 * k), 3 * k, Darker(ribbon, 0.4));
  p.Fill(Capsule({c.x - 38 * k, c.y - 28 * k}, {c.x - 20 * k, c.y - 28 * k}, 3 * k),
         WithAlpha(Color::Rgba(255, 255, 255), 0.6f));
}

// Has no scale: the envelope is always 100 by 68 pixels around c.
void EnvelopeAt(Painter& p, Vec2 c, Color paper, Color line, bool stamp) {
  Shape body = Rect(c.x - 50, c.y - 34, c.x + 50, c.y + 34, 8);
  Glossy(p, body, paper, Darker(paper, 0.12), 3.5);
  // The flap's upper corners are square and would stick out of the rounded body, so it is cut to
  // the body's shape, a little inside the outline.
  p.Fill(Intersect(Polygon({{c.x - 50, c.y - 34}, {c.x + 50, c.y - 34}, {c.x, c.y + 6}}),
                   Round(body, -2)),
         Darker(paper, 0.08));
  p.Fill(Capsule({c.x - 46, c.y - 30}, {c.x, c.y + 6}, 2.5), line);
  p.Fill(Capsule({c.x + 46, c.y - 30}, {c.x, c.y + 6}, 2.5), line);
  if (stamp) {
    Shape s = Rect(c.x + 22, c.y + 6, c.x + 42, c.y + 28, 2);
    p.Fill(s, Color::Rgba(236, 60, 70));
    Edge(p, s, 2, kWhite);
    p.Fill(Star({c.x + 32, c.y + 17}, 6, 2.6, 5), kGoldLight);
  }
}

// ---- The pictures, 128 × 128 with a transparent background unless said otherwise.

constexpr int kIcon = 128;
const Vec2 kMid{64, 64};

std::string Coin() {
  Painter p(kIcon, kIcon);
  CoinAt(p, {64, 62}, 52);
  Sparkle(p, {34, 30}, 10);
  return Png(p);
}

std::string GoldBar() {
  Painter p(kIcon, kIcon);
  BarAt(p, {64, 66}, 1);
  Sparkle(p, {96, 34}, 11);
  return Png(p);
}

std::string CoinPile(bool large) {
  Painter p(kIcon, kIcon);
  if (large) {
    // The bottom row comes first, so the coins higher up overlap the ones below them.
    const Vec2 at[] = {{30, 96}, {64, 100}, {98, 96}, {46, 74}, {82, 74}, {64, 50}, {34, 50}};
    for (Vec2 c : at) CoinAt(p, c, 22);
    BarAt(p, {88, 40}, 0.42);
    Sparkle(p, {20, 26}, 9);
    Sparkle(p, {108, 70}, 7);
  } else {
    const Vec2 at[] = {{40, 90}, {88, 90}, {64, 62}};
    for (Vec2 c : at) CoinAt(p, c, 26);
    Sparkle(p, {28, 40}, 9);
  }
  return Png(p);
}

std::string Special() {
  Painter p(kIcon, kIcon);
  GiftAt(p, {64, 74}, 0.88, Color::Rgba(255, 90, 120), kGold);
  Sparkle(p, {18, 24}, 9);
  Sparkle(p, {110, 20}, 7);
  return Png(p);
}

std::string Bomb() {
  Painter p(kIcon, kIcon);
  // The fuse and the neck are drawn before the body, which covers their lower ends: the neck
  // reaches down to y = 44 and the ball begins at 34.
  p.Fill(Arc({88, 44}, 18, -90, 0, 6), Color::Rgba(150, 110, 70));
  p.Fill(Rect(58, 28, 80, 44, 4), Color::Rgba(90, 90, 110));
  Shape body = Circle({58, 76}, 42);
  Glossy(p, body, Color::Rgba(96, 96, 120), Color::Rgba(30, 30, 44), 3);
  p.Fill(Ellipse({44, 58}, 13, 8), WithAlpha(Color::Rgba(255, 255, 255), 0.55f));
  p.Fill(Star({90, 26}, 18, 7, 8), kRibbon);
  p.Fill(Star({90, 26}, 10, 4, 8), kGoldLight);
  return Png(p);
}

std::string Explode() {
  Painter p(kIcon, kIcon);
  // Each layer is smaller than the one before, so the tips of the lower stars stay visible around
  // it.
  p.Fill(Star(kMid, 62, 34, 11), Color::Rgba(236, 60, 50));
  p.Fill(Star(kMid, 48, 26, 11, 11.5f), kRibbon);
  p.Fill(Star(kMid, 32, 18, 9, 23), kGold);
  p.Fill(Circle(kMid, 14), kGoldLight);
  for (int i = 0; i < 6; ++i) {
    // Six sparks, 60 degrees apart. They sit 58 from the middle with radius 4, so they reach at
    // most 62 of the 64 pixels available.
    float a = i * kPi / 3 + 0.3;
    p.Fill(Circle({64 + 58 * std::cos(a), 64 + 58 * std::sin(a)}, 4), kGold);
  }
  return Png(p);
}

std::string Moves() {
  Painter p(kIcon, kIcon);
  Glossy(p, Circle({64, 62}, 54), Color::Rgba(120, 220, 110), Color::Rgba(40, 150, 60), 3);
  // Two arrows chasing each other round a plus: more moves to play.
  const Color arrow = kWhite;
  for (int i = 0; i < 2; ++i) {
    // The second arrow is the first turned by half a circle. Each sweeps 0.62 of a half turn,
    // about 112 degrees, which leaves room for its head before the other begins.
    const float a0 = -kPi * 0.9 + i * kPi, a1 = a0 + kPi * 0.62;
    // Arc takes degrees with 90 added to the angle that cos and sin use below, so both must be
    // changed together or the heads leave their arcs.
    p.Fill(Arc({64, 62}, 36, a0 * 180 / kPi + 90, a1 * 180 / kPi + 90, 8), arrow);
    const Vec2 tip{64 + 36 * std::cos(a1 + 0.28f), 62 + 36 * std::sin(a1 + 0.28f)};
    // The first vector runs along the circle in the direction of travel and the second points
    // outward. The head is a triangle with its tip ahead and two corners 11 to either side.
    const Vec2 dir{-std::sin(a1), std::cos(a1)}, side{std::cos(a1), std::sin(a1)};
    p.Fill(Round(Polygon({tip + dir * 4, tip - dir * 10 + side * 11, tip - dir * 10 - side * 11}),
                 1.5),
           arrow);
  }
  p.Fill(Rect(57, 44, 71, 80, 4), kWhite);
  p.Fill(Rect(46, 55, 82, 69, 4), kWhite);
  return Png(p);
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
  return Png(p);
}

std::string Thanks() {
  Painter p(kIcon, kIcon);
  const Color petal = Color::Rgba(255, 150, 190);
  // All the drops are painted before any petal. Neighbouring petals are 34 apart and 48 wide, so
  // they overlap, and in a single loop the drop of one would stain the petal before it.
  for (int i = 0; i < 6; ++i) {
    float a = i * kPi / 3 - kPi / 2;
    Shape s = Circle({64 + 34 * std::cos(a), 64 + 34 * std::sin(a)}, 24);
    p.Fill(Offset(s, {0, 3}), Darker(petal, 0.35));
  }
  for (int i = 0; i < 6; ++i) {
    float a = i * kPi / 3 - kPi / 2;
    Shape s = Circle({64 + 34 * std::cos(a), 64 + 34 * std::sin(a)}, 24);
    p.Fill(s, Vertical(s.box.y0, s.box.y1, Lighter(petal, 0.3), petal));
    Edge(p, s, 3, Darker(petal, 0.3));
  }
  Shape face = Circle(kMid, 30);
  p.Fill(face, Vertical(34, 94, kGoldLight, kGold));
  Edge(p, face, 3, kGoldDark);
  p.Fill(Ellipse({53, 58}, 4, 6), kInk);
  p.Fill(Ellipse({75, 58}, 4, 6), kInk);
  // The arc is centred on 180, which points down in Arc's terms, so it makes the smile.
  p.Fill(Arc({64, 66}, 13, 126, 234, 4), kInk);
  p.Fill(Circle({46, 72}, 5), WithAlpha(Color::Rgba(255, 120, 120), 0.6f));
  p.Fill(Circle({82, 72}, 5), WithAlpha(Color::Rgba(255, 120, 120), 0.6f));
  return Png(p);
}

std::string ChatWay() {
  Painter p(kIcon, kIcon);
  const Color green = Color::Rgba(90, 200, 90);
  Shape bubble = Ellipse({64, 58}, 52, 42);
  Shape tail = Polygon({{34, 84}, {50, 94}, {24, 110}});
  // The drop of the tail has to lie under the bubble, but the tail itself is filled after it, to
  // hide the bubble's outline where the two join.
  p.Fill(Offset(tail, {0, 4}), Darker(green, 0.5));
  Glossy(p, bubble, Lighter(green, 0.2), Darker(green, 0.2), 3);
  p.Fill(Round(tail, 1), Darker(green, 0.15));
  for (int i = -1; i <= 1; ++i) p.Fill(Circle({64.f + i * 24, 58}, 7), kWhite);
  return Png(p);
}

std::string WalletWay() {
  Painter p(kIcon, kIcon);
  const Color blue = Color::Rgba(70, 140, 240);
  // Painted first: the wallet covers it from y = 36 down, so only the top 14 pixels or so show.
  p.Fill(Rect(24, 22, 96, 60, 6), Color::Rgba(120, 220, 140));  // a note peeking out
  Edge(p, Rect(24, 22, 96, 60, 6), 3, Color::Rgba(40, 130, 70));
  Glossy(p, Rect(12, 36, 116, 108, 14), Lighter(blue, 0.2), Darker(blue, 0.25), 3);
  Shape flap = Rect(72, 56, 122, 88, 10);
  p.Fill(flap, Darker(blue, 0.15));
  Edge(p, flap, 3, Darker(blue, 0.45));
  p.Fill(Circle({88, 72}, 7), kGoldLight);
  Edge(p, Circle({88, 72}, 7), 2.5, kGoldDark);
  return Png(p);
}

std::string EnvelopeWay() {
  Painter p(kIcon, kIcon);
  EnvelopeAt(p, kMid, Color::Rgba(255, 248, 230), Color::Rgba(214, 170, 110), true);
  return Png(p);
}

std::string CardWay() {
  Painter p(kIcon, kIcon);
  const Color orange = Color::Rgba(255, 160, 60);
  Shape card = Rect(10, 26, 118, 100, 12);
  Glossy(p, card, Lighter(orange, 0.2), Darker(orange, 0.2), 3);
  p.Fill(Intersect(Rect(10, 80, 118, 92, 0), Round(card, -1.5)),
         WithAlpha(Color::Rgba(255, 255, 255), 0.85f));
  // The contactless sign: a dot and widening waves.
  p.Fill(Circle({34, 52}, 5), kWhite);
  // The waves have radii 11, 20 and 29. Their angles are centred on 90, which points right in
  // Arc's terms.
  for (int i = 1; i <= 3; ++i) p.Fill(Arc({34, 52}, 9.f * i + 2, 44, 136, 4), kWhite);
  p.Fill(Rect(76, 40, 104, 62, 5), kGoldLight);
  Edge(p, Rect(76, 40, 104, 62, 5), 2, kGoldDark);
  return Png(p);
}

std::string GoldWay() {
  Painter p(kIcon, kIcon);
  Glossy(p, Circle({64, 62}, 56), Color::Rgba(255, 120, 110), Color::Rgba(200, 40, 60), 3);
  Edge(p, Circle({64, 62}, 48), 3, WithAlpha(Color::Rgba(255, 200, 190), 0.7f));
  BarAt(p, {64, 62}, 0.72);
  Sparkle(p, {92, 34}, 8);
  return Png(p);
}

std::string MailContact() {
  Painter p(kIcon, kIcon);
  EnvelopeAt(p, kMid, Color::Rgba(120, 180, 255), kWhite, false);
  p.Fill(Circle({104, 30}, 14), Color::Rgba(255, 90, 90));
  Edge(p, Circle({104, 30}, 14), 3, kWhite);
  return Png(p);
}

std::string HelpContact() {
  Painter p(kIcon, kIcon);
  const Color teal = Color::Rgba(60, 190, 200);
  Glossy(p, Circle({64, 62}, 54), Lighter(teal, 0.2), Darker(teal, 0.25), 3);
  Edge(p, Circle({64, 62}, 45), 5, kWhite);
  // A question mark from a hook, a stem and a dot.
  p.Fill(Arc({64, 50}, 14, -90, 180, 10), kWhite);
  p.Fill(Capsule({64, 64}, {64, 72}, 5), kWhite);
  p.Fill(Circle({64, 86}, 6), kWhite);
  return Png(p);
}

// Gives any name a picture of its own colours. The hash picks the tile's hue and the gem is 150
// degrees further round the colour circle, so the two stand apart: a hue of 300 goes with a gem
// hue of 90. Different names may still share a hue, as there are only 360.
std::string Tile(const std::string& name) {
  const uint64_t h = Fnv(name);
  auto tint = [](uint64_t hue) { return Hsv(static_cast<float>(hue % 360), 0.75f, 240 / 255.f); };
  const Color base = tint(h), gem = tint(h + 150);
  Painter p(kIcon, kIcon);
  Glossy(p, Rect(10, 8, 118, 116, 24), Lighter(base, 0.35), base, 3);
  Shape stone = Polygon({{40, 46}, {88, 46}, {104, 62}, {64, 104}, {24, 62}});
  p.Fill(stone, Vertical(46, 104, Lighter(gem, 0.4), Darker(gem, 0.1)));
  // The facets lie over the filled stone: first the band above y = 62, then the middle triangle.
  // The outline comes last to cover their edges.
  p.Fill(Polygon({{40, 46}, {88, 46}, {104, 62}, {24, 62}}), Lighter(gem, 0.55));
  p.Fill(Polygon({{48, 62}, {80, 62}, {64, 104}}), Lighter(gem, 0.2));
  Edge(p, stone, 3, Darker(gem, 0.45));
  Sparkle(p, {40, 34}, 8);
  return Png(p);
}

// ---- Activity posters: portrait, filling the whole picture.

constexpr int kPosterW = 600, kPosterH = 800;

// Scatters count pieces whose place, turn and colour come from seed alone. Each step of the
// generator yields one number, and different bits of it are used for the different properties so
// that they do not move in step.
void Confetti(Painter& p, uint64_t seed, int count) {
  const Color colours[] = {kGold,
                           Color::Rgba(255, 110, 150),
                           Color::Rgba(110, 200, 255),
                           Color::Rgba(140, 230, 120),
                           kWhite,
                           kRibbon};
  for (int i = 0; i < count; ++i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    const float x = static_cast<float>((seed >> 20) % kPosterW);
    const float y = static_cast<float>((seed >> 40) % kPosterH);
    const float a = static_cast<float>((seed >> 8) % 628) / 100;
    // The 6 is the number of colours above and must follow that list.
    const Color c = colours[(seed >> 3) % 6];
    if (i % 3 == 0) {
      p.Fill(Circle({x, y}, 6), c);
    } else {
      // Two vectors at right angles, 11 and 5 long, are the half sides of a paper strip turned by
      // a. Adding and subtracting them in this order walks round its corners.
      const Vec2 u{std::cos(a) * 11, std::sin(a) * 11}, v{-std::sin(a) * 5, std::cos(a) * 5};
      const Vec2 o{x, y};
      p.Fill(Polygon({o - u - v, o + u - v, o + u + v, o - u + v}), c);
    }
  }
}

// Light rays from `c`: one shape for all of them, so the poster is walked once, not per ray.
void Rays(Painter& p, Vec2 c, float r, int count, Color colour) {
  // A ray takes up 55 percent of its step: with 18 rays the step is 20 degrees, of which 11 are
  // ray and 9 are gap.
  const float step = 2 * kPi / count, half = step * 0.275;
  Shape rays{[=](Vec2 q) {
               const float a = std::atan2(q.y - c.y, q.x - c.x);
               // Rounding finds the nearest ray's middle, so off is the angle to it. Less the half
               // width and times the distance from c, this is roughly the distance in pixels to
               // the ray's edge, negative inside. Halfway between two of 18 rays and 200 from c,
               // it is 4.5 degrees, or about 16 pixels. The radius limits only the box, which
               // covers the whole poster in both uses.
               const float off = std::abs(a - step * std::round(a / step));
               return (off - half) * std::hypot(q.x - c.x, q.y - c.y);
             },
             {c.x - r, c.y - r, c.x + r, c.y + r}};
  p.Fill(rays, colour);
}

// A ribbon banner with folded, notched ends.
void Banner(Painter& p, float y, Color colour) {
  const float cx = kPosterW / 2.0;
  // The ends and their darker folds are painted before the front, which hides their inner edges.
  // The ends hang 20 pixels lower than the front, and the fold fills the corner between them. The
  // factor side mirrors one set of measures about the middle.
  for (int side : {-1, 1}) {
    const float inner = cx + side * 200, outer = cx + side * 270;
    p.Fill(Polygon({{inner, y - 20},
                    {outer, y - 20},
                    {outer - side * 26, y + 20},
                    {outer, y + 60},
                    {inner, y + 60}}),
           Darker(colour, 0.25));
    p.Fill(Polygon({{inner, y + 60}, {cx + side * 220, y + 40}, {inner, y + 40}}),
           Darker(colour, 0.5));
  }
  Shape front = Rect(cx - 220, y - 40, cx + 220, y + 40, 10);
  Glossy(p, front, Lighter(colour, 0.2), Darker(colour, 0.1), 5);
  Edge(p, Rect(cx - 204, y - 26, cx + 204, y + 26, 6), 3,
       WithAlpha(Color::Rgba(255, 255, 255), 0.7f));
  for (int i = -1; i <= 1; ++i) {
    p.Fill(Star({cx + i * 90, y}, 18, 8, 5), kGoldLight);
  }
}

std::string WelcomePoster() {
  Painter p(kPosterW, kPosterH);
  p.Fill(Rect(0, 0, kPosterW, kPosterH, 0),
         Vertical(0, kPosterH, Color::Rgba(255, 150, 200), Color::Rgba(130, 90, 230)));
  // Rays, glow and confetti go down before the banner and the gift, so they stay behind them.
  Rays(p, {300, 500}, 520, 18, WithAlpha(Color::Rgba(255, 255, 255), 0.13f));
  p.Fill(Circle({300, 500}, 220), WithAlpha(Color::Rgba(255, 240, 180), 0.25f));
  Confetti(p, Fnv("welcome"), 90);
  Banner(p, 150, Color::Rgba(255, 90, 110));
  GiftAt(p, {300, 520}, 3.4, Color::Rgba(90, 200, 255), kGold);
  CoinAt(p, {110, 690}, 42);
  CoinAt(p, {490, 680}, 36);
  CoinAt(p, {440, 730}, 28);
  Sparkle(p, {120, 330}, 26);
  Sparkle(p, {480, 320}, 20);
  Sparkle(p, {520, 520}, 14, kGoldLight);
  return Png(p);
}

std::string WheelPoster() {
  Painter p(kPosterW, kPosterH);
  p.Fill(Rect(0, 0, kPosterW, kPosterH, 0),
         Vertical(0, kPosterH, Color::Rgba(90, 190, 255), Color::Rgba(120, 80, 220)));
  Rays(p, {300, 420}, 560, 20, WithAlpha(Color::Rgba(255, 255, 255), 0.12f));
  Confetti(p, Fnv("wheel"), 60);
  const Vec2 c{300, 420};
  // The stand, then the wheel on it.
  Glossy(p, Polygon({{300, 470}, {390, 720}, {210, 720}}), Color::Rgba(255, 130, 150),
         Color::Rgba(200, 50, 90), 5);
  Glossy(p, Rect(170, 700, 430, 746, 18), Color::Rgba(255, 130, 150), Color::Rgba(200, 50, 90), 5);
  p.Fill(Circle({c.x, c.y + 10}, 236), Darker(kGoldDark, 0.4));
  p.Fill(Circle(c, 236), Vertical(c.y - 236, c.y + 236, kGoldLight, kGoldDark));
  const Color sectors[] = {Color::Rgba(255, 92, 120), Color::Rgba(255, 240, 214),
                           Color::Rgba(120, 96, 240), Color::Rgba(255, 214, 90),
                           Color::Rgba(90, 200, 140), Color::Rgba(255, 240, 214),
                           Color::Rgba(80, 170, 255), Color::Rgba(255, 214, 90)};
  const int n = 8;
  // Here the colour is computed for each point instead of being fixed. Adding a quarter turn makes
  // sector 0 start at the top, and the loop lifts negative angles into range. A point straight to
  // the right has angle 0, so a is a quarter turn and it falls in sector 2. The final remainder
  // catches an angle that rounds up to a full turn, which would index past the last colour.
  p.Fill(Circle(c, 200), [&](Vec2 q) {
    float a = std::atan2(q.y - c.y, q.x - c.x) + kPi / 2;
    while (a < 0) a += 2 * kPi;
    return sectors[static_cast<int>(a / (2 * kPi / n)) % n];
  });
  for (int i = 0; i < n; ++i) {
    // Starts at the top like the sectors, so the spokes fall on their borders and the prizes, half
    // a sector on, in their middles.
    const float a = -kPi / 2 + i * 2 * kPi / n;
    p.Fill(Capsule(c, {c.x + 200 * std::cos(a), c.y + 200 * std::sin(a)}, 4), kGoldLight);
    const float mid = a + kPi / n;
    const Vec2 at{c.x + 135 * std::cos(mid), c.y + 135 * std::sin(mid)};
    if (i % 2) {
      Sparkle(p, at, 26, kWhite);
    } else {
      p.Fill(Circle(at, 22), kGold);
      Edge(p, Circle(at, 22), 4, kGoldDark);
    }
  }
  Edge(p, Circle(c, 200), 8, kGoldDark);
  for (int i = 0; i < 16; ++i) {
    const float a = i * kPi / 8;
    // The lamps sit at radius 218, midway between the coloured disc at 200 and the rim's edge at
    // 236.
    p.Fill(Circle({c.x + 218 * std::cos(a), c.y + 218 * std::sin(a)}, 9),
           i % 2 ? kWhite : kGoldLight);
  }
  Glossy(p, Circle(c, 40), kGoldLight, kGoldDark, 5);
  p.Fill(Star(c, 22, 10, 5), kGoldLight);
  // Drawn after the wheel so that it lies on top. Its tip at y = 228 reaches just past the upper
  // edge of the coloured disc at 220.
  Shape pointer = Polygon({{270, 150}, {330, 150}, {300, 228}});
  Glossy(p, Round(pointer, 6), Color::Rgba(255, 110, 120), Color::Rgba(210, 30, 60), 5);
  p.Fill(Circle({300, 160}, 12), kWhite);
  Sparkle(p, {80, 120}, 26);
  Sparkle(p, {520, 110}, 20);
  return Png(p);
}

// A 25 × 25 module pattern with the three corner squares of a QR code; the modules come from
// the text's hash. It looks the part for the invitation screen; it is not a scannable code.
std::string CodePicture(const std::string& text) {
  // With 4 light modules on each side, the picture is 33 modules of 8 pixels, or 264 pixels
  // square.
  const int modules = 25, scale = 8, quiet = 4;
  const int size = (modules + 2 * quiet) * scale;
  Painter p(size, size);
  // Whole-pixel squares: every pixel is wholly in or out, so the code stays pure black and white.
  p.Fill(Rect(0, 0, size, size, 0), kWhite);
  const Color black = Color::Rgba(20, 20, 20);
  uint64_t bits = Fnv(text);
  auto finder = [&](int mx, int my, int mx_, int my_) {
    return mx >= mx_ && mx < mx_ + 7 && my >= my_ && my < my_ + 7;
  };
  for (int my = 0; my < modules; ++my) {
    for (int mx = 0; mx < modules; ++mx) {
      bool dark;
      int fx = -1, fy = -1;
      // A module inside one of the corner squares gets its position within that square; elsewhere
      // fx stays at -1. Column 20, row 3 lies in the right-hand square and becomes 2, 3, which is
      // part of the dark core.
      if (finder(mx, my, 0, 0)) fx = mx, fy = my;
      if (finder(mx, my, modules - 7, 0)) fx = mx - (modules - 7), fy = my;
      if (finder(mx, my, 0, modules - 7)) fx = mx, fy = my - (modules - 7);
      if (fx >= 0) {
        bool ring = fx == 0 || fy == 0 || fx == 6 || fy == 6;
        bool core = fx >= 2 && fx <= 4 && fy >= 2 && fy <= 4;
        dark = ring || core;
      } else {
        // The generator moves on only for modules outside the corner squares, row by row, so
        // changing the loop order or the squares changes the picture for every text.
        bits = bits * 6364136223846793005ull + 1442695040888963407ull;
        dark = (bits >> 33) & 1;
      }
      if (dark) {
        const float x0 = static_cast<float>((mx + quiet) * scale);
        const float y0 = static_cast<float>((my + quiet) * scale);
        p.Fill(Rect(x0, y0, x0 + scale, y0 + scale, 0), black);
      }
    }
  }
  return Png(p);
}

}  // namespace

std::string EncodePng(int width, int height, const std::string& rgba) {
  // The cast makes the product a size_t before it can overflow an int. Zero sizes are refused as
  // well.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
    throw std::invalid_argument("EncodePng: the pixels do not match the size");
  }
  std::string raw;
  // Each row gains one filter byte: 128 by 128 pixels are 65536 bytes of colour and 65664 with the
  // filter bytes.
  raw.reserve(rgba.size() + height);
  for (int y = 0; y < height; ++y) {
    raw.push_back('\0');  // filter type: none
    raw.append(rgba, static_cast<size_t>(y) * width * 4, static_cast<size_t>(width) * 4);
  }
  // compressBound gives the most room the data can need. compress2 then replaces packed_size with
  // the length it really used, and the string is cut to that below.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                Z_BEST_SPEED) != Z_OK) {
    throw std::runtime_error("EncodePng: zlib failed");
  }
  packed.resize(packed_size);

  // The explicit lengths here and in the header matter: the header's text contains zero bytes, at
  // which a plain C string would end.
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  PutU32(header, static_cast<uint32_t>(width));
  PutU32(header, static_cast<uint32_t>(height));
  header +=
      std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
  // The header chunk must come first and IEND last. All the pixels go into a single data chunk.
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", "");
  return png;
}

// Gives the hashed tile even for names that PictureFor has a drawing for.
std::string FallbackPictureFor(const std::string& name) { return Tile(name); }

std::string PictureFor(const std::string& name) {
  const std::string kCodePrefix = "invite_";
  // The text after the prefix is what gets hashed, so invite_AB12 draws the pattern for AB12. The
  // bare prefix has nothing to hash and goes on to the table, where it ends as a tile.
  if (name.rfind(kCodePrefix, 0) == 0 && name.size() > kCodePrefix.size()) {
    return CodePicture(name.substr(kCodePrefix.size()));
  }
  using Draw = std::string (*)();
  // Built on the first call and shared afterwards. Several names may point to one function. The
  // pictures are not kept: every call draws its picture again.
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
