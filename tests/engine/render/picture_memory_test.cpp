// Downloaded pictures are kept by address and let go: memory does not grow with the number of
// times screens show them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/sprite_registry.h"
#include "engine/render/sprite_textures.h"
#include "tests/harness/gl_fixture.h"

namespace tb {
namespace {

TEST(PictureRegistry, KeepsOnePicturePerAddressAndLetsTheOldestGoPastItsCap) {
  SpriteRegistry sprites;
  const std::string name = sprites.AddPicture(Bitmap(4, 4), "https://cdn.test/a.png");
  EXPECT_EQ(sprites.PictureOf("https://cdn.test/a.png"), name);
  EXPECT_EQ(sprites.PictureOf("https://cdn.test/b.png"), "");
  const uint64_t first = sprites.Find(name)->serial;
  // The same address again replaces its picture under the same name: screens share it.
  EXPECT_EQ(sprites.AddPicture(Bitmap(4, 4), "https://cdn.test/a.png"), name);
  EXPECT_NE(sprites.Find(name)->serial, first);

  // 4 MB pictures under ever new addresses, far past the cap.
  constexpr int kSide = 1024;
  constexpr size_t kBytes = size_t{kSide} * kSide * 4;
  const int count = static_cast<int>(SpriteRegistry::kMaxPictureBytes / kBytes) * 3;
  for (int i = 0; i < count; ++i)
    sprites.AddPicture(Bitmap(kSide, kSide), "https://cdn.test/" + std::to_string(i));
  size_t kept_bytes = 0;
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    const std::string at = sprites.PictureOf("https://cdn.test/" + std::to_string(i));
    if (at.empty()) continue;
    ++kept;
    kept_bytes += sprites.Find(at)->bitmap->rgba.size();
  }
  EXPECT_LE(kept_bytes, SpriteRegistry::kMaxPictureBytes);
  EXPECT_GE(kept_bytes, SpriteRegistry::kMaxPictureBytes - kBytes) << "no more let go than needed";
  EXPECT_FALSE(sprites.PictureOf("https://cdn.test/" + std::to_string(count - kept)).empty())
      << "the newest are kept";
  EXPECT_TRUE(sprites.PictureOf("https://cdn.test/0").empty()) << "the oldest go first";
  EXPECT_TRUE(sprites.PictureOf("https://cdn.test/a.png").empty());
}

class PictureTextures : public testing::GlRenderTest {};

// A downloaded picture's texture is deleted once nothing holds the picture; the game's own small
// pictures stay on their atlas page.
TEST_F(PictureTextures, ATextureGoesWithItsPicture) {
  SpriteTextures textures;
  const auto icon = MakeSprite("icon", Bitmap(8, 8));
  textures.Get(icon);
  const size_t base = textures.texture_count();
  for (int i = 0; i < 200; ++i) {
    auto picture = MakeSprite("picture:https://cdn.test/" + std::to_string(i), Bitmap(16, 16));
    textures.Get(picture);
    EXPECT_LE(textures.texture_count(), base + 1) << "opening " << i;
  }
  auto kept = MakeSprite("picture:https://cdn.test/kept", Bitmap(16, 16));
  const GLuint texture = textures.Get(kept).texture;
  textures.Get(MakeSprite("picture:https://cdn.test/next", Bitmap(16, 16)));
  EXPECT_EQ(textures.Get(kept).texture, texture) << "a picture still held keeps its texture";
  EXPECT_TRUE(glIsTexture(texture));
  EXPECT_NE(textures.Get(icon).texture, texture);
}

}  // namespace
}  // namespace tb
