// Rewards, money and the boosts' icons, the wheel, the sand clock and the red packet.
#include <cmath>

#include "assets/gen/pictures_common.h"
#include "assets/gen/theme.h"

namespace tb::art {
namespace {

// Both states use the same outline, so star and star_empty line up when one replaces the other.
Made StarPicture(bool lit) {
  const int s = 128;
  Painter p(s, s);
  Shape star = Round(Star({64, 68}, 56, 26, 5), 6);
  if (lit) {
    GlossyBody(p, star, theme::kGoldLight, theme::kGold, 4, 5, {0, 5});
    p.Stroke(star, 4, theme::kGoldDark);
    Sparkle(p, {86, 46}, 9);
  } else {
    p.Shadow(star, {0, 0, 0, 0.25f}, 4, {0, 3});
    p.Fill(star, Color::Rgba(120, 108, 150));
    p.Fill(Round(star, -6), Color::Rgba(90, 80, 120));
  }
  return {p.Finish()};
}

Made HeartPicture() {
  const int s = 128;
  Painter p(s, s);
  Shape heart = Round(Heart({64, 68}, 108), 1);
  GlossyBody(p, heart, Lighter(theme::kHeart, 0.3f), Darker(theme::kHeart, 0.1f), 4, 5, {0, 5});
  Sparkle(p, {44, 42}, 9);
  return {p.Finish()};
}

Made Coin() {
  const int s = 128;
  Painter p(s, s);
  const Vec2 c{64, 62};
  p.Shadow(Circle(c, 54), kShadow, 5, {0, 5});
  // The same disc 5 lower gives the coin its thickness: the face ends at y 62 + 54 = 116 and this
  // one at 121, so a dark crescent stays visible below.
  p.Fill(Circle({c.x, c.y + 5}, 54), theme::kGoldDark);
  p.Fill(Circle(c, 54), Linear({0, 8}, {0, 116}, theme::kGoldLight, theme::kGold));
  p.Stroke(Circle(c, 54), 4, theme::kGoldDark);
  // Runs from gold to lighter gold, the reverse of the outer face, so the middle looks sunken. The
  // ends 22 and 102 are the disc's own top and bottom, 62 - 40 and 62 + 40.
  p.Fill(Circle(c, 40), Linear({0, 22}, {0, 102}, theme::kGold, Lighter(theme::kGold, 0.3f)));
  p.Stroke(Circle(c, 40), 3, Darker(theme::kGold, 0.15f));
  Shape star = Round(Star(c, 26, 12, 5), 2);
  p.Fill(Offset(star, {0, 2}), theme::kGoldDark);
  p.Fill(star, theme::kGoldLight);
  Sparkle(p, {94, 30}, 10);
  return {p.Finish()};
}

Made GoldBar() {
  const int w = 160, h = 120;
  Painter p(w, h);
  Shape top = Round(Polygon({{40, 32}, {120, 32}, {136, 58}, {24, 58}}), 4);
  Shape front = Round(Polygon({{24, 60}, {136, 60}, {150, 96}, {10, 96}}), 5);
  // One shadow for both faces together, so that neither face casts a shadow on the other.
  p.Shadow(Union(top, front), kShadow, 6, {0, 5});
  p.Fill(front, Linear({0, 60}, {0, 96}, theme::kGold, theme::kGoldDark));
  p.Stroke(front, 3, Darker(theme::kGoldDark, 0.2f));
  p.Fill(top, Linear({0, 32}, {0, 58}, Lighter(theme::kGoldLight, 0.4f), theme::kGoldLight));
  p.Stroke(top, 3, theme::kGoldDark);
  p.Fill(Rotated(RoundRect({62, 78}, {5, 18}, 4), {62, 78}, 25), WithAlpha(kWhite, 0.55f));
  p.Fill(Rotated(RoundRect({80, 78}, {3, 18}, 3), {80, 78}, 25), WithAlpha(kWhite, 0.4f));
  Sparkle(p, {120, 36}, 11);
  return {p.Finish()};
}

// Coordinates are laid out on a 128 grid and scaled by k, while rim widths, blurs and shadow
// offsets stay in pixels. Both table entries use the default size, where k is 1.
Made Gift(Color box, Color ribbon, int size = 128) {
  Painter p(size, size);
  const float k = size / 128.f;
  Shape body = RoundRect({64 * k, 80 * k}, {40 * k, 34 * k}, 8 * k);
  Shape lid = RoundRect({64 * k, 48 * k}, {48 * k, 14 * k}, 7 * k);
  // The bow is painted before the lid: its loops reach down to y 38 and the lid starts at 34, so
  // the lid covers their lower edge.
  p.Fill(Ellipse({50 * k, 26 * k}, 18 * k, 12 * k), ribbon);
  p.Fill(Ellipse({78 * k, 26 * k}, 18 * k, 12 * k), ribbon);
  p.Fill(Ellipse({50 * k, 26 * k}, 8 * k, 5 * k), Darker(ribbon, 0.3f));
  p.Fill(Ellipse({78 * k, 26 * k}, 8 * k, 5 * k), Darker(ribbon, 0.3f));
  GlossyBody(p, body, Lighter(box, 0.2f), Darker(box, 0.15f), 3, 5, {0, 4});
  GlossyBody(p, lid, Lighter(box, 0.35f), box, 3, 3, {0, 3});
  // The strip spans y 14 to 134, more than the box, and the clip trims it to lid and body, y 34 to
  // 114.
  p.FillClipped(RoundRect({64 * k, 74 * k}, {9 * k, 60 * k}, 2), Union(body, lid), ribbon);
  return {p.Finish()};
}

// A round badge under an icon so that the nine boosts read as one family.
void Badge(Painter& p, Color top, Color bottom) {
  // The disc spans y 6 to 118 on the 128 canvas, which leaves 10 pixels below for the shadow that
  // falls 5 lower.
  GlossyBody(p, Circle({64, 62}, 56), top, bottom, 4, 5, {0, 5});
  p.Stroke(Circle({64, 62}, 56), 4, WithAlpha(kWhite, 0.9f));
}

// Sizes follow from r: with r = 20 the arms reach 10 from the centre and are 6.8 thick. Callers
// paint it last so that it lies over the icon.
void Plus(Painter& p, Vec2 at, float r) {
  p.Fill(Circle(at, r), theme::kGreenBottom);
  p.Stroke(Circle(at, r), 3, kWhite);
  Shape plus = Union(Capsule({at.x - r * 0.5f, at.y}, {at.x + r * 0.5f, at.y}, r * 0.17f),
                     Capsule({at.x, at.y - r * 0.5f}, {at.x, at.y + r * 0.5f}, r * 0.17f));
  p.Fill(plus, kWhite);
}

Made ExtraMoves() {
  Painter p(128, 128);
  Badge(p, theme::kBlueTop, theme::kBlueBottom);
  // A circular arrow: a ring with a gap and an arrow head.
  const Vec2 c{64, 62};
  // The cut takes 60 degrees out of the ring and ends at the top. The arrow head's tip is at y 32,
  // which is the ring's radius 30 above the centre at 62, so moving either means moving both.
  Shape ring = Subtract(Ring(c, 30, 11), Sector(c, 40, 300, 360));
  p.Fill(Offset(ring, {0, 2}), WithAlpha(kShadow, 0.3f));
  p.Fill(ring, kWhite);
  p.Fill(Round(Polygon({{c.x - 4, c.y - 46}, {c.x + 16, c.y - 30}, {c.x - 4, c.y - 16}}), 2),
         kWhite);
  Plus(p, {96, 96}, 20);
  return {p.Finish()};
}

Made ExtraTime() {
  Painter p(128, 128);
  Badge(p, theme::kPurpleTop, theme::kPurpleBottom);
  // Four below the badge's centre: the dial's top is at 66 - 34 = 32, just under the button, which
  // spans y 18 to 30.
  const Vec2 c{64, 66};
  p.Fill(RoundRect({64, 24}, {10, 6}, 3), kWhite);
  p.Fill(Circle(c, 34), kWhite);
  p.Fill(Circle(c, 27), Color::Rgba(240, 244, 255));
  p.Fill(Capsule(c, {c.x, c.y - 20}, 4), theme::kPurpleBottom);
  p.Fill(Capsule(c, {c.x + 14, c.y + 6}, 4), theme::kPurpleBottom);
  // The hub follows the hands to hide where they meet.
  p.Fill(Circle(c, 6), theme::kRedBottom);
  Plus(p, {96, 96}, 20);
  return {p.Finish()};
}

Made FreeMove() {
  Painter p(128, 128);
  Badge(p, theme::kGreenTop, theme::kGreenBottom);
  // Builds an arrow from the unit direction u and its normal n. From (34, 48) to (92, 48), u is
  // (1, 0): the shaft ends at x 84, the tip lies at 98 and the head's base at 78, with corners at
  // y 34 and 62. The two points must differ, or the length is zero and the division fails.
  auto arrow = [](Vec2 from, Vec2 to) {
    const Vec2 d = to - from;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    const Vec2 u{d.x / len, d.y / len}, n{-u.y, u.x};
    return Union(Capsule(from, to - u * 8, 6),
                 Round(Polygon({to + u * 6, to - u * 14 + n * 14, to - u * 14 - n * 14}), 2));
  };
  // Joined into one shape so that the offset shadow lies under both arrows and not over one of
  // them.
  Shape a = Union(arrow({34, 48}, {92, 48}), arrow({94, 80}, {36, 80}));
  p.Fill(Offset(a, {0, 3}), WithAlpha(kShadow, 0.3f));
  p.Fill(a, kWhite);
  return {p.Finish()};
}

// The star scales with size, but Badge draws at fixed coordinates for a 128 canvas, so badge goes
// with size 128.
Made Burst(int size, bool badge) {
  Painter p(size, size);
  const float k = size / 128.f;
  const Vec2 c{64 * k, 62 * k};
  if (badge) Badge(p, theme::kRedTop, theme::kRedBottom);
  p.Fill(Round(Star(c, 50 * k, 30 * k, 12), 2 * k),
         Linear({0, 12 * k}, {0, 112 * k}, theme::kGoldLight, theme::kRibbon));
  p.Fill(Round(Star(c, 32 * k, 18 * k, 10, 18), 2 * k),
         Radial(c, 30 * k, kWhite, theme::kYellowBottom));
  return {p.Finish()};
}

// Reuses a board piece's picture inside a badge.
Made Around(const Made& inner, Color top, Color bottom) {
  Painter p(128, 128);
  Badge(p, top, bottom);
  Bitmap out = p.Finish();
  const Bitmap& in = inner.bitmap;
  // Walks the badge's pixels and looks up the nearest source pixel for each, so the result has no
  // holes. Dividing by 0.8 shrinks the piece: a 128 wide picture covers about x 13 to 115, while
  // the 160 wide bomb fills the whole width.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      // Draw the piece at 80% of its size, centred.
      const int sx = static_cast<int>((x - 64) / 0.8f + in.width / 2.f);
      const int sy = static_cast<int>((y - 62) / 0.8f + in.height / 2.f);
      // Pixels outside the piece keep the badge. An empty picture of zero width is skipped
      // everywhere, which leaves the plain badge.
      if (sx < 0 || sy < 0 || sx >= in.width || sy >= in.height) continue;
      const uint8_t* s = in.at(sx, sy);
      uint8_t* d = out.at(x, y);
      const int inv = 255 - s[3];
      // Source-over for premultiplied pixels, alpha included. A source value 100 with alpha 128
      // over 200 gives 100 + 200 * 127 / 255 = 199. As no premultiplied value exceeds its alpha,
      // the sum stays within 255.
      for (int ch = 0; ch < 4; ++ch) d[ch] = static_cast<uint8_t>(s[ch] + d[ch] * inv / 255);
    }
  return {std::move(out)};
}

Made Wheel() {
  const int s = 640;
  Painter p(s, s);
  const Vec2 c{s / 2.f, s / 2.f};
  p.Shadow(Circle(c, 300), {0, 0, 0, 0.45f}, 14, {0, 10});
  p.Fill(Circle(c, 306), Linear({0, 14}, {0, 626}, theme::kGoldLight, theme::kGoldDark));
  p.Fill(Circle(c, 270), Darker(theme::kGoldDark, 0.3f));
  const Color sectors[2] = {Color::Rgba(255, 92, 120), Color::Rgba(255, 240, 214)};
  const Color alt[2] = {Color::Rgba(120, 96, 240), Color::Rgba(255, 214, 90)};
  // One wedge per sector of the wheel screen: wedge i is centred 36·i degrees clockwise of the
  // top, where the screen puts sector i.
  constexpr int kWedges = 10;
  constexpr float kWedge = 360.f / kWedges;
  for (int i = 0; i < kWedges; ++i) {
    // The colours repeat every four wedges. Ten is not a multiple of four, yet the wrap holds:
    // wedge 9 takes sectors[1] and wedge 0 takes sectors[0], so neighbours always differ.
    const Color col = i % 4 < 2 ? sectors[i % 2] : alt[i % 2];
    const float mid = i * kWedge;
    p.Fill(Sector(c, 262, mid - kWedge / 2, mid + kWedge / 2),
           Radial(c, 262, Lighter(col, 0.25f), col));
  }
  // A second pass, because a wedge painted after a spoke would cover half of it.
  for (int i = 0; i < kWedges; ++i) {
    // The vector starts at the bottom, not the top. With ten wedges half a turn is exactly five of
    // them, so the spokes still fall on the borders; an odd count would put them through the
    // middles.
    const Vec2 a = c + Rotate({0, 262}, i * kWedge + kWedge / 2);
    p.Fill(Capsule(c, a, 3), theme::kGoldLight);
  }
  for (int i = 0; i < 2 * kWedges; ++i) {
    // Twenty lights, 18 degrees apart, starting at 9, so none lines up with a spoke. Radius 288 is
    // midway between the inner disc's 270 and the rim's 306.
    const Vec2 at = c + Rotate({0, 288}, i * kWedge / 2 + kWedge / 4);
    p.Fill(Circle(at, 10), i % 2 ? kWhite : theme::kGoldLight);
    p.Fill(Circle(at, 5), WithAlpha(kWhite, 0.9f));
  }
  return {p.Finish()};
}

Made WheelPointer() {
  const int w = 120, h = 150;
  Painter p(w, h);
  // The triangle's upper corners lie 30 to the side and 18 below the circle's centre, inside its
  // radius of 40, so the outline has no notch there.
  Shape pin = Round(Union(Circle({60, 52}, 40), Polygon({{30, 70}, {90, 70}, {60, 138}})), 2);
  GlossyBody(p, pin, theme::kRedTop, theme::kRedBottom, 4, 6, {0, 5});
  p.Stroke(pin, 5, theme::kGoldLight);
  p.Fill(Circle({60, 52}, 15), theme::kGoldLight);
  return {p.Finish()};
}

Made WheelCentre() {
  const int s = 200;
  Painter p(s, s);
  const Vec2 c{100, 98};
  GlossyBody(p, Circle(c, 84), theme::kGoldLight, theme::kGoldDark, 5, 8, {0, 6});
  // Blur 0 makes GlossyBody leave out the shadow, and the smaller radius leaves a gold ring of 84
  // - 66 = 18 around the red.
  GlossyBody(p, Circle(c, 66), theme::kRedTop, theme::kRedBottom, 3, 0);
  return {p.Finish()};
}

Made SandClock() {
  const int w = 120, h = 170;
  Painter p(w, h);
  const Color glass{0.8f, 0.92f, 1, 0.55f};
  Shape upper = Round(Polygon({{24, 26}, {96, 26}, {64, 84}, {56, 84}}), 6);
  Shape lower = Round(Polygon({{56, 86}, {64, 86}, {96, 144}, {24, 144}}), 6);
  p.Shadow(Union(upper, lower), {0, 0, 0, 0.3f}, 6, {0, 5});
  p.Fill(upper, glass);
  p.Fill(lower, glass);
  // The sand is a plain rectangle cut to the glass, so its sides follow the slope.
  p.FillClipped(RoundRect({60, 64}, {40, 22}, 0), upper,
                Linear({0, 48}, {0, 84}, theme::kGoldLight, theme::kGold));
  p.FillClipped(RoundRect({60, 130}, {40, 16}, 0), lower,
                Linear({0, 116}, {0, 146}, theme::kGold, theme::kGoldDark));
  // The stream runs from the neck at y 84 to 128, well into the lower sand, which starts at 116 in
  // its gradient.
  p.Fill(Capsule({60, 84}, {60, 128}, 2), theme::kGold);
  p.Stroke(upper, 3, WithAlpha(kWhite, 0.9f));
  p.Stroke(lower, 3, WithAlpha(kWhite, 0.9f));
  const Color wood = Color::Rgba(176, 104, 54);
  // The wooden ends come last and hide the glass's flat edges: they cover y 8 to 32 and 138 to
  // 162, while the glass runs from 26 to 144.
  GlossyBody(p, RoundRect({60, 20}, {48, 12}, 8), Lighter(wood, 0.3f), wood, 3, 0);
  GlossyBody(p, RoundRect({60, 150}, {48, 12}, 8), Lighter(wood, 0.3f), wood, 3, 0);
  return {p.Finish()};
}

Made RedPacket() {
  const int w = 170, h = 210;
  Painter p(w, h);
  Shape body = RoundRect({85, 108}, {66, 90}, 18);
  GlossyBody(p, body, Color::Rgba(255, 90, 80), Color::Rgba(208, 20, 40), 4, 8, {0, 6});
  // Cutting the ellipse to the body keeps the flap within the packet's rounded corners. The flap's
  // lowest point is y 102, so the seal centred at 100 sits on its edge.
  Shape flap = Intersect(Ellipse({85, 40}, 80, 62), body);
  p.Fill(flap, Linear({0, 18}, {0, 100}, Color::Rgba(236, 40, 50), Color::Rgba(190, 16, 36)));
  p.Stroke(flap, 3, Darker(Color::Rgba(190, 16, 36), 0.3f));
  const Vec2 seal{85, 100};
  p.Shadow(Circle(seal, 28), kShadow, 4, {0, 3});
  p.Fill(Circle(seal, 28), Linear({0, 72}, {0, 128}, theme::kGoldLight, theme::kGold));
  p.Stroke(Circle(seal, 28), 4, theme::kGoldDark);
  p.Fill(Round(Star(seal, 14, 6, 5), 1), theme::kGoldDark);
  return {p.Finish()};
}

}  // namespace

// The keys are looked up exactly as spelled, glodcoin included, and also become cache file names,
// so they must keep to letters, digits, '_', '-' and '.'.
void AddItemPictures(std::map<std::string, Maker>& t) {
  t["star"] = [] { return StarPicture(true); };
  t["star_empty"] = [] { return StarPicture(false); };
  t["heart"] = HeartPicture;
  t["glodcoin"] = Coin;
  t["goldbar"] = GoldBar;
  t["gift"] = [] { return Gift(Color::Rgba(240, 70, 100), theme::kGoldLight); };
  t["wheel"] = Wheel;
  t["wheel_pointer"] = WheelPointer;
  t["wheel_center"] = WheelCentre;
  t["sandclock"] = SandClock;
  t["redpacket"] = RedPacket;
  t["explosion"] = [] { return Burst(128, false); };
  // The nine boosts, named after the kit's boost kinds.
  t["boost_ExtraMoves"] = ExtraMoves;
  t["boost_Packages"] = [] {
    return Around(Gift(Color::Rgba(90, 200, 255), theme::kRedTop), theme::kYellowTop,
                  theme::kYellowBottom);
  };
  // MakeNamed must stay inside the lambda. Called while the table is being filled, it would enter
  // Table again during its own initialisation.
  t["boost_Stripes"] = [] {
    return Around(MakeNamed("piece_blue_striped_h"), theme::kYellowTop, theme::kYellowBottom);
  };
  t["boost_ExtraTime"] = ExtraTime;
  t["boost_Bomb"] = [] { return Around(MakeNamed("bomb"), theme::kBlueTop, theme::kBlueBottom); };
  t["boost_MulticolorCandy"] = [] {
    return Around(MakeNamed("piece_multicolor"), theme::kPurpleTop, theme::kPurpleBottom);
  };
  t["boost_FreeMove"] = FreeMove;
  t["boost_ExplodeArea"] = [] { return Burst(128, true); };
  t["boost_Marmalade"] = [] {
    return Around(MakeNamed("piece_green_marmalade"), theme::kRedTop, theme::kRedBottom);
  };
}

}  // namespace tb::art
