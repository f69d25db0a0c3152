// The shop screen over the HTTP fake and the store stand-in: its rows from a recorded catalogue,
// the store's prices, the buy paths and the row reuse of the object pool.
#include "shop/shop_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/user_data.h"
#include "engine/config.h"
#include "engine/node.h"
#include "engine/ui/image.h"
#include "kit/menus/menu_references.h"
#include "kit/ui/layout.h"
#include "sdk/store_stand_in.h"
#include "shop/store.h"
#include "shop/store_items.h"
#include "tests/harness/png_bytes.h"
#include "tests/net/hub_fixture.h"
#include "ui/game_object_pool.h"
#include "ui/video_ads.h"

namespace tb::testing {
namespace {

constexpr char kShop[] = "MapCanvas/ShopPanel";
// Parent node of the rows. Row() appends "/" and a row name to this path, so a change of the
// list's nesting has to be repeated here.
constexpr char kRows[] = "MapCanvas/ShopPanel/Panel/List/Viewport/Content";
constexpr char kSheetBuy[] = "StorePurchaseSheet/Panel/Buy";
constexpr char kSmall[] = "com.quillbox.tilebloom_0.99";
constexpr char kVideoView[] = "/gameReward/gameVideoView";
constexpr char kVideoReward[] = "/gameReward/gameVideoReward";
constexpr char kGetGoods[] = "/appGameGoods/getGoods";
constexpr char kPay[] = "/appGameGoods/pay";
constexpr char kUserInfo[] = "/userCenter/userInfo";

// Recorded replies of the development server.
constexpr char kVideoViewData[] =
    R"({"shopVideoInfo":[)"
    R"({"videoNum":5,"videoCount":2,"reward":50,"type":2,"rewardType":1,"rewardName":"50 coins"},)"
    R"({"videoNum":3,"videoCount":3,"reward":1,"type":4,"rewardType":2,"rewardName":"1 bar"},)"
    R"({"videoNum":3,"videoCount":0,"reward":1,"type":9,"rewardType":0,"rewardName":"odd"}],)"
    R"("shopGoodsInfo":{"goodsId":7,"goodsName":"300 coins","goodsPrice":20,"priceType":3,)"
    R"("reward":300,"rewardType":1,"type":5}})";
// The store's two products with the picture addresses given.
std::string Goods(const std::string& image0 = "", const std::string& image1 = "") {
  // The addresses are spliced into the JSON as they are, without escaping, so an argument must not
  // contain a quote or a backslash. Left empty, goodsImage is an empty string.
  return R"({"goods":[)"
         R"({"goodsId":"com.quillbox.tilebloom_0.99","goodsName":"500 coins","goodsPrice":"$0.99",)"
         R"("priceType":2,"goodsImage":")" +
         image0 +
         R"("},{"goodsId":"com.quillbox.tilebloom_1.99","goodsName":"Special pack",)"
         R"("goodsPrice":"$1.99","priceType":2,"goodsImage":")" +
         image1 + R"("}]})";
}

class ShopPanelTest : public HubTest {
 protected:
  // The store is installed but not started, so a test can look at the shop before the store is
  // ready; StartStore() does the rest. MenuReferences exists before BuildOnMap runs, and the last
  // test expects to find the panel registered there.
  ShopPanelTest() {
    const Config config(
        {{"server_base_url", kBase},
         {"aes_key", kTestKey},
         {"store_secret", "test-secret"},
         {"store_prices", std::string(kSmall) + "=US$0.99;" + Store::kSpecialPack + "=US$1.99"}});
    InstallStore(world_, config, StoreStandIn::Factory(config), hub());
    world_.CreateNode("CanvasGlobal")->AddComponent<MenuReferences>();
    Node* canvas = ui::CanvasRoot("MapCanvas");
    coins_ = ui::AddGroup(canvas, "Coins", {-300, 850}, {10, 10});
    ShopPanel::BuildOnMap(canvas, hub(), {.coins = coins_, .gold_bars = nullptr});
    Frame();
    // The products come from this reply and not from the one OpenShop() gives, so they are in the
    // player data before the shop is first opened.
    ReadCatalogue(Goods());
  }

  Node* coins_ = nullptr;

  // A test may call this again with other goods; the rows take up the new catalogue the next time
  // the shop opens.
  void ReadCatalogue(const std::string& goods) {
    hub().SendGoogelPurchasing();
    Reply(kGetGoods, 1, "ok", goods);
  }

  // Called before OpenShop() where a test buys something or expects the store's own price on a
  // button.
  void StartStore() {
    Store::Instance()->InitStore();
    Frame();
  }
  // The map's shop button: the server fills the video entries, then the shop shows.
  void OpenShop() {
    // The tap only sends the video request, and the panel stays hidden until the reply is in. The
    // ASSERT below leaves this helper but not the test that called it.
    Tap("MapCanvas/ShopButton");
    EXPECT_FALSE(Visible(kShop)) << "shown only once the catalogue arrived";
    Reply(kVideoView, 1, "ok", kVideoViewData);
    Frame();
    ASSERT_TRUE(Visible(kShop));
  }
  void CloseShop() {
    Tap(std::string(kShop) + "/Panel/Close");
    Advance(0.4);
    EXPECT_FALSE(Visible(kShop));
  }
  // Names in child order, which is the order of the list, so comparing the whole vector checks
  // order, count and naming at once.
  std::vector<std::string> RowNames() {
    std::vector<std::string> out;
    Node& rows = world_.Get(kRows);
    for (size_t i = 0; i < rows.child_count(); ++i) out.push_back(rows.child(i)->name());
    return out;
  }
  std::string Row(const std::string& name) { return std::string(kRows) + "/" + name; }
  StoreItems& Items(const std::string& name) { return world_.Get(Row(name)).Require<StoreItems>(); }
};

TEST_F(ShopPanelTest, ListsVideoEntriesThenTheOfferThenStoreProductsEachByItsKind) {
  OpenShop();
  // The offer's row keeps the template's name; the others are named by their pool key.
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"StoreItems0", "StoreItems1", "StoreItems2",
                                                  "ShopItem", "GoogleGoods0", "GoogleGoods1"}));
  struct Expected {
    const char* row;
    int reward_type;
    const char* title;
    const char* button;
  };
  // Button texts are made from the recorded numbers: videoCount 2 of videoNum 5 gives "Free(2/5)".
  // For the offer the expected kind is 3, which matches its priceType and not its rewardType of 1;
  // the store product's 2 matches its priceType as well.
  const Expected rows[] = {
      {.row = "StoreItems0", .reward_type = 1, .title = "50 coins", .button = "Free(2/5)"},
      {.row = "StoreItems1", .reward_type = 2, .title = "1 bar", .button = "Free(3/3)"},
      {.row = "ShopItem", .reward_type = 3, .title = "300 coins", .button = "20"},
      // The store is not started: the catalogue's own price text.
      {.row = "GoogleGoods0", .reward_type = 2, .title = "500 coins", .button = "$0.99"},
  };
  for (const Expected& e : rows) {
    SCOPED_TRACE(e.row);
    EXPECT_EQ(Items(e.row).rewardType, e.reward_type);
    EXPECT_EQ(TextAt(Row(e.row) + "/RewardText"), e.title);
    EXPECT_EQ(TextAt(Row(e.row) + "/Button/Text"), e.button);
  }
  EXPECT_EQ(Items("GoogleGoods0").goodsId, kSmall);
  EXPECT_FALSE(Visible(Row("GoogleGoods0") + "/Button/VediosImage"));
  // A kind the shop does not know: the row stays, its button does nothing.
  EXPECT_EQ(Items("StoreItems2").rewardType, 0);
  // The third entry has type 9 and rewardType 0. Its tap must neither raise a notice nor ask the
  // server for a reward.
  Tap(Row("StoreItems2") + "/Button");
  EXPECT_EQ(NoticeText(), "");
  EXPECT_EQ(SentTo(kVideoReward), 0u);
}

// StartStore() is left out on purpose of the case: the rows are listed from the catalogue alone,
// so a product can be tapped before the store can sell it.
TEST_F(ShopPanelTest, BuyingBeforeTheStoreIsReadySaysSoAndAsksTheStoreNothing) {
  OpenShop();
  Tap(Row("GoogleGoods0") + "/Button");
  EXPECT_EQ(NoticeText(), "Initialization is not completed, please log in to the game again");
  EXPECT_FALSE(Visible(kSheetBuy));
}

TEST_F(ShopPanelTest, AStoreProductIsBoughtThroughTheSheetAndTheServersCoinsArrive) {
  StartStore();
  OpenShop();
  EXPECT_EQ(TextAt(Row("GoogleGoods0") + "/Button/Text"), "US$0.99") << "the store's price";
  Tap(Row("GoogleGoods0") + "/Button");
  ASSERT_TRUE(Visible(kSheetBuy));
  Tap(kSheetBuy);
  // Buying in the sheet does not end the purchase. The receipt goes to the server as orderDetail,
  // and the success notice is expected after the server has accepted it.
  const FakeHttpClient::Request* pay = http().Pending(kPay);
  ASSERT_NE(pay, nullptr);
  EXPECT_FALSE(std::string(BodyOf(*pay)["orderDetail"].GetString()).empty());
  Reply(kPay, 1, "ok");
  EXPECT_EQ(NoticeText(), "Successful purchase!");
  ASSERT_NE(http().Pending(kUserInfo), nullptr) << "the player's record is read again";
  // The 520 coins stand only in this reply, so the check below shows that the record was taken
  // from the server and not added up locally.
  Reply(kUserInfo, 1, "ok",
        R"({"userInfo":{"uid":77,"gameNode":12,"heartNum":3,"heartContainer":5,"coin":520}})");
  ASSERT_TRUE(UserData::userinfo().has_value());
  EXPECT_EQ(UserData::userinfo()->coin, 520);
  EXPECT_TRUE(Visible(Row("GoogleGoods0"))) << "an ordinary pack stays listed";
}

// The pay request is never answered here, so the row has to go on the purchase itself, without
// waiting for the server's confirmation.
TEST_F(ShopPanelTest, TheSpecialPackLeavesTheOpenShopAndTheOtherRowsStay) {
  StartStore();
  OpenShop();
  Tap(Row("GoogleGoods1") + "/Button");
  Tap(kSheetBuy);
  Frame();
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"StoreItems0", "StoreItems1", "StoreItems2",
                                                  "ShopItem", "GoogleGoods0"}));
  EXPECT_EQ(SentTo(kPay), 1u) << "its purchase is still credited";
}

// Compares node addresses, not names: rows destroyed and made again under the same names would not
// satisfy the comparison with the first round.
TEST_F(ShopPanelTest, AListShownManyTimesMakesItsRowsOnce) {
  std::vector<Node*> first;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    OpenShop();
    std::vector<Node*> rows;
    Node& content = world_.Get(kRows);
    for (size_t i = 0; i < content.child_count(); ++i) rows.push_back(content.child(i));
    EXPECT_EQ(rows.size(), 6u);
    if (round == 0) {
      first = rows;
    } else {
      EXPECT_EQ(rows, first) << "the same rows, reused";
    }
    CloseShop();
  }
  // These are pool keys, not node names: the offer is pooled as "shopGoods1" while its node is
  // called "ShopItem". One object per key after three openings means that no second one was made.
  for (const char* key : {"StoreItems0", "shopGoods1", "GoogleGoods1"})
    EXPECT_EQ(GameObjectPool::Instance()->ObjectsOf(key).size(), 1u) << key;
}

// Drives one picture through three requests: the first fails, the second brings bytes that are no
// image, the third brings a PNG. The coin sprite must stay until the third. The other product has
// a file address and must not be requested at all.
TEST_F(ShopPanelTest, ProductPicturesComeOverTheWebAndAFailedOneKeepsTheCoin) {
  ReadCatalogue(Goods("http://cdn.test/g0.png", "file:///etc/passwd"));
  OpenShop();
  // Looks the image up anew on each call, so every check reads the sprite shown at that moment.
  auto picture = [this](const char* row) {
    return world_.Get(Row(row) + "/RewardImage").Require<Image>().sprite();
  };
  EXPECT_EQ(SentTo("/etc/passwd"), 0u) << "only http and https are fetched";
  EXPECT_EQ(picture("GoogleGoods1"), "glodcoin");
  FailPending("/g0.png");
  EXPECT_EQ(picture("GoogleGoods0"), "glodcoin");
  Advance(2.5);
  ASSERT_EQ(SentTo("/g0.png"), 2u) << "tried again while the shop is open";
  // A reply with status 200 is not enough: bytes that cannot be decoded count as a failure and
  // lead to another try.
  http().RespondPending("/g0.png", 200, "not a picture");
  EXPECT_EQ(picture("GoogleGoods0"), "glodcoin");
  Advance(2.5);
  http().RespondPending("/g0.png", 200, PngBytes(4));
  Frame();
  EXPECT_NE(picture("GoogleGoods0"), "glodcoin");
  CloseShop();
  // Ten seconds is four times the 2.5-second step that was enough for each retry above, so a retry
  // still running would show up as a fourth request.
  Advance(10);
  EXPECT_EQ(SentTo("/g0.png"), 3u) << "nothing more is fetched for a closed shop";
}

// Both products use the row "GoogleGoods0" in turn. The first download is still pending when the
// row gets its second product, so its late answer reaches a row that now stands for something
// else.
TEST_F(ShopPanelTest, AReusedRowShowsOnlyThePictureOfItsNewProduct) {
  ReadCatalogue(Goods("http://cdn.test/old.png"));
  OpenShop();
  CloseShop();  // before the picture arrived
  ReadCatalogue(Goods("http://cdn.test/new.png"));
  OpenShop();
  Image& image = world_.Get(Row("GoogleGoods0") + "/RewardImage").Require<Image>();
  http().RespondPending("/old.png", 200, PngBytes(4));
  Frame();
  EXPECT_EQ(image.sprite(), "glodcoin") << "the earlier product's picture is dropped";
  http().RespondPending("/new.png", 200, PngBytes(6));
  Frame();
  EXPECT_NE(image.sprite(), "glodcoin");
  // Time for a retry passes, and each address still has one request: neither the dropped download
  // nor the finished one is started again.
  Advance(5);
  EXPECT_EQ(SentTo("/old.png"), 1u);
  EXPECT_EQ(SentTo("/new.png"), 1u);
}

// The video entry's answers to its button.
TEST_F(ShopPanelTest, AVideoEntryAsksForAVideoOnlyWithinItsAllowance) {
  OpenShop();
  int asked = 0;
  // Holds the two callbacks of the latest video request, so the test decides when the video ends
  // and how.
  struct {
    VideoAds::Action finished, no_ad;
  } pending;
  // Stands in for the ad service: it counts the request, stores the callbacks and returns at once,
  // without calling either.
  VideoAds::Install(
      {.rewarded = [&](Component*, VideoAds::Action finished, VideoAds::Action no_ad) {
        ++asked;
        pending = {std::move(finished), std::move(no_ad)};
      }});
  Tap(Row("StoreItems1") + "/Button");  // 3 of 3 watched
  EXPECT_EQ(NoticeText(), "Free video runs out");
  EXPECT_EQ(asked, 0);

  Tap(Row("StoreItems0") + "/Button");
  ASSERT_EQ(asked, 1);
  // Without an ad the entry only shows a notice. The next tap asks for a video again, so the
  // failed try has not blocked the button.
  pending.no_ad();
  EXPECT_EQ(NoticeText(), "No video ads, please try again later");

  Tap(Row("StoreItems0") + "/Button");
  ASSERT_EQ(asked, 2);
  pending.finished();
  Frame();
  const FakeHttpClient::Request* reward = http().Pending(kVideoReward);
  ASSERT_NE(reward, nullptr);
  // The 2 is the entry's own "type" from the recorded reply, which tells the server which entry
  // was watched.
  EXPECT_EQ(BodyOf(*reward)["type"].GetInt(), 2);
  EXPECT_EQ(TextAt(Row("StoreItems0") + "/Button/Text"), "Free(2/5)") << "counted once granted";
  Reply(kVideoReward, 1, "ok");
  Frame();
  // One granted video moves the count from 2 to 3 of 5, without the shop being opened again.
  EXPECT_EQ(TextAt(Row("StoreItems0") + "/Button/Text"), "Free(3/5)");
  Advance(1.1);
  EXPECT_NE(http().Pending(kUserInfo), nullptr) << "the local record is synchronised";
}

TEST_F(ShopPanelTest, TheOfferIsSettledByTheServerAndItsCoinsBurstOutBeforeFlying) {
  OpenShop();
  Tap(Row("ShopItem") + "/Button");
  const FakeHttpClient::Request* reward = http().Pending(kVideoReward);
  ASSERT_NE(reward, nullptr) << "no video for the offer";
  EXPECT_EQ(BodyOf(*reward)["type"].GetInt(), 5);
  Node& row = world_.Get(Row("ShopItem"));
  // The pieces are added as children of the row behind those it already has, so they start at
  // index "before".
  const size_t before = row.child_count();
  Reply(kVideoReward, 1, "ok");
  Advance(0.55);  // the spread takes half a second
  const size_t n = row.child_count() - before;
  ASSERT_GE(n, 5u);
  ASSERT_LE(n, 8u);
  // Whole-number division, as the expected angles need it: 7 pieces stand 51 degrees apart, the
  // last at 306, while 8 pieces stand 45 apart.
  const int angle = 360 / static_cast<int>(n);
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    const Node& piece = *row.child(before + i);
    const Vec3 p = piece.local_position();
    // Measured from straight up, clockwise.
    EXPECT_NEAR(std::hypot(p.x, p.y), 200, 0.5);
    // With x passed first, atan2 measures from the upward axis towards the right. A piece at
    // (-200, 0) gives -90, which becomes 270 below. The limit of -0.5 instead of 0 keeps the first
    // piece near 0 when rounding makes it slightly negative.
    double degrees = std::atan2(p.x, p.y) * 180 / 3.14159265358979323846;
    if (degrees < -0.5) degrees += 360;
    EXPECT_NEAR(degrees, static_cast<double>(i) * angle, 0.5);
  }
  // Then they fly to the coins counter: the last to leave is most of the way there.
  Node& last = *row.child(before + n - 1);
  // World positions are needed because the piece hangs under the row and the counter under the
  // canvas.
  const auto gap = [&] {
    const Vec3 d = last.world_position() - coins_->world_position();
    return std::hypot(d.x, d.y);
  };
  const float spread_gap = gap();
  Advance(0.85);
  EXPECT_LT(gap(), spread_gap / 2) << "the pieces fly to the shop's coins counter";
  // About two seconds after the reply the pieces have left the row, so "last" must not be used
  // from here on.
  Advance(0.65);
  EXPECT_EQ(row.child_count(), before) << "the pieces are gone once they flew";
  EXPECT_NE(http().Pending(kUserInfo), nullptr) << "the local record is synchronised";
}

TEST_F(ShopPanelTest, TheTooFewCoinsPanelOpensTheShopThroughTheMenuReferences) {
  MenuReferences* refs = MenuReferences::Instance();
  ASSERT_EQ(refs->Menu(MenuRole::kGemsShop), &world_.Get(kShop));
  // No video reply is given on this way, so the video entries and the offer are missing and only
  // the two products from the fixture's catalogue are listed.
  refs->Show(MenuRole::kGemsShop);
  Frame();
  EXPECT_TRUE(Visible(kShop));
  EXPECT_EQ(RowNames(), (std::vector<std::string>{"GoogleGoods0", "GoogleGoods1"}))
      << "filled from what the player data holds";
}

}  // namespace
}  // namespace tb::testing
