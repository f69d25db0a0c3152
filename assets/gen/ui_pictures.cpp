// Panels, buttons, bars and small marks of the screens.
#include <cmath>

#include "assets/gen/pictures_common.h"
#include "assets/gen/theme.h"

namespace tb::art {
namespace {

// A pill button with a darker lip under its face (the casual "pressable" look). Sliced so that
// it stretches to any width without deforming its round ends.
Made PillButton(Color top, Color bottom) {
  const int w = 200, h = 150;
  Painter p(w, h);
  const float r = 60;
  // The lip spans y 19 to 143 and the face 13 to 133, so 10 rows of lip stay visible below the
  // face.
  Shape lip = RoundRect({w / 2.f, h / 2.f + 6}, {w / 2.f - 10, 62}, r);
  Shape face = RoundRect({w / 2.f, h / 2.f - 2}, {w / 2.f - 10, 60}, r);
  p.Shadow(lip, kShadow, 8, {0, 4});
  p.Fill(lip, Darker(bottom, 0.28f));
  p.Fill(face, Linear({0, 14}, {0, h - 16.f}, top, bottom));
  Shape shine = RoundRect({w / 2.f, 40}, {w / 2.f - 34, 20}, 20);
  p.Fill(shine, Linear({0, 20}, {0, 60}, WithAlpha(kWhite, 0.6f), WithAlpha(kWhite, 0.08f)));
  p.Stroke(face, 3, Lighter(top, 0.35f));
  // The borders follow Made's order: left, bottom, right, top. The round ends reach from x 10 to
  // 70, inside the 72 pixels kept at each side, which leaves a 56 by 2 middle to stretch. A larger
  // radius needs larger borders.
  return {p.Finish(), 72, 74, 72, 74};
}

// A card with a coloured edge: the whole shape is filled in the edge colour, then a smaller face
// is laid over it. The card sits 4 pixels above the middle to leave room below for its shadow.
Made Panel() {
  const int s = 256;
  Painter p(s, s);
  Shape card = RoundRect({s / 2.f, s / 2.f - 4}, {s / 2.f - 20, s / 2.f - 22}, theme::kRadiusLarge);
  p.Shadow(card, {0, 0, 0, 0.38f}, 16, {0, 10});
  p.Fill(card, theme::kPanelEdge);
  // A negative radius shrinks the shape, here by 7 pixels on each side, and that is the width of
  // the edge left showing.
  Shape face = Round(card, -7);
  p.Fill(face, Linear({0, 20}, {0, s - 20.f}, Lighter(theme::kPanel, 0.4f), theme::kPanel));
  p.Stroke(face, 3, WithAlpha(kWhite, 0.9f));
  // The card's corners end 20 + 48 = 68 pixels in, within the borders of 84, so stretching leaves
  // them round.
  return {p.Finish(), 84, 84, 84, 84};
}

// The shading is what remains of the well moved up 6 pixels once the well moved down 4 is cut from
// it. With the well at y 4 to 124 that is y -2 to 8, and the clip keeps 4 to 8: a thin band along
// the top, inside the 40-pixel border.
Made PanelInset() {
  const int s = 128;
  Painter p(s, s);
  Shape well = RoundRect({s / 2.f, s / 2.f}, {s / 2.f - 4, s / 2.f - 4}, theme::kRadiusMedium);
  p.Fill(well, theme::kPanelInset);
  // Inner shadow along the top edge makes it read as sunk into the card.
  p.FillClipped(Subtract(Offset(well, {0, -6}), Offset(well, {0, 4})), well,
                WithAlpha(Darker(theme::kPanelInset, 0.25f), 0.5f));
  return {p.Finish(), 40, 40, 40, 40};
}

// Built like PillButton, with a lip that shows 10 rows below the face (y 113 to 123). Its corners
// end 40 pixels in, so borders of 60 keep them out of the stretched middle.
Made Ribbon() {
  const int w = 240, h = 130;
  Painter p(w, h);
  Shape lip = RoundRect({w / 2.f, h / 2.f + 6}, {w / 2.f - 10, 52}, 30);
  Shape face = RoundRect({w / 2.f, h / 2.f - 2}, {w / 2.f - 10, 50}, 30);
  p.Shadow(lip, kShadow, 8, {0, 4});
  p.Fill(lip, theme::kRibbonDark);
  p.Fill(face, Linear({0, 14}, {0, h - 20.f}, Lighter(theme::kRibbon, 0.25f), theme::kRibbon));
  p.Fill(RoundRect({w / 2.f, 34}, {w / 2.f - 30, 12}, 12), WithAlpha(kWhite, 0.35f));
  return {p.Finish(), 60, 60, 60, 60};
}

Made Row() {
  const int s = 128;
  Painter p(s, s);
  Shape row = RoundRect({s / 2.f, s / 2.f - 2}, {s / 2.f - 8, s / 2.f - 10}, 26);
  // A brown shadow rather than the shared black one. The row ends at y 116, so the offset of 4 and
  // blur of 5 still fit into the 128 rows.
  p.Shadow(row, {0.45f, 0.25f, 0.1f, 0.25f}, 5, {0, 4});
  p.Fill(row, theme::kRow);
  p.Stroke(row, 2, theme::kPanelEdge);
  return {p.Finish(), 44, 44, 44, 44};
}

// Both variants share one size, outline and set of borders, so a fill laid over its background at
// the same size matches its edge.
Made Bar(bool fill) {
  const int w = 96, h = 48;
  Painter p(w, h);
  Shape bar = RoundRect({w / 2.f, h / 2.f}, {w / 2.f - 2, h / 2.f - 2}, h / 2.f - 2);
  if (fill) {
    p.Fill(bar, Linear({0, 2}, {0, h - 2.f}, theme::kGreenTop, theme::kGreenBottom));
    p.Fill(RoundRect({w / 2.f, 14}, {w / 2.f - 14, 5}, 5), WithAlpha(kWhite, 0.5f));
  } else {
    p.Fill(bar, Darker(theme::kPanelInset, 0.35f));
    // Shrinking by 3 leaves a darker rim of 3 pixels around the trough.
    p.Fill(Round(bar, -3), Darker(theme::kPanelInset, 0.12f));
  }
  return {p.Finish(), 22, 22, 22, 22};
}

// The red disc with its white cross, of radius `r` around `c`: the close button, and the "off"
// badge of a switch.
void RedCross(Painter& p, Vec2 c, float r) {
  // Every length below is scaled by this, so the badge keeps the look of the big button: a radius
  // of 46 gives 1, and 26 gives about 0.57, which turns the cross arm of 17 into about 9.6.
  const float k = r / 46;  // the close button's proportions
  Shape disc = Circle(c, r);
  p.Shadow(disc, kShadow, 6 * k, {0, 5 * k});
  p.Fill(Circle({c.x, c.y + 5 * k}, r), Darker(theme::kRedBottom, 0.3f));
  // The soft shadow was painted before the lip; painted at this point it would fall on the lip and
  // darken it.
  GlossyBody(p, disc, theme::kRedTop, theme::kRedBottom, 3 * k, 0);
  p.Stroke(disc, 4 * k, kWhite);
  const float a = 17 * k;
  // One united shape is painted once, so the translucent shade below has an even tone where the
  // arms cross.
  Shape x = Union(Capsule({c.x - a, c.y - a}, {c.x + a, c.y + a}, 7 * k),
                  Capsule({c.x + a, c.y - a}, {c.x - a, c.y + a}, 7 * k));
  p.Fill(Offset(x, {0, 2 * k}), WithAlpha(Darker(theme::kRedBottom, 0.4f), 0.6f));
  p.Fill(x, kWhite);
}

Made CloseButton() {
  const int s = 112;
  Painter p(s, s);
  // The disc ends at y 99, its lip at 104 and the shadow near 110, just inside the 112 rows.
  RedCross(p, {s / 2.f, s / 2.f - 3}, 46);
  return {p.Finish()};
}

// The shared body of RoundButton and SwitchOff, painted from back to front: shadow, lip 7 pixels
// lower, glossy face, pale rim. Around the centre both callers use, y 71, the face ends at 133 and
// the lip at 140.
void RoundBody(Painter& p, Vec2 c, Color top, Color bottom) {
  p.Shadow(Circle({c.x, c.y + 6}, 62), kShadow, 8, {0, 4});
  p.Fill(Circle({c.x, c.y + 7}, 62), Darker(bottom, 0.3f));
  GlossyBody(p, Circle(c, 62), top, bottom, 3, 0);
  p.Stroke(Circle(c, 62), 4, WithAlpha(kWhite, 0.85f));
}

Made RoundButton(Color top, Color bottom) {
  const int s = 150;
  Painter p(s, s);
  RoundBody(p, {s / 2.f, s / 2.f - 4}, top, bottom);
  return {p.Finish()};
}

// A round switch that is off: a slate disc, dark enough that its white symbol stays plain on the
// cream card, with the red cross in its lower right corner. It lies under the symbol, in the
// place of the button's own disc, which is hidden while the switch is off.
Made SwitchOff() {
  const int s = 150;
  Painter p(s, s);
  const Vec2 c{s / 2.f, s / 2.f - 4};
  RoundBody(p, c, Color::Rgba(150, 150, 168), Color::Rgba(98, 100, 120));
  // Painted after the body so that it lies on top. Its right edge is at 119 + 26 = 145 of 150
  // pixels; moved much further out, the badge would be cut off.
  RedCross(p, {c.x + 44, c.y + 44}, 26);
  return {p.Finish()};
}

// Both states draw a disc of radius 34 around the same centre, so changing from one to the other
// does not shift the mark.
Made Pitch(bool on) {
  const int s = 84;
  Painter p(s, s);
  const Vec2 c{s / 2.f, s / 2.f};
  if (on) {
    GlossyBody(p, Circle(c, 34), theme::kGreenTop, theme::kGreenBottom, 3, 4, {0, 3});
    // The two strokes share the point (38, 55), where their round ends form the corner of the
    // tick.
    Shape tick = Union(Capsule({c.x - 16, c.y + 1}, {c.x - 4, c.y + 13}, 5.5f),
                       Capsule({c.x - 4, c.y + 13}, {c.x + 18, c.y - 12}, 5.5f));
    p.Fill(tick, kWhite);
  } else {
    p.Shadow(Circle(c, 34), {0, 0, 0, 0.18f}, 4, {0, 2});
    p.Fill(Circle(c, 34), kWhite);
    p.Stroke(Circle(c, 34), 5, theme::kGrayBottom);
  }
  return {p.Finish()};
}

Made PlusButton() {
  const int s = 84;
  Painter p(s, s);
  const Vec2 c{s / 2.f, s / 2.f - 2};
  p.Shadow(Circle(c, 32), kShadow, 4, {0, 3});
  p.Fill(Circle({c.x, c.y + 4}, 32), Darker(theme::kGreenBottom, 0.3f));
  GlossyBody(p, Circle(c, 32), theme::kGreenTop, theme::kGreenBottom, 2, 0);
  p.Stroke(Circle(c, 32), 3, kWhite);
  // Each arm reaches 15 + 5.5 = 20.5 pixels from the centre, well inside the white rim, which
  // begins at 29.
  Shape plus = Union(Capsule({c.x - 15, c.y}, {c.x + 15, c.y}, 5.5f),
                     Capsule({c.x, c.y - 15}, {c.x, c.y + 15}, 5.5f));
  p.Fill(Offset(plus, {0, 2}), WithAlpha(Darker(theme::kGreenBottom, 0.4f), 0.6f));
  p.Fill(plus, kWhite);
  return {p.Finish()};
}

Made Background() {
  const int w = 32, h = 512;
  Painter p(w, h);
  // The rectangle overshoots the picture by 2 pixels on each side, so its anti-aliased edge falls
  // outside and the border pixels stay opaque. The colour changes only with y, which is why 32
  // columns are enough.
  p.Fill(RoundRect({w / 2.f, h / 2.f}, {w / 2.f + 2, h / 2.f + 2}, 0),
         Linear({0, 0}, {0, float(h)}, theme::kSkyTop, theme::kSkyBottom));
  return {p.Finish()};
}

Made WhiteSquare() {
  Painter p(8, 8);
  // Overshoots by 1 pixel on each side for the same reason as in Background.
  p.Fill(RoundRect({4, 4}, {5, 5}, 0), kWhite);
  return {p.Finish()};
}

Made Disc(float softness) {
  const int s = 128;
  Painter p(s, s);
  // Only whether the value is above zero matters. The soft disc may touch the picture's edge
  // because it has faded out there; the hard one stops 2 pixels short to leave room for its smooth
  // edge.
  if (softness > 0)
    p.Fill(Circle({64, 64}, 64), Radial({64, 64}, 64, kWhite, WithAlpha(kWhite, 0)));
  else
    p.Fill(Circle({64, 64}, 62), kWhite);
  return {p.Finish()};
}

Made Rays() {
  const int s = 512;
  Painter p(s, s);
  const Vec2 c{s / 2.f, s / 2.f};
  // Twelve rays of 14 degrees, one every 30, leave gaps of 16: ray 3 runs from 90 to 104 degrees,
  // clockwise from the top. Each fades to nothing at radius 250, before the picture ends at 256.
  for (int i = 0; i < 12; ++i)
    p.Fill(Sector(c, 250, i * 30.f, i * 30.f + 14),
           Radial(c, 250, WithAlpha(theme::kGoldLight, 0.85f), WithAlpha(theme::kGoldLight, 0)));
  return {p.Finish()};
}

Made Gear() {
  const int s = 110;
  Painter p(s, s);
  const Vec2 c{s / 2.f, s / 2.f};
  // The hole is cut after the rounding, which grows the shape by 2 pixels and would otherwise
  // close the hole from 14 to 12. The teeth then reach 50 of the 55 pixels available.
  Shape gear = Subtract(Round(Union(Circle(c, 34), Star(c, 48, 36, 8)), 2), Circle(c, 14));
  p.Fill(Offset(gear, {0, 3}), WithAlpha(Darker(theme::kBlueBottom, 0.4f), 0.7f));
  p.Fill(gear, kWhite);
  return {p.Finish()};
}

Made VideoIcon() {
  const int w = 110, h = 80;
  Painter p(w, h);
  Shape body = RoundRect({44, 40}, {36, 26}, 10);
  Shape lens = Polygon({{78, 40}, {104, 20}, {104, 60}});
  // The rounded lens starts at about x 75 and the body ends at 80, so the two overlap and join
  // without a gap.
  Shape icon = Union(body, Round(lens, 3));
  p.Fill(Offset(icon, {0, 3}), WithAlpha(kShadow, 0.3f));
  p.Fill(icon, kWhite);
  p.Fill(Polygon({{36, 27}, {36, 53}, {58, 40}}), theme::kPurpleBottom);
  return {p.Finish()};
}

// Separate from the Lock in the blocker pictures: both sit in unnamed namespaces, so the equal
// names do not clash. The shackle is a band 28 - 17 = 11 pixels thick and is painted first,
// because the body must hide its lower end.
Made Lock() {
  const int w = 96, h = 112;
  Painter p(w, h);
  p.Fill(Subtract(Capsule({48, 34}, {48, 60}, 28), Capsule({48, 34}, {48, 70}, 17)),
         theme::kGrayBottom);
  GlossyBody(p, RoundRect({48, 74}, {38, 30}, 10), theme::kGoldLight, theme::kGoldDark, 3, 4,
             {0, 3});
  p.Fill(Capsule({48, 68}, {48, 82}, 6), Darker(theme::kGoldDark, 0.4f));
  return {p.Finish()};
}

// A clipboard of ticked tasks: the map's way into the daily tasks.
Made TasksIcon() {
  const int w = 112, h = 124;
  Painter p(w, h);
  const Color wood = Color::Rgba(176, 104, 54);
  Shape board = RoundRect({56, 66}, {42, 52}, 12);
  p.Shadow(board, kShadow, 5, {0, 4});
  GlossyBody(p, board, Lighter(wood, 0.3f), wood, 3, 4, {0, 3});
  p.Fill(RoundRect({56, 70}, {33, 42}, 7), kWhite);
  for (int row = 0; row < 3; ++row) {
    // The rows lie at y 52, 74 and 96; the first two ticks are green and the last is grey.
    const float y = 52 + 22.f * row;
    Shape tick =
        Union(Capsule({27, y}, {33, y + 6}, 3.5f), Capsule({33, y + 6}, {43, y - 6}, 3.5f));
    p.Fill(tick, row < 2 ? theme::kGreenBottom : theme::kGrayTop);
    p.Fill(Capsule({52, y}, {80, y}, 3.5f), theme::kGrayTop);
  }
  // Spans y 8 to 28, over the board's top edge at 14 and down to where the paper begins, so it has
  // to be painted after both.
  Shape clip = RoundRect({56, 18}, {20, 10}, 6);
  GlossyBody(p, clip, theme::kGoldLight, theme::kGoldDark, 3, 3, {0, 2});
  p.Fill(Circle({56, 14}, 4), Darker(theme::kGoldDark, 0.3f));
  return {p.Finish()};
}

// The player's picture until a signed-in player's own arrives: a head and shoulders on a tile.
Made Avatar() {
  const int s = 160;
  Painter p(s, s);
  Shape tile = RoundRect({80, 80}, {76, 76}, 22);
  p.Fill(tile, Linear({0, 0}, {0, 160}, theme::kBlueTop, theme::kBlueBottom));
  const Color figure = WithAlpha(kWhite, 0.92f);
  // The ellipse runs from y 114 to 202, past the tile's end at 156, so the clip trims the
  // shoulders to the tile. The head ends at y 96; if it met the shoulders, the translucent white
  // would show a brighter overlap.
  p.FillClipped(Ellipse({80, 158}, 54, 44), tile, figure);
  p.Fill(Circle({80, 66}, 30), figure);
  return {p.Finish()};
}

Made BackArrow() {
  const int s = 96;
  Painter p(s, s);
  // All three strokes start at the tip (28, 48). Uniting them keeps the translucent shade even
  // where they overlap.
  Shape arrow = Union(Capsule({28, 48}, {72, 48}, 9),
                      Union(Capsule({28, 48}, {50, 26}, 9), Capsule({28, 48}, {50, 70}, 9)));
  p.Fill(Offset(arrow, {0, 3}), WithAlpha(kShadow, 0.35f));
  p.Fill(arrow, kWhite);
  return {p.Finish()};
}

Made MapNode(Color top, Color bottom) {
  const int s = 150;
  Painter p(s, s);
  const Vec2 c{s / 2.f, s / 2.f - 4};
  p.Shadow(Circle({c.x, c.y + 8}, 58), kShadow, 8, {0, 4});
  p.Fill(Circle({c.x, c.y + 8}, 60), Darker(bottom, 0.35f));
  // The white disc of 60 under a face of 52 leaves a ring of 8 pixels.
  p.Fill(Circle(c, 60), kWhite);
  GlossyBody(p, Circle(c, 52), top, bottom, 2, 0);
  return {p.Finish()};
}

}  // namespace

// Nothing is painted here: the table only receives functions to call later. A Maker takes no
// arguments, so pictures with colours or a variant are wrapped in lambdas. The table is keyed by
// name, so an entry added later under the same name replaces the earlier one; names must differ
// across all the functions that fill it, as "icon_lock" here does from the blockers' "lock".
void AddUiPictures(std::map<std::string, Maker>& t) {
  t["button_green"] = [] { return PillButton(theme::kGreenTop, theme::kGreenBottom); };
  t["button_yellow"] = [] { return PillButton(theme::kYellowTop, theme::kYellowBottom); };
  t["button_blue"] = [] { return PillButton(theme::kBlueTop, theme::kBlueBottom); };
  t["button_red"] = [] { return PillButton(theme::kRedTop, theme::kRedBottom); };
  t["button_purple"] = [] { return PillButton(theme::kPurpleTop, theme::kPurpleBottom); };
  t["button_gray"] = [] { return PillButton(theme::kGrayTop, theme::kGrayBottom); };
  t["button_close"] = CloseButton;
  t["button_round_blue"] = [] { return RoundButton(theme::kBlueTop, theme::kBlueBottom); };
  t["button_round_green"] = [] { return RoundButton(theme::kGreenTop, theme::kGreenBottom); };
  t["button_round_purple"] = [] { return RoundButton(theme::kPurpleTop, theme::kPurpleBottom); };
  t["switch_off"] = SwitchOff;
  t["levelrewardbutton"] = [] { return PillButton(theme::kGoldLight, theme::kGoldDark); };
  t["panel"] = Panel;
  t["panel_inset"] = PanelInset;
  t["panel_header"] = Ribbon;
  t["row"] = Row;
  t["bar_bg"] = [] { return Bar(false); };
  t["bar_fill"] = [] { return Bar(true); };
  t["pitch"] = [] { return Pitch(true); };
  t["nopitch"] = [] { return Pitch(false); };
  t["button_plus"] = PlusButton;
  t["background"] = Background;
  t["white"] = WhiteSquare;
  t["circle"] = [] { return Disc(0); };
  t["glow"] = [] { return Disc(1); };
  t["rays"] = Rays;
  t["icon_settings"] = Gear;
  t["icon_video"] = VideoIcon;
  t["icon_lock"] = Lock;
  t["icon_back"] = BackArrow;
  t["icon_tasks"] = TasksIcon;
  t["avatar"] = Avatar;
  t["map_node"] = [] { return MapNode(theme::kBlueTop, theme::kBlueBottom); };
  t["map_node_done"] = [] { return MapNode(theme::kYellowTop, theme::kYellowBottom); };
}

}  // namespace tb::art
