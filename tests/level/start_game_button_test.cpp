#include "level/start_game_button.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "ads/ads_panel.h"
#include "data/user_data.h"
#include "engine/image.h"
#include "engine/node.h"
#include "kit/resources/resources_keeper.h"
#include "scenes/game.h"
#include "startup/loaing_canvas.h"
#include "tests/harness/temp_dir.h"
#include "tests/net/hub_fixture.h"

namespace tb {
namespace {

constexpr char kPopUp[] = "LoaingCanvas/AdsPanel";
constexpr char kClose[] = "LoaingCanvas/AdsPanel/Close";
constexpr char kSignIn[] = "LevelsMap/CanvasMap/RewardScreens/SignIn/Box";
constexpr char kSignOk[] = "LevelsMap/CanvasMap/RewardScreens/SignIn/Box/Ok";

std::string Png() {
  testing::TempDir dir;
  const std::string path = dir / "p.png";
  EXPECT_TRUE(EncodePng(4, 4, std::vector<uint8_t>(4 * 4 * 4, 200), path));
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The start scene's loading canvas, the activities reply of the start-up road over the HTTP
// fake, and the map of the scene "game".
class ActivityPopUpTest : public testing::HubTest {
 protected:
  ActivityPopUpTest() {
    UserData::userinfo()->gameNode = 1;
    ResourcesKeeper::Current().counts().gameNode = 1;
    LoaingCanvas::Build();
    RegisterGameScene(world_);
    Frame();
  }

  // Replies with `count` activities, each with a link, and answers each picture's download
  // with `statuses[i]` (none where the list is short: that download is still out).
  void Activities(int count, const std::vector<int>& statuses) {
    std::string list;
    for (int i = 0; i < count; ++i)
      list += std::string(i ? "," : "") + R"({"id":)" + std::to_string(i) +
              R"(,"imageUrl":"http://game.test/pic/)" + std::to_string(i) +
              R"(.png","type":1,"jumpUrl":"https://example.com/)" + std::to_string(i) + "\"}";
    hub().SendEventPopups();
    Reply("/userCenter/appActivities", 1, "ok", R"({"activities":[)" + list + "]}");
    for (size_t i = 0; i < statuses.size(); ++i)
      http().RespondPending("/pic/" + std::to_string(i) + ".png", statuses[i],
                            statuses[i] == 200 ? Png() : "gone");
    Frame();
  }
  // The scene changes at the end of a frame; the map's first frame is the next one.
  void OpenMap() {
    world_.scenes().Load("game");
    Frame();
    Frame();
  }
};

struct Downloads {
  const char* name;
  int activities;
  std::vector<int> statuses;
  bool shown;
};
void PrintTo(const Downloads& d, std::ostream* out) { *out << d.name; }

class ActivityPopUpOnTheFirstFrame : public ActivityPopUpTest,
                                     public ::testing::WithParamInterface<Downloads> {};

TEST_P(ActivityPopUpOnTheFirstFrame, ShowsOnlyWhenEveryPictureIsThere) {
  const Downloads& d = GetParam();
  Activities(d.activities, d.statuses);
  OpenMap();
  EXPECT_EQ(Visible(kPopUp), d.shown);
  // The pictures that arrive once the map is up do not bring it: only a map's first frame does.
  if (!d.shown && d.statuses.size() < static_cast<size_t>(d.activities)) {
    http().RespondPending("/pic/" + std::to_string(d.statuses.size()) + ".png", 200, Png());
    Frame();
    EXPECT_FALSE(Visible(kPopUp));
  }
}

INSTANTIATE_TEST_SUITE_P(Downloads, ActivityPopUpOnTheFirstFrame,
                         ::testing::Values(Downloads{"AllArrived", 2, {200, 200}, true},
                                           Downloads{"OneStillOut", 2, {200}, false},
                                           Downloads{"OneFailed", 2, {200, 404}, false},
                                           Downloads{"NoActivities", 0, {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActivityPopUpTest, AfterTheLastPictureTheNextMapShowsNoneUntilANewList) {
  Activities(2, {200, 200});
  OpenMap();
  ASSERT_TRUE(Visible(kPopUp));
  Tap(kClose);
  EXPECT_TRUE(Visible(kPopUp)) << "the second picture";
  Tap(kClose);
  EXPECT_FALSE(Visible(kPopUp));
  OpenMap();
  EXPECT_FALSE(Visible(kPopUp));
  // A later activities reply fills the list again, and the next map shows it from its first.
  Activities(1, {200});
  OpenMap();
  EXPECT_TRUE(Visible(kPopUp));
  EXPECT_EQ(world_.Get(kPopUp).Require<AdsPanel>().num, 0);
}

// The sign-in of a day's first map opens with the pop-up: the pop-up lies on top and takes the
// taps, and once it is closed the calendar is there to claim.
TEST_F(ActivityPopUpTest, TheSignInWaitsUnderThePopUp) {
  UserData::sign() = true;
  Activities(1, {200});
  OpenMap();
  ASSERT_TRUE(Visible(kPopUp));
  ASSERT_TRUE(Visible(kSignIn));
  Tap(kSignOk);
  EXPECT_EQ(SentTo("/gameReward/sign"), 0u) << "the tap went through the pop-up";
  Tap(kClose);
  EXPECT_FALSE(Visible(kPopUp));
  EXPECT_TRUE(Visible(kSignIn));
  Tap(kSignOk);
  EXPECT_EQ(SentTo("/gameReward/sign"), 1u);
}

}  // namespace
}  // namespace tb
