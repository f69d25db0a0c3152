// Spending coins and gold bars, videos with daily limits, and crediting store purchases.
#include "server/secrets.h"
#include "tests/server/server_fixture.h"

namespace tb::server::testing {
namespace {

// Builds the shop requests as JSON text and sends them under a player's session. Where a helper
// takes a uuid, the test decides whether a call is a new request or a repeat of an earlier one.
class ShopTest : public ServerTest {
 protected:
  Answer Buy(const Session& s, int goods_id, int num, const std::string& uuid) {
    return Send(s, "/props/buyProp",
                "{\"uid\":" + Uid(s) + ",\"goodsId\":" + std::to_string(goods_id) +
                    ",\"goodsNum\":" + std::to_string(num) + ",\"uuid\":\"" + uuid + "\"}");
  }
  // The payload is itself JSON but travels as a string member of the request, so the writer
  // escapes its quotes and adds the outer ones; that is why the literal has no quotes around
  // orderDetail. A payload that is not JSON can be sent the same way.
  Answer Pay(const Session& s, const std::string& payload, const std::string& uuid) {
    rapidjson::StringBuffer quoted;
    rapidjson::Writer<rapidjson::StringBuffer> w(quoted);
    w.String(payload.c_str());
    return Send(s, "/appGameGoods/pay",
                "{\"uid\":" + Uid(s) + ",\"orderDetail\":" + quoted.GetString() + ",\"uuid\":\"" +
                    uuid + "\"}");
  }
  // Names the buyer's uid as the receipt's account, which the signature also covers, so the
  // receipt fits that one player. Passing another secret gives a receipt that is well formed but
  // wrongly signed.
  std::string Receipt(const Session& buyer, const std::string& order, const std::string& product,
                      const std::string& secret = "tilebloom-dev-store-secret") {
    return SignedReceipt(order, product, Uid(buyer), 1766455000000, secret);
  }
  // Makes a fresh uuid on each call, so calls in a row are separate requests and never replays. In
  // the tests below type 2 pays with coins and type 1 with a video.
  Answer AddLife(const Session& s, int type) {
    return Send(s, "/gameReward/RecoverTl",
                "{\"uid\":" + Uid(s) + ",\"uuid\":\"" + NewUuid() +
                    "\",\"type\":" + std::to_string(type) + "}");
  }
  Answer ShopReward(const Session& s, int type, const std::string& uuid) {
    return Send(
        s, "/gameReward/gameVideoReward",
        "{\"uid\":" + Uid(s) + ",\"type\":" + std::to_string(type) + ",\"uuid\":\"" + uuid + "\"}");
  }
};

// The same uuid sent twice must give the same reply and charge once: 250 coins less 100 leave 150,
// where a second charge would leave 50. The boost counts read back are the record's totals, not
// only what was bought.
TEST_F(ShopTest, BuyingABoostTakesItsPriceOnceAndAddsThePack) {
  Session s = Start();
  SetPlayer(s, R"({"coin":250})");
  const std::string uuid = NewUuid();
  Answer first = Buy(s, 1, 3, uuid);
  ASSERT_EQ(first.code, 1) << first.body;
  EXPECT_EQ(Buy(s, 1, 3, uuid).body, first.body);
  Answer info = UserInfo(s);
  EXPECT_EQ(info.UserInt("coin"), 150);
  EXPECT_EQ(info.UserInt("extraMoves"), 4);

  ASSERT_EQ(Buy(s, 8, 1, NewUuid()).code, 1);
  EXPECT_EQ(UserInfo(s).UserInt("stripes"), 2);

  struct Case {
    int goods_id, num;
    const char* why;
  };
  const std::vector<Case> refused = {{1, 3, "30 coins do not pay 100"},
                                     {0, 1, "no goods 0"},
                                     {10, 1, "no goods 10"},
                                     {4, 5, "a bomb pack holds 2"}};
  // With 30 coins the price of 100 is out of reach. The balance is set once for all the refused
  // rows, so the single check after the loop shows that none of them took a coin.
  SetPlayer(s, R"({"coin":30})");
  for (const Case& c : refused) EXPECT_EQ(Buy(s, c.goods_id, c.num, NewUuid()).code, 0) << c.why;
  EXPECT_EQ(UserInfo(s).UserInt("coin"), 30);
}

// Coins are compared with the amount read before the payment, so the test does not depend on what
// a new player starts with. Three reply codes matter here: 1 for credited, 2 for an order that was
// credited before, 0 for refused.
TEST_F(ShopTest, APurchaseIsCreditedOnceAndAForgedOneNever) {
  Session s = Start();
  const int64_t coins = UserInfo(s).UserInt("coin");
  const std::string receipt = Receipt(s, "GPA.3301", "com.quillbox.tilebloom_1.99");
  const std::string uuid = NewUuid();
  Answer paid = Pay(s, receipt, uuid);
  ASSERT_EQ(paid.code, 1) << paid.body;
  Answer info = UserInfo(s);
  EXPECT_EQ(info.UserInt("coin"), coins + 1500);
  EXPECT_EQ(info.UserInt("balance"), 5);

  // The repeated uuid is answered from the first request, while a new uuid with the same receipt
  // reaches the order check and gets 2. Neither may add coins, which the balance check below
  // confirms for both.
  EXPECT_EQ(Pay(s, receipt, uuid).code, 1) << "the same request repeated gets its first answer";
  EXPECT_EQ(Pay(s, receipt, NewUuid()).code, 2) << "a payload sent again is already credited";
  Session other = Start("other-device");
  EXPECT_EQ(Pay(other, receipt, NewUuid()).code, 0) << "a receipt is its player's alone";
  EXPECT_EQ(UserInfo(s).UserInt("coin"), coins + 1500);

  std::string tampered = receipt;
  // Changes only the product, from 1.99 to 4.99, and leaves the old signature in place.
  tampered.replace(tampered.find("1.99"), 4, "4.99");
  // The tampered row keeps the order number already credited, so its expected 0, not 2, shows that
  // a bad signature is refused before the order counts as a repeat. The unknown product is signed
  // with the right secret, so only its name can be the reason for refusal.
  const std::vector<std::pair<const char*, std::string>> forged = {
      {"another product under the same signature", tampered},
      {"signed with another secret",
       Receipt(s, "GPA.3302", "com.quillbox.tilebloom_1.99", "guess")},
      {"an unknown product", Receipt(s, "GPA.3303", "com.example.other")},
      {"not JSON", "GPA.3304"},
      {"no signature",
       R"({"orderId":"GPA.3305","productId":"com.quillbox.tilebloom_1.99","purchaseTime":1})"},
  };
  for (const auto& [what, payload] : forged) {
    EXPECT_EQ(Pay(s, payload, NewUuid()).code, 0) << what;
  }
  EXPECT_EQ(UserInfo(s).UserInt("coin"), coins + 1500);
}

TEST_F(ShopTest, AReceiptCreditsOnlyThePlayerItWasBoughtForAtARealMoment) {
  Session buyer = Start("buyer-device");
  Session thief = Start("thief-device");
  const std::string product = "com.quillbox.tilebloom_1.99";
  // Taken from the server's clock, which the fixture moves to noon; the machine's own time could
  // be hours away and would shift the limits tested below.
  const int64_t now_ms = server().clock().Now() * 1000;
  struct Case {
    const char* what;
    std::string payload;
    int code;
  };
  // Each row has its own order number, so no refusal comes from an earlier row. The limit ahead is
  // a day of 86400 seconds: 86401 is a second past it and refused, 86000 is 400 seconds inside and
  // accepted. The row without a player is signed with the real secret over the three fields it
  // has, so its signature does not look like a guess.
  const Case cases[] = {
      {"the buyer's receipt, redeemed by another player first",
       SignedReceipt("GPA.4401", product, Uid(buyer)), 0},
      {"a negative purchase time", SignedReceipt("GPA.4402", product, Uid(thief), -1), 0},
      {"a purchase time of zero", SignedReceipt("GPA.4403", product, Uid(thief), 0), 0},
      {"a purchase more than a day ahead",
       SignedReceipt("GPA.4404", product, Uid(thief), now_ms + 86401 * 1000), 0},
      {"no player named",
       R"({"orderId":"GPA.4405","productId":")" + product + R"(","purchaseTime":1766455000000,)" +
           R"("signature":")" +
           HmacSha256Hex(config_.store_secret, "GPA.4405|" + product + "|1766455000000") + "\"}",
       0},
      {"a purchase within the day ahead, for this player",
       SignedReceipt("GPA.4406", product, Uid(thief), now_ms + 86000 * 1000), 1},
  };
  const int64_t coins = UserInfo(thief).UserInt("coin");
  int64_t credited = 0;
  for (const Case& c : cases) {
    Answer a = Pay(thief, c.payload, NewUuid());
    EXPECT_EQ(a.code, c.code) << c.what << ": " << a.body;
    if (c.code == 1) credited += 1500;
  }
  EXPECT_EQ(UserInfo(thief).UserInt("coin"), coins + credited);
  // The refused attempt by the other player must not use up the order, or the buyer could no
  // longer redeem it.
  EXPECT_EQ(Pay(buyer, cases[0].payload, NewUuid()).code, 1) << "still the buyer's to redeem";
}

// Follows one player through each reason for refusal. From 1 life and 40 coins, a purchase for 30
// leaves 2 lives and 10 coins, too few for another. Three videos then bring the lives from 2 to
// the capacity of 5.
TEST_F(ShopTest, ALifeIsSoldForCoinsOrAVideoOnlyBelowCapacity) {
  Session s = Start();
  EXPECT_EQ(AddLife(s, 2).code, 0) << "lives are full";
  SetPlayer(s, R"({"heartNum":1,"coin":40})");
  ASSERT_EQ(AddLife(s, 2).code, 1);
  EXPECT_EQ(AddLife(s, 2).code, 0) << "10 coins left";
  Answer info = UserInfo(s);
  EXPECT_EQ(info.UserInt("heartNum"), 2);
  EXPECT_EQ(info.UserInt("coin"), 10);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(AddLife(s, 1).code, 1) << i;
  EXPECT_EQ(AddLife(s, 1).code, 0) << "lives are full again";
  // Lowers the lives again so that the daily video limit is the only reason left for the next
  // refusal; at full lives it would be refused anyway.
  SetPlayer(s, R"({"heartNum":1})");
  EXPECT_EQ(AddLife(s, 1).code, 0) << "three videos a day";
  Answer view = Send(s, "/gameReward/RecoverTlView", "{\"uid\":" + Uid(s) + "}");
  EXPECT_EQ(view.Int("recoverTlNum"), 3);
  EXPECT_EQ(view.Int("recoverTlCount"), 3);
  EXPECT_EQ(view.Int("recoverTlCoin"), 30);
}

// Five videos of type 2 at 60 coins take the starting 500 to 800, and one of type 4 adds 2 gold
// bars. The view lists type 2 first and type 4 second.
TEST_F(ShopTest, ShopVideosRunOutForTheDayAndComeBackTheNext) {
  Session s = Start();
  for (int i = 0; i < 5; ++i) ASSERT_EQ(ShopReward(s, 2, NewUuid()).code, 1) << i;
  EXPECT_EQ(ShopReward(s, 2, NewUuid()).code, 0);
  EXPECT_EQ(ShopReward(s, 4, NewUuid()).code, 1) << "each offer has its own allowance";
  Answer view = Send(s, "/gameReward/gameVideoView", "{\"uid\":" + Uid(s) + "}");
  EXPECT_EQ(view.data()["shopVideoInfo"][0]["videoCount"].GetInt(), 5);
  EXPECT_EQ(view.data()["shopVideoInfo"][1]["videoCount"].GetInt(), 1);
  Answer info = UserInfo(s);
  EXPECT_EQ(info.UserInt("coin"), 500 + 5 * 60);
  EXPECT_EQ(info.UserInt("balance"), 2);

  // The server's day starts out at noon, so a full day's advance lands at noon of the next one.
  // The counts must then read zero without any request that resets them.
  ASSERT_EQ(Admin("/admin/clock", R"({"advanceSeconds":86400})"), 200);
  view = Send(s, "/gameReward/gameVideoView", "{\"uid\":" + Uid(s) + "}");
  EXPECT_EQ(view.data()["shopVideoInfo"][0]["videoCount"].GetInt(), 0);
  EXPECT_EQ(ShopReward(s, 2, NewUuid()).code, 1);
}

TEST_F(ShopTest, TheSpecialOfferIsPaidInGoldBars) {
  Session s = Start();
  EXPECT_EQ(ShopReward(s, 5, NewUuid()).code, 0) << "no gold bars yet";
  // Coins start at 0 so the 300 read back come from the offer alone; the bars fall from 12 to 2, a
  // price of 10.
  SetPlayer(s, R"({"balance":12,"coin":0})");
  ASSERT_EQ(ShopReward(s, 5, NewUuid()).code, 1);
  Answer info = UserInfo(s);
  EXPECT_EQ(info.UserInt("balance"), 2);
  EXPECT_EQ(info.UserInt("coin"), 300);
  EXPECT_EQ(ShopReward(s, 99, NewUuid()).code, 0);
}

}  // namespace
}  // namespace tb::server::testing
