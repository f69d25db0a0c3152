/*
 * Plays the server's part for the activity pop-up's pictures: a reply lists the picture addresses,
 * each download is then answered separately, and the picture list is checked after each step. The
 * list counts as ready only once each listed picture has arrived and been decoded. Pictures differ
 * in width, so a test can tell which download filled which slot.
 */
#include "data/activity_pictures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/render/sprite_registry.h"
#include "tests/harness/temp_dir.h"
#include "tests/net/hub_fixture.h"

namespace tb::testing {
namespace {

// PNG bytes of a `width` x 1 picture.
std::string Png(int width) {
  // The returned string is built before the locals are destroyed, so the file is read while the
  // directory still exists.
  TempDir dir;
  const std::string path = dir / "p.png";
  // Four bytes per pixel, RGBA, all set to 200.
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * 4, 200);
  EXPECT_TRUE(EncodePng(width, 1, rgba, path));
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ActivityPicturesTest : public HubTest {
 protected:
  // The activities reply with one picture address per activity.
  void ReplyActivities(int count) {
    // The comma goes before each entry but the first, so a count of 0 yields an empty array.
    std::string list;
    for (int i = 0; i < count; ++i)
      list += std::string(i ? "," : "") + R"({"id":)" + std::to_string(i) +
              R"(,"imageUrl":"http://game.test/pic/)" + std::to_string(i) + R"(.png","type":1})";
    // The request has to go out before there is anything to reply to.
    hub().SendEventPopups();
    Reply("/userCenter/appActivities", 1, "ok", R"({"activities":[)" + list + "]}");
  }
  void Download(int i, int status, const std::string& body) {
    http().RespondPending("/pic/" + std::to_string(i) + ".png", status, body);
    Frame();
  }
  ActivityPictures& pictures() { return ActivityPictures::Current(); }
};

TEST_F(ActivityPicturesTest, ReadyOnlyWhenAllArrivedAndKeptInActivityOrder) {
  // The downloads finish in the order 2, 0, 1, so slots filled by arrival would hold widths 3, 1,
  // 2 instead of 1, 2, 3.
  ReplyActivities(3);
  Download(2, 200, Png(3));
  Download(0, 200, Png(1));
  EXPECT_FALSE(pictures().Isreday());
  Download(1, 200, Png(2));
  ASSERT_TRUE(pictures().Isreday());
  ASSERT_EQ(pictures().images().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const auto& picture = pictures().images()[static_cast<size_t>(i)];
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, i + 1) << "picture " << i << " is activity " << i << "'s";
    EXPECT_NE(Sprites(world_).Find(picture->sprite), nullptr);
  }

  // The pop-up has shown them all: the list empties and the pictures are freed.
  const std::string sprite = pictures().images()[0]->sprite;
  // The sprite's name was copied beforehand because clearing empties the list that held it.
  pictures().Clear();
  EXPECT_FALSE(pictures().Isreday());
  EXPECT_TRUE(pictures().images().empty());
  EXPECT_EQ(Sprites(world_).Find(sprite), nullptr);
}

TEST_F(ActivityPicturesTest, AFailedOrUnreadableDownloadKeepsTheListNotReady) {
  struct Case {
    const char* name;
    int status;
    std::string body;
  };
  // One after another, each a new reply of as many activities as the one before.
  const Case cases[] = {
      {.name = "both arrive", .status = 200, .body = Png(2)},
      {.name = "download error", .status = 404, .body = "gone"},
      {.name = "not a picture", .status = 200, .body = "<html>not a picture</html>"},
  };
  // The cases share one world and their order matters: the first fills both slots, so a picture
  // left over from it would show up in slot 1 of the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReplyActivities(2);
    Download(0, 200, Png(1));
    // Both conditions are needed: the HTML page arrives with status 200 but lacks the PNG
    // signature.
    const bool arrives = c.status == 200 && c.body.starts_with("\x89PNG");
    EXPECT_FALSE(pictures().Isreday()) << "one still missing";
    Download(1, c.status, c.body);
    EXPECT_EQ(pictures().Isreday(), arrives);
    EXPECT_TRUE(pictures().images()[0].has_value());
    EXPECT_EQ(pictures().images()[1].has_value(), arrives) << "nothing of the earlier reply";
  }
}

// An empty list is not ready either, although no picture is outstanding.
TEST_F(ActivityPicturesTest, NoActivitiesDownloadNothing) {
  ReplyActivities(0);
  EXPECT_EQ(SentTo("/pic/0.png"), 0u);
  EXPECT_FALSE(pictures().Isreday());
  EXPECT_TRUE(pictures().images().empty());
}

}  // namespace
}  // namespace tb::testing
