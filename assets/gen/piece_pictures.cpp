// The board's pieces: six colours, each plain, striped (both ways) and as marmalade, plus the
// multicolour piece and the bomb.
#include <cmath>

#include "assets/gen/pictures_common.h"
#include "assets/gen/theme.h"

namespace tb::art {
namespace {

constexpr int kSize = 128;
// Two pixels above the middle, at (64, 62), as the pieces' shadows fall 5 lower.
constexpr Vec2 kCentre{kSize / 2.f, kSize / 2.f - 2};

// Each colour has its own silhouette so that colour-blind players can tell pieces apart.
Shape PieceShape(int colour) {
  const Vec2 c = kCentre;
  switch (colour) {
    case 0:
      return Heart({c.x, c.y + 4}, 104);
    case 1:
      return Round(RegularPolygon(c, 44, 6, 30), 8);
    case 2:
      return Round(Star(c, 52, 28, 5), 7);
    case 3:
      return Round(RoundRect(c, {36, 36}, 10), 6);
    case 4:
      // A drop: the triangle's lower corners are 33 to the side and 18 above the circle's centre,
      // where the circle is about 33.5 wide on each side, so they vanish inside it.
      return Round(Union(Circle({c.x, c.y + 10}, 38),
                         Polygon({{c.x, c.y - 50}, {c.x - 33, c.y - 8}, {c.x + 33, c.y - 8}})),
                   3);
    // Serves colour 5, the last of the six. Other numbers would land here too, but PieceBody and
    // Marmalade index kPieceColors with the same number, so callers must stay within 0 to 5.
    default:
      return Round(Polygon({{c.x, c.y - 50}, {c.x + 44, c.y}, {c.x, c.y + 50}, {c.x - 44, c.y}}),
                   7);
  }
}

// Takes the shape ready made so that Striped can clip its bands to the very outline painted here.
void PieceBody(Painter& p, int colour, const Shape& shape) {
  const Color base = theme::kPieceColors[colour];
  p.Shadow(shape, {0, 0, 0, 0.35f}, 5, {0, 5});
  p.Fill(shape,
         Radial({kCentre.x - 14, kCentre.y - 18}, 72, Lighter(base, 0.45f), Darker(base, 0.22f)));
  p.Stroke(shape, 3.5f, Darker(base, 0.4f));
  // Glassy highlight and a twinkle.
  p.FillClipped(Ellipse({kCentre.x - 10, kCentre.y - 20}, 22, 12), Round(shape, -5),
                Linear({0, kCentre.y - 32}, {0, kCentre.y - 8}, WithAlpha(kWhite, 0.75f),
                       WithAlpha(kWhite, 0.1f)));
  Sparkle(p, {kCentre.x + 18, kCentre.y + 16}, 7, 0.7f);
}

Made Piece(int colour) {
  Painter p(kSize, kSize);
  PieceBody(p, colour, PieceShape(colour));
  return {p.Finish()};
}

Made Striped(int colour, bool horizontal) {
  Painter p(kSize, kSize);
  const Shape shape = PieceShape(colour);
  PieceBody(p, colour, shape);
  for (int i = -1; i <= 1; ++i) {
    // Bands lie 24 apart around the centre: horizontal ones at y 38, 62 and 86, each 11 thick.
    // They span the whole canvas, and the clip gives them their ends.
    const float at = (horizontal ? kCentre.y : kCentre.x) + i * 24.f;
    Shape band = horizontal ? RoundRect({kCentre.x, at}, {64, 5.5f}, 3)
                            : RoundRect({at, kCentre.y}, {5.5f, 64}, 3);
    p.FillClipped(band, Round(shape, -3), WithAlpha(kWhite, 0.88f));
  }
  // The outline is drawn again because the bands may run over the inner part of the one PieceBody
  // drew.
  p.Stroke(shape, 3.5f, Darker(theme::kPieceColors[colour], 0.4f));
  return {p.Finish()};
}

// A wrapped sweet: round body with twisted wrapper ends.
Made Marmalade(int colour) {
  Painter p(kSize, kSize);
  const Color base = theme::kPieceColors[colour];
  const Vec2 c = kCentre;
  // The wrapper ends start 26 from the centre, inside the body's radius of 34, so the body painted
  // later hides the joints.
  Shape left = Round(Polygon({{c.x - 26, c.y}, {c.x - 58, c.y - 24}, {c.x - 52, c.y + 26}}), 4);
  Shape right = Round(Polygon({{c.x + 26, c.y}, {c.x + 58, c.y - 24}, {c.x + 52, c.y + 26}}), 4);
  Shape body = Circle(c, 34);
  Shape all = Union(Union(left, right), body);
  // One shadow for the joined outline, so the body casts none on the wrapper ends.
  p.Shadow(all, {0, 0, 0, 0.35f}, 5, {0, 5});
  p.Fill(left, Linear({c.x - 58, 0}, {c.x - 26, 0}, Lighter(base, 0.5f), Darker(base, 0.15f)));
  // Runs from the outer edge inwards, mirroring the left end.
  p.Fill(right, Linear({c.x + 58, 0}, {c.x + 26, 0}, Lighter(base, 0.5f), Darker(base, 0.15f)));
  p.Stroke(left, 3, Darker(base, 0.4f));
  p.Stroke(right, 3, Darker(base, 0.4f));
  p.Fill(body, Radial({c.x - 10, c.y - 12}, 50, Lighter(base, 0.5f), Darker(base, 0.2f)));
  // A spiral of lighter swirls on the body.
  for (int i = 0; i < 3; ++i) {
    const float a = i * 120.f;
    p.FillClipped(Rotated(Ellipse({c.x, c.y - 16}, 7, 18), c, a), body,
                  WithAlpha(Lighter(base, 0.6f), 0.7f));
  }
  p.Stroke(body, 3.5f, Darker(base, 0.4f));
  p.Fill(Ellipse({c.x - 10, c.y - 18}, 12, 6), WithAlpha(kWhite, 0.7f));
  return {p.Finish()};
}

Made Multicolor() {
  Painter p(kSize, kSize);
  const Vec2 c = kCentre;
  Shape ball = Circle(c, 48);
  p.Shadow(ball, {0, 0, 0, 0.4f}, 5, {0, 5});
  p.Fill(ball, Radial({c.x - 14, c.y - 16}, 70, Color::Rgba(150, 96, 60), Color::Rgba(60, 32, 18)));
  // Sprinkles in every piece colour.
  for (int i = 0; i < 18; ++i) {
    // Successive sprinkles turn by 137.5 degrees, close to the golden angle, so they do not line
    // up in rows. The radius is 12 plus (i * 7) mod 30: i = 5 gives 17, and i = 17 gives the
    // largest, 41.
    const float a = i * 137.5f, r = 12 + (i * 7 % 30);
    const Vec2 at{c.x + r * std::sin(Radians(a)), c.y - r * std::cos(Radians(a))};
    const Vec2 d = Rotate({5, 0}, a * 2);
    // The clip is needed: a sprinkle at radius 41 can reach 41 + 5 + 3.2 = 49.2, past the ball's
    // 48.
    p.FillClipped(Capsule(at - d, at + d, 3.2f), Round(ball, -4), Hsv(i * 57.f, 0.75f, 1));
  }
  p.Stroke(ball, 3, Color::Rgba(40, 20, 10));
  p.Fill(Ellipse({c.x - 12, c.y - 24}, 18, 9), WithAlpha(kWhite, 0.45f));
  return {p.Finish()};
}

Made Bomb() {
  const int s = 160;
  Painter p(s, s);
  // The centre is (76, 90), left of and below the middle, which leaves room for the fuse and the
  // spark at (128, 26).
  const Vec2 c{s / 2.f - 4, s / 2.f + 10};
  Shape ball = Circle(c, 54);
  // Fuse and collar are painted before the ball so that it covers their lower ends.
  p.Fill(Capsule({c.x + 34, c.y - 44}, {c.x + 48, c.y - 60}, 6), Color::Rgba(150, 110, 70));
  p.Fill(Rotated(RoundRect({c.x + 32, c.y - 42}, {14, 10}, 3), {c.x + 32, c.y - 42}, 40),
         Color::Rgba(70, 74, 96));
  p.Shadow(ball, {0, 0, 0, 0.4f}, 6, {0, 5});
  p.Fill(ball,
         Radial({c.x - 18, c.y - 20}, 76, Color::Rgba(110, 118, 150), Color::Rgba(22, 24, 36)));
  p.Fill(Ellipse({c.x - 20, c.y - 26}, 16, 10), WithAlpha(kWhite, 0.4f));
  // The timer's plate: the kit writes the remaining moves on it.
  p.Fill(Circle({c.x, c.y + 4}, 30), Color::Rgba(255, 250, 236));
  p.Stroke(Circle({c.x, c.y + 4}, 30), 4, theme::kRedBottom);
  // The spark.
  p.Fill(Round(Star({c.x + 52, c.y - 64}, 18, 7, 8), 1), theme::kGoldLight);
  p.Fill(Circle({c.x + 52, c.y - 64}, 6), kWhite);
  return {p.Finish()};
}

// The counter plate a time bomb piece wears: the board writes the moves left on it.
Made BombPlate() {
  const int s = 72;
  Painter p(s, s);
  const Vec2 c{s / 2.f, s / 2.f};
  p.Shadow(Circle(c, 30), {0, 0, 0, 0.45f}, 4, {0, 3});
  p.Fill(Circle(c, 30), Color::Rgba(255, 250, 236));
  p.Stroke(Circle(c, 30), 5, Color::Rgba(40, 42, 60));
  p.Stroke(Circle(c, 25), 2.5f, theme::kRedBottom);
  // The spark's centre is about 32.6 from the plate's, just outside its radius of 30, so it
  // overlaps the rim and has to come last.
  p.Fill(Round(Star({c.x + 22, c.y - 24}, 11, 5, 8), 1), theme::kGoldLight);
  return {p.Finish()};
}

}  // namespace

void AddPiecePictures(std::map<std::string, Maker>& t) {
  for (int i = 0; i < 6; ++i) {
    const std::string base = std::string("piece_") + theme::kPieceNames[i];
    // The index is captured by value, because the makers run long after this loop has ended.
    t[base] = [i] { return Piece(i); };
    // The boost icons ask for piece_blue_striped_h and piece_green_marmalade by name; changing a
    // suffix here would leave those badges empty.
    t[base + "_striped_h"] = [i] { return Striped(i, true); };
    t[base + "_striped_v"] = [i] { return Striped(i, false); };
    t[base + "_marmalade"] = [i] { return Marmalade(i); };
  }
  t["piece_multicolor"] = Multicolor;
  t["bomb"] = Bomb;
  t["bomb_plate"] = BombPlate;
}

}  // namespace tb::art
