#include "level/boost_shop.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/boosts/boost_icon.h"
#include "kit/resources/resources_keeper.h"
#include "level/no_gold_panel.h"
#include "tests/level/offers_fixture.h"

namespace tb::testing {
namespace {

class BoostShopTest : public OffersTest {
 protected:
  static constexpr char kShop[] = "CanvasGlobal/BoostShop";
  static constexpr char kBuyButton[] = "CanvasGlobal/BoostShop/Image/Buy";

  BoostShop& Shop() { return world_.Get(kShop).Require<BoostShop>(); }
  // Opens the shop the way a boost icon with an empty stock does.
  void Offer(BoostType kind, std::function<void()> then = nullptr) {
    ASSERT_TRUE(controller_->boost_shop.is_set()) << "the offers fill the controller's shop hook";
    controller_->boost_shop.Call(kind, std::move(then));
    Advance(0.5);
  }
};

// One row per goods id: the kind sold under it, the local stock it fills.
TEST_F(BoostShopTest, EveryGoodsIdBuysItsBoost) {
  struct Row {
    BoostType kind;
    int goods;
    Counter ResourceCounts::*stock;  // none: a pack adds nothing locally
  };
  const Row rows[] = {
      {BoostType::kExtraMoves, 1, &ResourceCounts::extraMoves},
      {BoostType::kPackages, 2, nullptr},
      {BoostType::kExtraTime, 3, &ResourceCounts::extraTime},
      {BoostType::kBomb, 4, &ResourceCounts::bomb},
      {BoostType::kFreeMove, 5, &ResourceCounts::freeMove},
      {BoostType::kExplodeArea, 6, &ResourceCounts::explodeArea},
      {BoostType::kMulticolorCandy, 7, &ResourceCounts::multicolorCandy},
      {BoostType::kStripes, 8, &ResourceCounts::stripes},
      {BoostType::kMarmalade, 9, &ResourceCounts::marmalade},
  };
  // The fixture's catalogue: entry k (goods id k) costs 5k coins for a pack of 10k.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.goods);
    EXPECT_EQ(BoostShop::TypeToInt(row.kind), row.goods);
    SetCoins(1000);
    ResourceCounts& counts = ResourcesKeeper::Current().counts();
    const int before = row.stock ? (counts.*row.stock).value() : 0;
    int called = 0;
    Offer(row.kind, [&] { ++called; });
    ASSERT_TRUE(Visible(kShop));
    EXPECT_EQ(TextAt("CanvasGlobal/BoostShop/Image/Name"), "boost" + std::to_string(row.goods));
    EXPECT_EQ(TextAt("CanvasGlobal/BoostShop/Image/Buy/Price"), std::to_string(5 * row.goods));
    const std::string icon =
        std::string("CanvasGlobal/BoostShop/Image/Icons/") + BoostIcon::KindName(row.kind);
    EXPECT_TRUE(Visible(icon));
    Tap(kBuyButton);
    const auto body = BodyOf(*http().Pending("/props/buyProp"));
    EXPECT_EQ(KeysOf(body), (std::vector<std::pair<std::string, char>>{
                                {"uid", 'n'}, {"goodsId", 'n'}, {"goodsNum", 'n'}, {"uuid", 's'}}));
    EXPECT_EQ(body["goodsId"].GetInt(), row.goods);
    EXPECT_EQ(body["goodsNum"].GetInt(), 10 * row.goods);
    Reply("/props/buyProp", 1);
    Advance(0.5);
    EXPECT_EQ(Coins(), 1000 - 5 * row.goods);
    EXPECT_EQ(ResourcesKeeper::Current().coins(), 1000 - 5 * row.goods);
    if (row.stock) {
      EXPECT_EQ(counts.*row.stock, before + 10 * row.goods);
    }
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(Visible(kShop));
  }
  for (BoostType unsold : {BoostType::kGold, BoostType::kGoldBar, BoostType::kNone})
    EXPECT_EQ(BoostShop::TypeToInt(unsold), 0);
}

TEST_F(BoostShopTest, CoinsShortOpenTheNoGoldPanelAndSendNothing) {
  SetCoins(99);
  UserData::propinformation()->at(0).goodsPrice = 100;
  Offer(BoostType::kExtraMoves);
  Tap(kBuyButton);
  EXPECT_TRUE(Visible(kNoGold));
  EXPECT_EQ(SentTo("/props/buyProp"), 0u);
  EXPECT_EQ(UserData::ShowShop(), -1);
  EXPECT_TRUE(Visible(kShop));
  Tap(std::string(kNoGold) + "/Image/Button");  // no coin shop in this scene yet
  EXPECT_FALSE(Visible(kNoGold));
}

// The coins the player sees decide, whatever the last reply's record said: a level's coins
// counted since, or a continue paid since, are in that one count only.
TEST_F(BoostShopTest, TheCoinsThePlayerSeesDecideThePurchase) {
  struct Case {
    int record_coins, shown_coins;
    bool sent;
  };
  const Case cases[] = {{.record_coins = 0, .shown_coins = 100, .sent = true},
                        {.record_coins = 100, .shown_coins = 99, .sent = false}};
  UserData::propinformation()->at(0).goodsPrice = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown_coins);
    UserData::userinfo()->coin = c.record_coins;
    LocalData::counts().coin = c.shown_coins;
    Offer(BoostType::kExtraMoves);
    const size_t before = SentTo("/props/buyProp");
    Tap(kBuyButton);
    EXPECT_EQ(SentTo("/props/buyProp") - before, c.sent ? 1u : 0u);
    EXPECT_EQ(Visible(kNoGold), !c.sent);
    if (c.sent) Reply("/props/buyProp", 1);
    Advance(0.5);
  }
}

TEST_F(BoostShopTest, ARefusedPurchaseTakesNothingAndASecondPressIsIgnored) {
  SetCoins(250);
  Offer(BoostType::kStripes);
  Tap(kBuyButton);
  Tap(kBuyButton);
  ASSERT_EQ(SentTo("/props/buyProp"), 1u);
  Reply("/props/buyProp", 0, "sold out");
  Advance(0.5);
  EXPECT_EQ(NoticeText(), "sold out");
  EXPECT_EQ(Coins(), 250);
  EXPECT_EQ(ResourcesKeeper::Current().counts().stripes, 0);
  EXPECT_TRUE(Visible(kShop));
}

TEST_F(BoostShopTest, CoinsSpentWhileThePurchaseIsOutAddNothing) {
  SetCoins(250);
  Offer(BoostType::kBomb);
  Tap(kBuyButton);
  LocalData::counts().coin = 1;  // spent elsewhere before the reply came
  Reply("/props/buyProp", 1);
  Advance(0.5);
  EXPECT_EQ(NoticeText(), "You don't have enough gold coins!");
  EXPECT_EQ(ResourcesKeeper::Current().counts().bomb, 0);
  EXPECT_EQ(Coins(), 1);
}

}  // namespace
// A timed level's clock holds while a shop or any other menu lies over the board: the player
// does not lose seconds choosing. Banners over the board (the goal) do not hold it.
TEST_F(BoostShopTest, AMenuOverATimedLevelHoldsItsClock) {
  StartLevel(Level(LimitType::kTime, 60));
  ASSERT_TRUE(AdvanceUntil([&] { return controller_->game_state() == GameState::kPlaying; }, 10));
  refs_->Show(MenuRole::kBoostShop);
  Frame();
  const double held = controller_->seconds_left();
  Advance(20);
  EXPECT_DOUBLE_EQ(controller_->seconds_left(), held);
  EXPECT_EQ(controller_->game_state(), GameState::kPlaying);
  refs_->Hide(MenuRole::kBoostShop);
  Advance(5);
  EXPECT_NEAR(controller_->seconds_left(), held - 5, 0.1);
}

}  // namespace tb::testing
