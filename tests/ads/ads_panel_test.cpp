#include "ads/ads_panel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/activity_pictures.h"
#include "data/user_data.h"
#include "engine/image.h"
#include "engine/render/sprite_registry.h"
#include "engine/ui/image.h"
#include "tests/ads/ads_fixture.h"
#include "tests/harness/temp_dir.h"

namespace tb::testing {
namespace {

// PNG bytes of a square picture `side` pixels wide, so the picture shown tells which it is.
std::string Png(int side) {
  TempDir dir;
  const std::string path = dir / "p.png";
  EXPECT_TRUE(EncodePng(side, side, std::vector<uint8_t>(side * side * 4, 200), path));
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

Activities Activity(int type, std::string image_url, std::string jump_url) {
  Activities activity;
  activity.type = type;
  activity.imageUrl = std::move(image_url);
  activity.jumpUrl = std::move(jump_url);
  return activity;
}

// Three activities: a picture only, one with a link, and one whose link is not a web address.
class AdsPanelTest : public AdsTest {
 protected:
  AdsPanelTest() {
    UserData::activities() = std::vector<Activities>{
        Activity(0, "http://game.test/a1.png", ""),
        Activity(1, "http://game.test/a2.png", "https://example.com/offer"),
        Activity(1, "http://game.test/a3.png", "file:///etc/passwd"),
    };
    // As the game layer does: the pop-up reads the pictures decoded as they arrive.
    hub_->on_activity_picture = [this](int index, const std::string&) {
      ActivityPictures::Current().Arrived(index, hub_->ActivityImages());
    };
    hub_->StartActivityDownloads(3);
    for (int i = 1; i <= 3; ++i)
      http().RespondPending("a" + std::to_string(i) + ".png", 200, Png(10 * i));
    Frame();
    EXPECT_TRUE(ActivityPictures::Current().Isreday());
    panel_ = AdsPanel::Build();
    Frame();
  }

  // Side of the picture shown, 0 for none.
  int PictureShown() {
    const auto size = Sprites(world_).NativeSize(panel_->image->sprite());
    return size ? static_cast<int>(size->x) : 0;
  }

  AdsPanel* panel_ = nullptr;
};

TEST_F(AdsPanelTest, CloseStepsThroughThePicturesThenEmptiesTheListAndHides) {
  EXPECT_EQ(PictureShown(), 10);
  Tap("AdsPanel/Close");
  EXPECT_EQ(panel_->num, 1);
  EXPECT_EQ(PictureShown(), 20);
  Tap("AdsPanel/Close");
  EXPECT_EQ(PictureShown(), 30);
  Tap("AdsPanel/Close");
  EXPECT_FALSE(Visible("AdsPanel"));
  EXPECT_EQ(panel_->num, 0);
  EXPECT_TRUE(ActivityPictures::Current().images().empty());
  EXPECT_FALSE(ActivityPictures::Current().Isreday());
  EXPECT_TRUE(hub_->ActivityImages().empty());
  EXPECT_FALSE(hub_->Isreday());
}

TEST_F(AdsPanelTest, TheLinkOfThePictureShownOpensOncePerClick) {
  // A picture-only activity has no link button.
  EXPECT_FALSE(Visible("AdsPanel/Image/Button"));
  Tap("AdsPanel/Close");
  ASSERT_TRUE(Visible("AdsPanel/Image/Button"));
  Tap("AdsPanel/Image/Button");
  EXPECT_EQ(platform().opened_urls(), std::vector<std::string>{"https://example.com/offer"});
  Tap("AdsPanel/Image/Button");
  EXPECT_EQ(platform().opened_urls().size(), 2u);
  // The next picture's link is not a web address: the platform refuses it.
  Tap("AdsPanel/Close");
  Tap("AdsPanel/Image/Button");
  EXPECT_EQ(platform().opened_urls().size(), 2u);
}

TEST_F(AdsPanelTest, ShownAgainItStartsFromTheFirstPictureOfTheNewList) {
  for (int i = 0; i < 3; ++i) Tap("AdsPanel/Close");
  hub_->StartActivityDownloads(3);
  for (int i = 1; i <= 3; ++i)
    http().RespondPending("a" + std::to_string(i) + ".png", 200, Png(40 + i));
  Frame();
  panel_->node().SetActive(true);
  Frame();
  EXPECT_EQ(PictureShown(), 41);
}

}  // namespace
}  // namespace tb::testing
