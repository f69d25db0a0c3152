// The lucky wheel over the HTTP fake, with a scripted video and interstitial behind the seam.
#include "shop/bonus_spin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/gen/art.h"
#include "data/user_data.h"
#include "engine/image.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/text_fit.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "kit/resources/resources_keeper.h"
#include "kit/ui/layout.h"
#include "tests/harness/temp_dir.h"
#include "tests/net/hub_fixture.h"
#include "ui/video_ads.h"

namespace tb::testing {
namespace {

// Plays the wheel as a user would: Open taps the map button and answers the request for the
// sectors, a tap on the spin button asks for a video, and finishing that video sends the draw
// request. The test supplies each server reply and moves time itself, so it can stop between any
// two of these steps. After a turn the reward window opens, and the wheel asks for the player
// record, which AnswerRecord must answer before the next spin. Ads are replaced by callbacks that
// count their calls.
constexpr char kWheel[] = "MapCanvas/BonusSpin";
constexpr char kSpin[] = "MapCanvas/BonusSpin/Image/BuyPlay";
constexpr char kClose[] = "MapCanvas/BonusSpin/Image/closeButton";
constexpr char kWindow[] = "MapCanvas/BonusSpin/rewardWindow";
constexpr char kWindowClose[] = "MapCanvas/BonusSpin/rewardWindow/Close";

// Encodes a picture one pixel high, so width * 4 bytes hold all its RGBA values. It goes through a
// temporary file because the encoder writes to a path; reading it back in binary keeps the bytes
// unchanged for use as a reply body.
std::string Png(int width) {
  TempDir dir;
  const std::string path = dir / "p.png";
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * 4, 200);
  EXPECT_TRUE(EncodePng(width, 1, rgba, path));
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Sector i (from 0) has id i+1, kind `kinds[i]`, count 10·(i+1), the name `names[i]` ("Prize
// <i>" past its end) and the picture "http://cdn.test/s<i>.png".
std::string Sectors(int count, int lucky, int disk, std::vector<int> kinds = {},
                    const std::vector<std::string>& names = {}) {
  std::string list;
  for (int i = 0; i < count; ++i) {
    // Kinds past the end of the list fall back to 1, which is coins, so a test names just the
    // sectors it cares about.
    const int kind = i < static_cast<int>(kinds.size()) ? kinds[i] : 1;
    const std::string name =
        i < static_cast<int>(names.size()) ? names[i] : "Prize " + std::to_string(i);
    if (i) list += ",";
    list += "{\"id\":" + std::to_string(i + 1) + ",\"rewardNum\":" + std::to_string(10 * (i + 1)) +
            ",\"rewardType\":" + std::to_string(kind) + ",\"rewardName\":\"" + name +
            "\",\"image\":\"http://cdn.test/s" + std::to_string(i) + ".png\"}";
  }
  return "{\"luckRoundInfo\":{\"truntable\":[" + list +
         "],\"luckyCount\":" + std::to_string(lucky) +
         ",\"luckyRoundDiskCount\":" + std::to_string(disk) + "}}";
}

// The item's count, kind and name are deliberately unlike those of the sectors. A win is expected
// to pay what the shown sector promised, so id 3 on a wheel of coins gives 30 and not the 1
// written here. The two counters do count: they replace those from opening.
std::string Draw(int id, int lucky, int disk = 5) {
  return "{\"item\":{\"id\":" + std::to_string(id) +
         ",\"rewardNum\":1,\"rewardType\":1,\"rewardName\":\"x\",\"image\":\"\"},\"luckyCount\":" +
         std::to_string(lucky) + ",\"luckyRoundDiskCount\":" + std::to_string(disk) + "}";
}

class BonusSpinTest : public HubTest {
 protected:
  BonusSpinTest() {
    VideoAds::Install({.rewarded =
                           [this](Component*, VideoAds::Action finished, VideoAds::Action no_ad) {
                             ++videos_;
                             if (no_fill_) {
                               no_ad();
                               return;
                             }
                             finished_ = std::move(finished);
                           },
                       .interstitial = [this] { ++interstitials_; }});
    Node* canvas = ui::CanvasRoot("MapCanvas");
    ui::Place(canvas, {0, 0}, {1080, 1920});
    InstallBonusSpin(canvas, hub());
    Frame();
  }
  ~BonusSpinTest() override { VideoAds::Install({}); }

  BonusSpin& spin() { return world_.Get(kWheel).Require<BonusSpin>(); }
  void Open(const std::string& sectors) {
    Tap("MapCanvas/WheelButton");
    Reply("/roulette/item", 1, "ok", sectors);
  }
  // Pays for a spin with a watched video; the draw is then on its way.
  void PayForSpin() {
    Tap(kSpin);
    ASSERT_TRUE(finished_) << "no video was asked for";
    auto f = std::move(finished_);
    // Cleared before the call, so the check above passes next time only if another video was
    // really asked for.
    finished_ = nullptr;
    f();
    Frame();
  }
  // Runs a whole accepted spin. The extra tenth of a second carries the clock past the end of the
  // turn, so the reward window is open on return; msg is the text it shows.
  void SpinTo(int id, int lucky, const std::string& msg = "You won!") {
    PayForSpin();
    Reply("/roulette/getLuckyReward", 1, msg, Draw(id, lucky));
    Advance(BonusSpin::kTurnSeconds + 0.1);
  }
  // The wheel asks for the player record after each turn (the server's counters win).
  void AnswerRecord() {
    // Answers requests while there are any, but at most three, so a wheel that asked again after
    // each reply could not loop here for ever.
    for (int i = 0; i < 3 && http().Pending("/userCenter/userInfo"); ++i)
      Reply("/userCenter/userInfo", 1, "ok",
            R"({"userInfo":{"uid":77,"gameNode":12,"heartNum":5,"heartContainer":5}})");
  }
  ResourceCounts& counts() { return ResourcesKeeper::Current().counts(); }

  bool no_fill_ = false;
  int videos_ = 0;
  int interstitials_ = 0;
  VideoAds::Action finished_;
};

TEST_F(BonusSpinTest, EveryDrawTurnsForwardAndStopsWithItsSectorUnderThePointer) {
  Open(Sectors(10, 0, 20));
  // Every sector, then lower ones after higher ones in the same showing: each turn goes
  // clockwise (towards lower angles) by its whole turns, wherever the last one stopped.
  const int ids[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9, 3, 1, 7};
  for (int id : ids) {
    SCOPED_TRACE("id " + std::to_string(id));
    const float before = spin().wheel().local_rotation();
    SpinTo(id, id);
    const float turned = before - spin().wheel().local_rotation();
    EXPECT_GT(turned, 360.f * (BonusSpin::kWholeTurns - 1));
    EXPECT_LT(turned, 360.f * (BonusSpin::kWholeTurns + 1));
    EXPECT_EQ(spin().SectorUnderPointer(), id - 1);
    ASSERT_TRUE(Visible(kWindow));
    EXPECT_EQ(
        world_.Get(std::string(kWindow) + "/Picture").Require<Image>().sprite(),
        world_
            .Get(std::string(kWheel) + "/Image/wheel/Sector" + std::to_string(id - 1) + "/Picture")
            .Require<Image>()
            .sprite());
    Tap(kWindowClose);
    AnswerRecord();
  }
  EXPECT_EQ(BonusSpin::StopAngle(0, 1), -2160);
  EXPECT_EQ(BonusSpin::StopAngle(0, 10), -1836);
}

// The built-in wheel picture has one wedge per sector, centred where the screen puts it: a wedge
// holds one colour from 12 degrees before a sector's centre to 12 degrees after, and the next
// sector lies on another colour.
TEST_F(BonusSpinTest, EverySectorSitsInTheMiddleOfItsOwnWedgeOfTheWheelPicture) {
  const auto sprite = GenerateSprite("wheel");
  ASSERT_TRUE(sprite && sprite->bitmap);
  const Bitmap& b = *sprite->bitmap;
  // Degrees clockwise from the top; the picture's rows run downwards.
  auto colour_at = [&b](float degrees) {
    // Sine goes to x and minus cosine to y: 0 degrees reads the pixel straight above the centre
    // and 90 the one to its right. The radius of 0.3 widths keeps the sample on the coloured part
    // of the wedges.
    const float rad = degrees * 3.14159265f / 180;
    const float r = 0.3f * static_cast<float>(b.width);
    const uint8_t* p = b.at(static_cast<int>(b.width / 2.f + r * std::sin(rad)),
                            static_cast<int>(b.height / 2.f - r * std::cos(rad)));
    return std::vector<int>(p, p + 4);
  };
  Node& wheel = world_.Get(std::string(kWheel) + "/Image/wheel");
  for (int i = 0; i < BonusSpin::kSectors; ++i) {
    SCOPED_TRACE("sector " + std::to_string(i));
    const Vec3 at = wheel.Get("Sector" + std::to_string(i)).local_position();
    // In the node's space y points up, so passing x before y gives the angle clockwise from the
    // top: (0, 1) is 0 degrees and (1, 0) is 90.
    const float centre = std::atan2(at.x, at.y) * 180 / 3.14159265f;
    // The remainder removes whole turns. Sector 9 belongs at 324 degrees but atan2 reports -36;
    // the difference of -360 folds to 0.
    EXPECT_NEAR(std::remainder(centre - BonusSpin::kSectorDegrees * i, 360.f), 0, 0.01);
    // A wedge reaches 18 degrees to each side of its centre, so samples at 12 stay 6 degrees clear
    // of its edges.
    EXPECT_EQ(colour_at(centre - 12), colour_at(centre));
    EXPECT_EQ(colour_at(centre + 12), colour_at(centre));
    EXPECT_NE(colour_at(centre + BonusSpin::kSectorDegrees), colour_at(centre));
  }
}

// Each sector's name and picture lie inside its own wedge of the wheel picture, between the
// centre cap and the rim, and the longest names the server gives still fit their boxes.
TEST_F(BonusSpinTest, EverySectorsNameAndPictureStayInsideItsWedge) {
  // These names replace the short defaults so that the text check at the end has realistic lengths
  // to measure.
  Open(Sectors(10, 0, 3, {},
               {"50 Coins", "1 Gold Bar", "Thanks", "1 Bomb", "1 Explode Area", "2 Extra Moves",
                "100 Coins", "3 Gold Bars", "Thanks", "10 Gold Bars"}));
  const Node& wheel = world_.Get(std::string(kWheel) + "/Image/wheel");
  // The wedges reach 262/640 of the picture's width from its centre; the cap covers 84/200 of
  // its own.
  const float rim = wheel.size().x * 262 / 640;
  const float cap = world_.Get(std::string(kWheel) + "/Image/WheelCenter").size().x * 84 / 200;
  for (int i = 0; i < BonusSpin::kSectors; ++i) {
    for (const char* part : {"Name", "Picture"}) {
      SCOPED_TRACE("sector " + std::to_string(i) + " " + part);
      const Node& node = wheel.Get("Sector" + std::to_string(i) + "/" + part);
      const Vec2 half = node.size() * 0.5f;
      for (const Vec2 corner : {Vec2{-half.x, -half.y}, Vec2{half.x, -half.y}, Vec2{half.x, half.y},
                                Vec2{-half.x, half.y}}) {
        const Vec3 origin = node.world_position();
        // Each corner is turned with its node, moved to the node's place in the world and brought
        // back into the wheel's space. There its angle and distance from the centre can be
        // compared with the wedge, however the node itself is tilted.
        const Vec2 turned = Rotate(corner, node.world_rotation());
        const Vec2 at = wheel.WorldToLocal({origin.x + turned.x, origin.y + turned.y});
        const float degrees = std::atan2(at.x, at.y) * 180 / 3.14159265f;
        // Less than 18 degrees from the sector's middle means inside its own wedge; the remainder
        // handles the jump at the half turn as above.
        EXPECT_LT(std::abs(std::remainder(degrees - BonusSpin::kSectorDegrees * i, 360.f)),
                  BonusSpin::kSectorDegrees / 2);
        const float radius = std::hypot(at.x, at.y);
        EXPECT_GT(radius, cap);
        EXPECT_LT(radius, rim);
      }
    }
  }
  for (const TextFitProblem& p : CheckTextFit(wheel, "En")) ADD_FAILURE() << Describe(p);
}

TEST_F(BonusSpinTest, TheTurnEasesOutOverFiveSecondsWithBothButtonsBlocked) {
  Open(Sectors(10, 0, 3));
  PayForSpin();
  Reply("/roulette/getLuckyReward", 1, "You won!", Draw(1, 1));
  const float start = spin().wheel().local_rotation();
  // Half of the five seconds. Easing gives 1 - 0.5 * 0.5 = 0.75 of the way, which is -1620 degrees
  // for a wheel starting at 0; the tolerance of 15 absorbs the frame steps.
  Advance(2.5);
  // Quadratic ease-out: three quarters of the way at half time.
  EXPECT_NEAR(spin().wheel().local_rotation(), start + 0.75f * (-2160 - start), 15);
  EXPECT_FALSE(world_.Get(kSpin).Require<Button>().interactable());
  EXPECT_FALSE(world_.Get(kClose).Require<Button>().interactable());
  Tap(kSpin);
  // The one video is the one that paid for this spin; the tap on the blocked button asked for no
  // other.
  EXPECT_EQ(videos_, 1);
  // 2.5 + 2.6 = 5.1 seconds, just past the end of the turn.
  Advance(2.6);
  EXPECT_TRUE(world_.Get(kSpin).Require<Button>().interactable());
  // The wheel was opened with 0/3; both numbers now come from the draw, whose limit defaults to 5.
  EXPECT_EQ(TextAt(kSpin), "Start now(1/5)");
}

TEST_F(BonusSpinTest, TheSpinButtonShowsBothCounters) {
  Open(Sectors(10, 0, 3));
  EXPECT_EQ(TextAt(kSpin), "Start now(0/3)");
  EXPECT_EQ(TextAt(std::string(kWheel) + "/Image/wheel/Sector4/Name"), "Prize 4");
}

TEST_F(BonusSpinTest, AWinCreditsItsKindOnce) {
  struct Case {
    int kind;
    Counter ResourceCounts::*counter;  // null: nothing credited
  };
  const Case cases[] = {{1, &ResourceCounts::coin},
                        {2, &ResourceCounts::balance},
                        {3, nullptr},
                        {4, &ResourceCounts::bomb},
                        {5, &ResourceCounts::explodeArea},
                        {6, &ResourceCounts::extraMoves},
                        {7, nullptr}};
  std::vector<int> kinds;
  for (const Case& c : cases) kinds.push_back(c.kind);
  Open(Sectors(10, 0, 20, kinds));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("kind " + std::to_string(cases[i].kind));
    const ResourceCounts before = counts();
    SpinTo(static_cast<int>(i) + 1, 1, "Sector " + std::to_string(i));
    EXPECT_EQ(TextAt(std::string(kWindow) + "/RewardText"), "Sector " + std::to_string(i));
    for (Counter ResourceCounts::*f :
         {&ResourceCounts::coin, &ResourceCounts::balance, &ResourceCounts::bomb,
          &ResourceCounts::explodeArea, &ResourceCounts::extraMoves}) {
      const int32_t gain = f == cases[i].counter ? 10 * static_cast<int32_t>(i + 1) : 0;
      EXPECT_EQ(counts().*f - before.*f, gain);
    }
    Tap(kWindowClose);
    Advance(1);  // nothing more arrives later
    EXPECT_EQ(counts().coin - before.coin,
              cases[i].counter == &ResourceCounts::coin ? 10 * static_cast<int>(i + 1) : 0);
    AnswerRecord();
  }
}

TEST_F(BonusSpinTest, AnEvenCountBringsAnInterstitialWhenTheWindowCloses) {
  struct Case {
    int lucky;
    int interstitials;
  };
  Open(Sectors(10, 0, 20));
  // The count that decides is the one the draw returned, and 0 is treated as even.
  for (const Case& c : {Case{2, 1}, Case{3, 0}, Case{0, 1}, Case{7, 0}}) {
    SCOPED_TRACE("count " + std::to_string(c.lucky));
    interstitials_ = 0;
    SpinTo(3, c.lucky);
    // The turn is over and the window open, but the interstitial has to wait until the player
    // closes it.
    EXPECT_EQ(interstitials_, 0);
    Tap(kWindowClose);
    EXPECT_EQ(interstitials_, c.interstitials);
    AnswerRecord();
  }
}

// Draws the wheel cannot point at, the server having credited them: nothing turns and nothing
// is added here, but the player is told of the prize (the server's words, or a plain line for an
// empty reply).
TEST_F(BonusSpinTest, ADrawNamingNoShownSectorTurnsNothingButTellsOfThePrize) {
  struct Case {
    std::string msg;
    std::string data;
    std::string notice;
  };
  const std::vector<Case> cases = {
      {"You won!", Draw(0, 1), "You won!"},
      {"You won!", Draw(11, 1), "You won!"},
      {"You won!", Draw(-3, 1), "You won!"},
      {"", "{}", "Your reward has been credited."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    Open(Sectors(10, 0, 20));
    const ResourceCounts before = counts();
    PayForSpin();
    Reply("/roulette/getLuckyReward", 1, c.msg, c.data);
    Advance(6);
    EXPECT_EQ(NoticeText(), c.notice);
    EXPECT_FALSE(Visible(kWindow));
    EXPECT_FLOAT_EQ(spin().wheel().local_rotation(), 0);
    EXPECT_EQ(counts().coin, before.coin);
    Tap(kClose);
  }
}

TEST_F(BonusSpinTest, AWheelOfFewerThanTenSectorsRefusesToSpin) {
  Open(Sectors(9, 0, 20));
  Tap(kSpin);
  // The sectors are checked before the video is requested, so the player does not watch one for a
  // spin that cannot happen.
  EXPECT_EQ(videos_, 0);
  EXPECT_EQ(NoticeText(), "The wheel is not ready, please try again later");
  EXPECT_EQ(SentTo("/roulette/getLuckyReward"), 0u);
}

TEST_F(BonusSpinTest, NoVideoOrARefusedSpinLeavesTheWheelReadyForAnotherTry) {
  Open(Sectors(10, 0, 20));
  no_fill_ = true;
  Tap(kSpin);
  EXPECT_EQ(NoticeText(), "No video ads, please try again later");
  EXPECT_EQ(SentTo("/roulette/getLuckyReward"), 0u);
  no_fill_ = false;
  PayForSpin();
  Tap(kSpin);  // while the draw is on its way
  // The attempt without an ad and the paid one make two; the tap during the pending draw adds
  // none.
  EXPECT_EQ(videos_, 2);
  Reply("/roulette/getLuckyReward", 0, "No spins left today.");
  // For a refused draw the notice is the server's own message, not a built-in text.
  EXPECT_EQ(NoticeText(), "No spins left today.");
  Advance(6);
  EXPECT_FALSE(Visible(kWindow));
  EXPECT_FLOAT_EQ(spin().wheel().local_rotation(), 0);
  // A complete spin after both failures shows that neither left the wheel blocked.
  SpinTo(2, 1);
  EXPECT_TRUE(Visible(kWindow));
}

TEST_F(BonusSpinTest, SectorPicturesArriveFromTheWebAndAFailureKeepsTheBuiltInOne) {
  std::string sectors = Sectors(10, 0, 20);
  // Sector 2 names a local file: it is never asked for.
  const std::string local = "http://cdn.test/s2.png";
  // Only the address changes, so sector 2 still counts as a normal sector of the ten.
  sectors.replace(sectors.find(local), local.size(), "file:///etc/passwd");
  Open(sectors);
  auto picture = [this](int i) {
    return world_.Get(std::string(kWheel) + "/Image/wheel/Sector" + std::to_string(i) + "/Picture")
        .Require<Image>()
        .sprite();
  };
  // All sectors are of kind 1 and start with the same picture, so the one read from sector 0
  // before any reply also serves to judge sectors 1 and 3.
  const std::string builtin = picture(0);
  EXPECT_EQ(http().Pending("/s0.png"), nullptr);  // after a short wait
  Advance(0.45);
  ASSERT_NE(http().Pending("/s0.png"), nullptr);
  EXPECT_EQ(http().Pending("/s2.png"), nullptr);
  http().RespondPending("/s0.png", 200, Png(4));
  // Two ways to fail: an error status, and a successful reply whose body cannot be decoded. Both
  // must leave the first picture in place.
  http().RespondPending("/s1.png", 404, "");
  http().RespondPending("/s3.png", 200, "not a picture");
  Frame();
  EXPECT_NE(picture(0), builtin);
  EXPECT_EQ(picture(1), builtin);
  EXPECT_EQ(picture(3), builtin);
}

}  // namespace
}  // namespace tb::testing
