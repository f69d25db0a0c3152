// Distances of the painter's band shapes, where a wrong sign or a wrapped angle shows at once.
#include "assets/gen/raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tb::art {
namespace {

// The distance is signed: below 0 inside the band, 0 on its edge, above 0 outside.
struct BandCase {
  std::string what;
  Shape shape;
  Vec2 at;
  float distance;
};

// Angles run clockwise from 12 o'clock and y grows downwards, so 90 is (70, 50) and 180 is (50,
// 70). A width of 4 reaches 2 to each side of the radius: 5 from the centre gives |5 - 20| - 2 =
// 13. Beyond the end angles the distance is taken from the nearer end point, again less 2.
TEST(RasterBands, ArcsAndOutlinesMeasureFromTheirBand) {
  const Vec2 c{50, 50};
  const Shape quarter = Arc(c, 20, 90, 180, 4);   // 3 o'clock round to 6 o'clock
  const Shape over_top = Arc(c, 20, -90, 90, 4);  // 9 o'clock over 12 to 3 o'clock
  const Shape ring = Outline(Circle(c, 10), 4);
  // Equal x and y offsets of about 14.14 lie exactly 20 from the centre, halfway between the two
  // end angles.
  const float diagonal = 20 / std::sqrt(2.f);
  const BandCase cases[] = {
      {"middle of the band", quarter, {c.x + diagonal, c.y + diagonal}, -2},
      {"band's outer edge", quarter, {c.x + 22, c.y}, 0},
      {"inside the circle, at the first angle", quarter, {c.x + 5, c.y}, 13},
      {"opposite side: the nearer round end counts",
       quarter,
       {c.x, c.y - 20},
       std::sqrt(2.f) * 20 - 2},
      {"round end just before the first angle", quarter, {c.x + 20, c.y - 2}, 0},
      {"past the last angle", quarter, {c.x - 3, c.y + 20}, 1},
      {"band crossing 12 o'clock, at the top", over_top, {c.x, c.y - 20}, -2},
      {"band crossing 12 o'clock, at the bottom",
       over_top,
       {c.x, c.y + 20},
       std::sqrt(2.f) * 20 - 2},
      {"outline on the edge", ring, {c.x + 10, c.y}, -2},
      {"outline, inside the shape", ring, {c.x + 7, c.y}, 1},
      {"outline, outside the shape", ring, {c.x, c.y + 12}, 0},
      {"outline, far inside", ring, c, 8},
  };
  for (const BandCase& k : cases) {
    EXPECT_NEAR(k.shape(k.at), k.distance, 0.01f) << k.what;
    // Only points in or on the band must lie in the box.
    if (k.distance <= 0) {
      EXPECT_TRUE(k.at.x >= k.shape.box.x0 && k.at.x <= k.shape.box.x1 &&
                  k.at.y >= k.shape.box.y0 && k.at.y <= k.shape.box.y1)
          << k.what << ": the band reaches outside its box";
    }
  }
}

}  // namespace
}  // namespace tb::art
