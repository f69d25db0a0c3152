/*
 * Compares CoveredPixels with areas worked out by hand for triangles inside, across and outside a
 * clip rectangle.
 */
#include "engine/render/fragment_count.h"

#include <gtest/gtest.h>

namespace tb {
namespace {

TEST(CoveredPixels, CountsTheTrianglesPartInsideTheClip) {
  const PixelRect clip{0, 0, 100, 50};
  struct Case {
    const char* name;
    Vec2 a, b, c;
    double pixels;
  };
  // The third triangle has area 800 and loses a 20 by 20 corner past x = 100, leaving 600. The
  // sixth keeps only the corner between x = 0 and y = 50, with legs of 10.
  const Case cases[] = {
      {"inside", {10, 10}, {30, 10}, {10, 30}, 200},
      {"either winding", {10, 10}, {10, 30}, {30, 10}, 200},
      {"right half outside", {80, 0}, {120, 0}, {80, 40}, 20 * 40 - 0.5 * 20 * 20},
      {"covers the clip", {-1000, -1000}, {3000, -1000}, {-1000, 3000}, 100 * 50},
      {"wholly outside", {200, 200}, {300, 200}, {200, 300}, 0},
      {"cut by two edges", {-10, 40}, {10, 40}, {-10, 60}, 0.5 * 10 * 10},
      {"degenerate", {10, 10}, {20, 20}, {30, 30}, 0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(CoveredPixels(c.a, c.b, c.c, clip), c.pixels, 1e-3) << c.name;
  EXPECT_EQ(CoveredPixels({0, 0}, {10, 0}, {0, 10}, PixelRect{5, 5, 5, 9}), 0) << "empty clip";
}

}  // namespace
}  // namespace tb
