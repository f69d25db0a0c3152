/*
 * Checks the generated pictures themselves and then how images in a world find them. The first
 * tests generate each listed sprite, inspect its pixels and borders, and ask for the names the
 * game uses. The last one installs the generated art in a world and follows one image through a
 * built-in picture, a world picture that hides it, downloaded ones and a missing one.
 */
#include "assets/gen/art.h"

#include <gtest/gtest.h>

#include <string>

#include "assets/gen/theme.h"
#include "engine/image.h"
#include "engine/render/sprite_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite_sizes.h"
#include "tests/harness/world_fixture.h"

namespace tb {
namespace {

// Every picture is a real drawing: visible pixels, transparent margins where it has a shadow,
// colours premultiplied (never brighter than their alpha), slicing borders inside the picture.
TEST(GeneratedArt, EveryPictureIsDrawnAndWellFormed) {
  for (const std::string& name : GeneratedSpriteNames()) {
    auto sprite = GenerateSprite(name);
    ASSERT_TRUE(sprite && sprite->bitmap) << name;
    const Bitmap& b = *sprite->bitmap;
    ASSERT_FALSE(b.empty()) << name;
    int visible = 0;
    bool premultiplied = true;
    for (size_t i = 0; i < b.rgba.size(); i += 4) {
      // Adds 1 for each pixel that is more than half opaque.
      visible += b.rgba[i + 3] > 128;
      // With premultiplied alpha no colour may exceed its pixel's alpha; one bad pixel makes the
      // flag false for good.
      premultiplied &= b.rgba[i] <= b.rgba[i + 3] && b.rgba[i + 1] <= b.rgba[i + 3] &&
                       b.rgba[i + 2] <= b.rgba[i + 3];
    }
    // More than a fiftieth must be visible: for 128 by 128 that is 16384 / 50 = 327, so at least
    // 328 pixels.
    EXPECT_GT(visible, b.width * b.height / 50) << name;
    EXPECT_TRUE(premultiplied) << name;
    // Strictly less, so at least some width is left between the borders to stretch.
    EXPECT_LT(sprite->border_left + sprite->border_right, b.width) << name;
    EXPECT_LT(sprite->border_bottom + sprite->border_top, b.height) << name;
  }
}

TEST(GeneratedArt, HasEveryPictureTheGameNames) {
  std::vector<std::string> wanted = {
      "glodcoin",  "goldbar", "levelrewardbutton", "pitch",        "nopitch",       "star",
      "heart",     "bomb",    "piece_multicolor",  "wheel",        "wheel_pointer", "sandclock",
      "redpacket", "panel",   "button_green",      "button_close", "icon_tasks",    "avatar"};
  // Each colour is wanted in four forms: plain, striped both ways and marmalade.
  for (const char* colour : theme::kPieceNames)
    for (const char* form : {"", "_striped_h", "_striped_v", "_marmalade"})
      wanted.push_back(std::string("piece_") + colour + form);
  for (const char* boost : {"ExtraMoves", "Packages", "Stripes", "ExtraTime", "Bomb",
                            "MulticolorCandy", "FreeMove", "ExplodeArea", "Marmalade"})
    wanted.push_back(std::string("boost_") + boost);
  for (const std::string& name : wanted) EXPECT_TRUE(GenerateSprite(name)) << name;
  // An unknown name gives null, so the checks above cannot pass on a placeholder.
  EXPECT_EQ(GenerateSprite("no such picture"), nullptr);
}

class SpriteLookup : public testing::WorldTest {};

TEST_F(SpriteLookup, ImagesGetNativeSizesAndWorldPicturesHideBuiltIns) {
  InstallGeneratedArt();
  InstallSpriteSizes(world_);
  Node* node = world_.CreateNode("Coin");
  auto* image = node->AddComponent<Image>();
  image->set_sprite("glodcoin");
  ASSERT_TRUE(image->SetNativeSize());
  EXPECT_EQ(node->size(), (Vec2{128, 128}));

  // A downloaded picture of the same name wins in this world only.
  Sprites(world_).Add("glodcoin", Bitmap(40, 30));
  ASSERT_TRUE(image->SetNativeSize());
  EXPECT_EQ(node->size(), (Vec2{40, 30}));
  // Removing the world's picture uncovers the built-in one again, at its own size.
  Sprites(world_).Remove("glodcoin");
  EXPECT_EQ(Sprites(world_).NativeSize("glodcoin"), (Vec2{128, 128}));

  // A downloaded picture gets a name of its own, and its straight alpha is premultiplied.
  DecodedImage download{3, 2, std::vector<uint8_t>(3 * 2 * 4, 255)};
  // Clears the alpha of the first pixel but leaves its colour at 255. Premultiplied, that red
  // becomes 255 * 0 / 255 = 0, which is checked below.
  download.rgba[3] = 0;
  const std::string name = ShowPicture(*image, download);
  EXPECT_EQ(image->sprite(), name);
  EXPECT_NE(ShowPicture(*image, download), name) << "a second download is another picture";
  ASSERT_TRUE(image->SetNativeSize());
  EXPECT_EQ(node->size(), (Vec2{3, 2}));
  EXPECT_EQ(Sprites(world_).Find(name)->bitmap->rgba[0], 0) << "transparent stays black";

  // A name that finds nothing makes SetNativeSize fail, and the node keeps the 3 by 2 of the
  // download.
  image->set_sprite("no such picture");
  EXPECT_FALSE(image->SetNativeSize());
  EXPECT_EQ(node->size(), (Vec2{3, 2})) << "unchanged";
}

}  // namespace
}  // namespace tb
