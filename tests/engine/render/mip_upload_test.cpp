#include <gtest/gtest.h>

#include <string>

#include "engine/render/sprite_registry.h"
#include "tests/harness/gl_fixture.h"

namespace tb {
namespace {

using testing::Describe;

// One-texel black and white columns: any level made right reads as an even grey.
Bitmap Stripes(int size) {
  Bitmap b(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      uint8_t* p = b.at(x, y);
      p[0] = p[1] = p[2] = x % 2 ? 255 : 0;
      p[3] = 255;
    }
  return b;
}

Bitmap Solid(int size, uint8_t r, uint8_t g, uint8_t b) {
  Bitmap out(size, size);
  for (size_t i = 0; i < out.rgba.size(); i += 4) {
    out.rgba[i] = r;
    out.rgba[i + 1] = g;
    out.rgba[i + 2] = b;
    out.rgba[i + 3] = 255;
  }
  return out;
}

class MipLevels : public testing::GlRenderTest {};

// Pictures drawn at a quarter of their size read their smallest level, made on upload: packed
// ones beside other pictures on a page, and big ones in a texture of their own.
TEST_F(MipLevels, SmallPicturesReadTheAverageOfTheirOwnTexelsOnly) {
  Sprites(world_).Add("stripes", Stripes(61));
  Sprites(world_).Add("red", Solid(61, 255, 0, 0));  // its neighbour on the page
  Sprites(world_).Add("big stripes", Stripes(400));
  // 0.2 pixels a canvas unit: 61 texels over 15 pixels, 400 over 80.
  Rect(canvas_, "Stripes", {-300, 600}, {75, 75}, {1, 1, 1, 1}, "stripes");
  Rect(canvas_, "Red", {-100, 600}, {75, 75}, {1, 1, 1, 1}, "red");
  Rect(canvas_, "Big", {200, -300}, {400, 400}, {1, 1, 1, 1}, "big stripes");
  Draw();
  for (Vec2 at : {Vec2{-300, 600}, Vec2{-330, 630}, Vec2{200, -300}, Vec2{350, -450}}) {
    const uint8_t* px = At(at);
    EXPECT_NEAR(px[0], 128, 12) << Describe(px);
    EXPECT_NEAR(px[1], px[0], 2) << "no red from the neighbour: " << Describe(px);
    EXPECT_EQ(px[3], 255);
  }
  EXPECT_TRUE(IsColour({-100, 600}, 255, 0, 0, 255)) << Describe(At({-100, 600}));
  // The edge of the small stripes, next to the red picture on the page.
  const uint8_t* edge = At({-266, 600});
  EXPECT_NEAR(edge[1], edge[0], 2) << Describe(edge);
}

}  // namespace
}  // namespace tb
