/*
 * Drives the lives shop from the hub's add-life check: the check asks the server for the shop's
 * figures, the faked reply opens the shop, and its two buttons lead to a video or straight to a
 * purchase request. The tests answer each request by hand, so they can look at the screen and the
 * notice after a chosen reply. The fixture starts with 3 lives of 5, because with full lives the
 * check sends nothing and no shop would open.
 */
#include "level/life_shop.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/text.h"
#include "kit/resources/resources_keeper.h"
#include "net/communication_center.h"
#include "tests/level/offers_fixture.h"

namespace tb::testing {
namespace {

class LifeShopTest : public OffersTest {
 protected:
  static constexpr char kShop[] = "CanvasGlobal/LiveShop";
  static constexpr char kVideoButton[] = "CanvasGlobal/LiveShop/Image/Video";
  static constexpr char kBuyButton[] = "CanvasGlobal/LiveShop/Image/Buy";

  LifeShopTest() {
    LocalData::Instance()->counts().heartNum = 3;
    LocalData::Instance()->counts().heartContainer = 5;
  }
  // The add-life check as a gameStart refused for no lives runs it, answered with `figures`.
  void OpenShop(const std::string& figures) {
    // A failed ASSERT returns from this helper only, so the calling test still runs on after it.
    ASSERT_TRUE(hub().add_life_check) << "the game layer fills the hub's add-life check";
    hub().add_life_check();
    ASSERT_NE(http().Pending("/gameReward/RecoverTlView"), nullptr);
    Reply("/gameReward/RecoverTlView", 1, "ok", figures);
    Advance(0.5);
  }
};

TEST_F(LifeShopTest, FullLivesOpenNothing) {
  UserData::userinfo()->heartNum = 5;
  hub().add_life_check();
  Frame();
  EXPECT_EQ(SentTo("/gameReward/RecoverTlView"), 0u);
  EXPECT_FALSE(Visible(kShop));
}

TEST_F(LifeShopTest, ARefusedCatalogueLeavesTheShopClosed) {
  hub().add_life_check();
  Reply("/gameReward/RecoverTlView", 0, "nope");
  Advance(1);
  EXPECT_FALSE(Visible(kShop));
}

TEST_F(LifeShopTest, ShopShowsItsFiguresAndRefusesAVideoWhenTheFreeRefillsAreUsed) {
  // recoverTlNum is the number of refills used and recoverTlCount the limit, so 2 of 2 reads
  // "Free(2/2)" and the tap must end in a notice with videos_ still 0.
  OpenShop(R"({"recoverTlCoin":30,"recoverTlNum":2,"recoverTlCount":2})");
  ASSERT_TRUE(Visible(kShop));
  EXPECT_EQ(TextAt("CanvasGlobal/LiveShop/Image/Price"), "30Gold Coins");
  EXPECT_EQ(TextAt("CanvasGlobal/LiveShop/Image/VediosNum"), "Free(2/2)");
  Tap(kVideoButton);
  EXPECT_EQ(videos_, 0);
  EXPECT_EQ(NoticeText(), "Free video runs out");
  EXPECT_TRUE(Visible(kShop));
}

TEST_F(LifeShopTest, ALifeForAVideoCountsTheRefillAndRefreshesTheRecord) {
  OpenShop(R"({"recoverTlCoin":30,"recoverTlNum":0,"recoverTlCount":2})");
  Tap(kVideoButton);
  EndVideo(VideoEnd::kNoReward);
  EXPECT_EQ(NoticeText(), "No video ads, please try again later");
  EXPECT_EQ(TextAt("CanvasGlobal/LiveShop/Image/VediosNum"), "Free(0/2)")
      << "a video that never played uses no refill";
  Tap(kVideoButton);
  EndVideo(VideoEnd::kFinished);
  const auto body = BodyOf(*http().Pending("/gameReward/RecoverTl"));
  // The vectors compare in order, so the body must hold exactly these keys in this sequence. Its
  // type is 1 for a life from a video; the purchase for coins below sends 2.
  EXPECT_EQ(KeysOf(body), (std::vector<std::pair<std::string, char>>{
                              {"uid", 'n'}, {"uuid", 's'}, {"type", 'n'}}));
  EXPECT_EQ(body["type"].GetInt(), 1);
  Reply("/gameReward/RecoverTl", 1);
  EXPECT_EQ(TextAt("CanvasGlobal/LiveShop/Image/VediosNum"), "Free(1/2)");
  EXPECT_NE(http().Pending("/userCenter/userInfo"), nullptr)
      << "the new life comes with the record";
}

TEST_F(LifeShopTest, ALifeForCoinsIsBoughtOnceHoweverOftenThePressComes) {
  OpenShop(R"({"recoverTlCoin":30,"recoverTlNum":0,"recoverTlCount":2})");
  // The second tap lands while the first request is still unanswered, and it must not send
  // another.
  Tap(kBuyButton);
  Tap(kBuyButton);
  ASSERT_EQ(SentTo("/gameReward/RecoverTl"), 1u);
  EXPECT_EQ(BodyOf(*http().Pending("/gameReward/RecoverTl"))["type"].GetInt(), 2);
  Reply("/gameReward/RecoverTl", 0, "Not enough coins");
  EXPECT_EQ(NoticeText(), "Not enough coins");
  EXPECT_EQ(SentTo("/userCenter/userInfo"), 0u) << "a refusal changes nothing";
  EXPECT_TRUE(Visible(kShop));
}

TEST_F(LifeShopTest, ARefillWithLivesFullClosesTheShop) {
  OpenShop(R"({"recoverTlCoin":30,"recoverTlNum":0,"recoverTlCount":2})");
  // The shop opened at 3 of 5, so the lives become full only while it is on screen. The accepted
  // reply then closes it with a notice.
  UserData::userinfo()->heartNum = 5;  // refilled meanwhile
  Tap(kBuyButton);
  Reply("/gameReward/RecoverTl", 1);
  Advance(0.5);
  EXPECT_EQ(NoticeText(), "Your lifes is full");
  EXPECT_FALSE(Visible(kShop));
}

TEST_F(LifeShopTest, ShowsTheLivesAndTheWorldsCountdown) {
  OpenShop(R"({"recoverTlCoin":30,"recoverTlNum":0,"recoverTlCount":2})");
  // 65 seconds read "1:5", one minute and five seconds with no padding zero. Six seconds later 59
  // remain, and below a minute the text changes to "59s".
  ResourcesKeeper::Current().lives_countdown().set_remaining_seconds(65);
  const std::string time = "CanvasGlobal/LiveShop/Image/Lives/Time";
  EXPECT_EQ(TextAt("CanvasGlobal/LiveShop/Image/Lives/Lifes"), "3");
  EXPECT_EQ(TextAt(time), "1:5");
  Advance(6);
  EXPECT_EQ(TextAt(time), "59s");
  EXPECT_FALSE(Visible("CanvasGlobal/LiveShop/Image/Lives/Full"));
  LocalData::counts().heartNum = 5;
  EXPECT_FALSE(world_.Get(time).Require<Text>().is_active_and_enabled());
  EXPECT_TRUE(Visible("CanvasGlobal/LiveShop/Image/Lives/Full"));
  EXPECT_EQ(TextAt("CanvasGlobal/LiveShop/Image/Lives/Lifes"), "5");
}

}  // namespace
}  // namespace tb::testing
