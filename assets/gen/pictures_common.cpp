/*
 * Paints the shaded body and the twinkle that the picture makers share, straight onto the caller's
 * Painter.
 */
#include "assets/gen/pictures_common.h"

namespace tb::art {

void GlossyBody(Painter& p, const Shape& shape, Color top, Color bottom, float rim,
                float shadow_blur, Vec2 shadow_offset) {
  if (shadow_blur > 0) p.Shadow(shape, kShadow, shadow_blur, shadow_offset);
  // Gradient and highlight are placed by the shape's bounding box, so they fit a shape of any
  // size.
  const Box& b = shape.box;
  p.Fill(shape, Linear({0, b.y0}, {0, b.y1}, top, bottom));
  // The highlight: a light band over the top ~45% that fades downwards.
  const float h = b.y1 - b.y0, w = b.x1 - b.x0;
  Shape shine = Ellipse({(b.x0 + b.x1) / 2, b.y0 + h * 0.24f}, w * 0.42f, h * 0.22f);
  p.FillClipped(
      shine, Round(shape, -rim - 1),
      Linear({0, b.y0}, {0, b.y0 + h * 0.46f}, WithAlpha(kWhite, 0.55f), WithAlpha(kWhite, 0.05f)));
  // The rim comes after the fill so that it stays unbroken on top.
  if (rim > 0) p.Stroke(shape, rim, Darker(bottom, 0.18f));
}

void Sparkle(Painter& p, Vec2 at, float size, float alpha) {
  p.Fill(Round(Star(at, size, size * 0.18f, 4), size * 0.04f), WithAlpha(kWhite, alpha));
}

}  // namespace tb::art
