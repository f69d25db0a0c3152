// What the board's cells hold besides pieces: jelly under them, ice and locks over them, crates
// and weed instead of them, the items to bring down, and the tutorial's pointing hand. Each differs
// by its pattern and outline, not only by its tint, as the pieces do.
#include <cmath>

#include "assets/gen/pictures_common.h"
#include "assets/gen/theme.h"

namespace tb::art {
namespace {

constexpr int kSize = 128;
constexpr Vec2 kCentre{kSize / 2.f, kSize / 2.f};

// Jelly: a soft pink slab filling the cell, dotted; a second layer is deeper and ringed.
Made Jelly(int layers) {
  Painter p(kSize, kSize);
  const Shape slab = RoundRect(kCentre, {58, 58}, 18);
  const Color base = layers > 1 ? Color::Rgba(214, 70, 150) : Color::Rgba(255, 150, 200);
  p.Fill(slab,
         Linear({0, 6}, {0, 122}, WithAlpha(Lighter(base, 0.3f), 0.85f), WithAlpha(base, 0.85f)));
  p.Stroke(slab, 4, WithAlpha(Darker(base, 0.35f), 0.9f));
  for (int i = 0; i < 9; ++i) {
    const Vec2 at{26.f + 38 * (i % 3), 26.f + 38 * (i / 3)};
    p.Fill(Circle(at, 5), WithAlpha(kWhite, 0.55f));
  }
  if (layers > 1) p.Stroke(RoundRect(kCentre, {46, 46}, 12), 3, WithAlpha(kWhite, 0.6f));
  return {p.Finish()};
}

// Ice: frosted glass over the piece with cracks; two layers have a thicker, doubled rim.
Made Ice(int layers) {
  Painter p(kSize, kSize);
  const Shape block = RoundRect(kCentre, {58, 58}, 12);
  p.Fill(block, Linear({8, 8}, {120, 120}, Color::Rgba(230, 248, 255, layers > 1 ? 190 : 130),
                       Color::Rgba(150, 210, 240, layers > 1 ? 170 : 110)));
  p.Stroke(block, layers > 1 ? 7.f : 4.f, Color::Rgba(245, 252, 255, 235));
  if (layers > 1) p.Stroke(RoundRect(kCentre, {47, 47}, 8), 3, Color::Rgba(255, 255, 255, 200));
  const Color crack = Color::Rgba(255, 255, 255, 220);
  p.Fill(Capsule({30, 24}, {52, 50}, 2), crack);
  p.Fill(Capsule({52, 50}, {44, 78}, 2), crack);
  p.Fill(Capsule({52, 50}, {84, 58}, 2), crack);
  p.Fill(Capsule({84, 58}, {100, 96}, 2), crack);
  p.Fill(Rotated(Ellipse({38, 30}, 16, 6), {38, 30}, -35), WithAlpha(kWhite, 0.7f));
  return {p.Finish()};
}

// A crate: planks with a cross brace and nails.
Made Crate() {
  Painter p(kSize, kSize);
  const Color wood = Color::Rgba(196, 128, 62);
  const Shape box = RoundRect(kCentre, {56, 56}, 8);
  p.Shadow(box, kShadow, 5, {0, 4});
  p.Fill(box, Linear({0, 8}, {0, 120}, Lighter(wood, 0.2f), Darker(wood, 0.15f)));
  for (const float y : {44.f, 84.f})
    p.Fill(RoundRect({kCentre.x, y}, {50, 1.5f}, 1), Darker(wood, 0.45f));
  p.Fill(Rotated(RoundRect(kCentre, {62, 8}, 3), kCentre, 45), Darker(wood, 0.25f));
  p.Stroke(Rotated(RoundRect(kCentre, {62, 8}, 3), kCentre, 45), 2, Darker(wood, 0.5f));
  p.Stroke(box, 6, Darker(wood, 0.5f));
  for (const float x : {18.f, 110.f})
    for (const float y : {18.f, 110.f}) p.Fill(Circle({x, y}, 4), Color::Rgba(90, 90, 100));
  return {p.Finish()};
}

// A lock: two crossed bands and a padlock in the middle, over the piece.
Made Lock() {
  Painter p(kSize, kSize);
  const Color steel = Color::Rgba(120, 128, 150);
  for (const float a : {45.f, -45.f}) {
    const Shape band = Rotated(RoundRect(kCentre, {66, 7}, 4), kCentre, a);
    p.Fill(band, WithAlpha(steel, 0.9f));
    p.Stroke(band, 2, Darker(steel, 0.5f));
  }
  const Shape shackle = Arc({kCentre.x, kCentre.y - 6}, 14, 180, 360, 6);
  p.Fill(shackle, Darker(steel, 0.2f));
  const Shape body = RoundRect({kCentre.x, kCentre.y + 12}, {20, 16}, 4);
  p.Shadow(body, kShadow, 3, {0, 2});
  p.Fill(body,
         Linear({0, kCentre.y - 4}, {0, kCentre.y + 28}, theme::kGoldLight, theme::kGoldDark));
  p.Stroke(body, 2.5f, Darker(theme::kGoldDark, 0.4f));
  p.Fill(Circle({kCentre.x, kCentre.y + 10}, 4), Color::Rgba(60, 40, 20));
  p.Fill(RoundRect({kCentre.x, kCentre.y + 17}, {1.8f, 5}, 1), Color::Rgba(60, 40, 20));
  return {p.Finish()};
}

// Weed: a dark green tangle of pointed leaves that fills the cell.
Made Weed() {
  Painter p(kSize, kSize);
  const Shape bed = RoundRect(kCentre, {56, 56}, 20);
  p.Shadow(bed, kShadow, 5, {0, 4});
  p.Fill(bed, Radial(kCentre, 80, Color::Rgba(70, 140, 60), Color::Rgba(24, 70, 30)));
  for (int i = 0; i < 7; ++i) {
    const float a = i * 51.4f;
    const Shape leaf = Rotated(Polygon({{kCentre.x, kCentre.y},
                                        {kCentre.x - 9, kCentre.y - 30},
                                        {kCentre.x, kCentre.y - 54},
                                        {kCentre.x + 9, kCentre.y - 30}}),
                               kCentre, a);
    p.Fill(leaf, Linear({0, 10}, {0, 118}, Color::Rgba(150, 220, 90), Color::Rgba(60, 150, 50)));
    p.Stroke(leaf, 2, Color::Rgba(20, 60, 20));
  }
  // Thorns: small pale spikes, the pattern that tells weed from a green piece.
  for (int i = 0; i < 8; ++i) {
    const float a = Radians(i * 45.f + 22.5f);
    const Vec2 at{kCentre.x + 44 * std::cos(a), kCentre.y + 44 * std::sin(a)};
    p.Fill(Star(at, 8, 3, 3, i * 45.f), Color::Rgba(235, 240, 200));
  }
  p.Fill(Circle(kCentre, 9), Color::Rgba(120, 60, 30));
  return {p.Finish()};
}

// An item to bring down: a flower pot with a sprout, a silhouette no piece has.
Made Item() {
  Painter p(kSize, kSize);
  const Vec2 c = kCentre;
  const Shape pot = Round(
      Polygon(
          {{c.x - 34, c.y - 4}, {c.x + 34, c.y - 4}, {c.x + 24, c.y + 46}, {c.x - 24, c.y + 46}}),
      4);
  const Shape rim = RoundRect({c.x, c.y - 8}, {42, 10}, 5);
  const Shape sprout = Union(Rotated(Ellipse({c.x - 16, c.y - 30}, 18, 9), {c.x, c.y - 20}, 25),
                             Rotated(Ellipse({c.x + 16, c.y - 36}, 18, 9), {c.x, c.y - 20}, -25));
  p.Shadow(Union(pot, rim), kShadow, 5, {0, 5});
  p.Fill(Capsule({c.x, c.y - 12}, {c.x, c.y - 40}, 3), Color::Rgba(60, 150, 50));
  p.Fill(sprout, Linear({0, c.y - 48}, {0, c.y - 20}, Color::Rgba(160, 230, 100),
                        Color::Rgba(50, 140, 40)));
  p.Stroke(sprout, 2.5f, Color::Rgba(20, 70, 20));
  p.Fill(pot, Linear({0, c.y}, {0, c.y + 46}, Color::Rgba(236, 130, 80), Color::Rgba(168, 70, 40)));
  p.Stroke(pot, 3.5f, Color::Rgba(100, 40, 20));
  p.Fill(rim,
         Linear({0, c.y - 18}, {0, c.y + 2}, Color::Rgba(250, 160, 110), Color::Rgba(200, 90, 50)));
  p.Stroke(rim, 3.5f, Color::Rgba(100, 40, 20));
  p.Fill(Ellipse({c.x - 14, c.y + 14}, 6, 12), WithAlpha(kWhite, 0.35f));
  return {p.Finish()};
}

// The tutorial's hand, pointing up and to the left with its index finger (the fingertip is the
// picture's top left corner, where the board's cell lies).
Made Hand() {
  Painter p(kSize, kSize);
  const Color skin = Color::Rgba(255, 224, 196);
  const Color line = Color::Rgba(120, 70, 50);
  const Shape finger = Capsule({26, 24}, {56, 62}, 11);
  const Shape palm = Round(Rotated(RoundRect({78, 86}, {28, 30}, 12), {78, 86}, -38), 2);
  const Shape thumb = Capsule({52, 92}, {40, 74}, 9);
  const Shape hand = Union(Union(finger, palm), thumb);
  p.Shadow(hand, kShadow, 5, {3, 5});
  p.Fill(hand, Linear({20, 20}, {110, 120}, Lighter(skin, 0.3f), Darker(skin, 0.12f)));
  p.Stroke(hand, 4, line);
  for (const float k : {0.f, 1.f, 2.f})
    p.Fill(Rotated(Capsule({74 + 9 * k, 62 + 7 * k}, {88 + 9 * k, 74 + 7 * k}, 1.6f), {80, 70}, 0),
           WithAlpha(line, 0.6f));
  p.Fill(Ellipse({30, 26}, 6, 4), WithAlpha(kWhite, 0.8f));
  return {p.Finish()};
}

}  // namespace

void AddBlockerPictures(std::map<std::string, Maker>& t) {
  t["jelly_1"] = [] { return Jelly(1); };
  t["jelly_2"] = [] { return Jelly(2); };
  t["ice_1"] = [] { return Ice(1); };
  t["ice_2"] = [] { return Ice(2); };
  t["crate"] = Crate;
  t["lock"] = Lock;
  t["weed"] = Weed;
  t["piece_item"] = Item;
  t["tutorial_hand"] = Hand;
}

}  // namespace tb::art
