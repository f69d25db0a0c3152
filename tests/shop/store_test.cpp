// The purchase controller against the store stand-in and the recording HTTP fake: what reaches
// the server, what stays kept in the settings, what the player is shown.
#include "shop/store.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <vector>

#include "data/user_data.h"
#include "engine/config.h"
#include "engine/settings.h"
#include "sdk/store_stand_in.h"
#include "tests/net/hub_fixture.h"

namespace tb::testing {
namespace {

// These paths are the keys the HTTP helpers use: SentTo counts requests to one, Pending, Reply and
// FailPending act on the request waiting at one.
constexpr char kPay[] = "/appGameGoods/pay";
constexpr char kUserInfo[] = "/userCenter/userInfo";
// Node paths of the purchase sheet's buttons. The tests use them both to tap and to see whether
// the sheet is asking.
constexpr char kBuy[] = "StorePurchaseSheet/Panel/Buy";
constexpr char kCancel[] = "StorePurchaseSheet/Panel/Cancel";
constexpr char kSmall[] = "com.quillbox.tilebloom_0.99";
constexpr char kLarge[] = "com.quillbox.tilebloom_4.99";
// Compared whole with the notice, so a change of wording in the game has to be made here too. A
// failed, cancelled or refused purchase shows this same text.
constexpr char kFailText[] =
    "If the purchase fails, check whether the permission to open the popup window is opened";

// The price given here is the text shown until the store supplies its own. Type 2 marks an entry
// the store sells; type 1, used for the video entry, is left out of registration.
GoogleGoods Goods(const std::string& id, int price_type, const std::string& price) {
  GoogleGoods g;
  g.goodsId = id;
  g.goodsName = id;
  g.goodsPrice = price;
  g.priceType = price_type;
  return g;
}

// Builds a store with prices for three products over a goods list of five entries. Nothing is
// initialised until Start, so a test can first put kept purchases into the settings or swap the
// settings themselves.
class StoreTest : public HubTest {
 protected:
  explicit StoreTest(std::map<std::string, std::string> extra = {}) {
    std::map<std::string, std::string> values = {
        {"server_base_url", kBase},
        {"aes_key", kTestKey},
        {"store_secret", "test-secret"},
        {"store_prices", std::string(kSmall) + "=US$0.99;" + Store::kSpecialPack + "=US$1.99;" +
                             kLarge + "=US$4.99"}};
    // Applied after the defaults and by assignment, so an extra value replaces a default with the
    // same key. The derived fixtures use this to set the store's answer or its delay.
    for (auto& [k, v] : extra) values[k] = v;
    const Config config(values);
    InstallStore(world_, config, StoreStandIn::Factory(config), hub());
    // The order matters: the special pack sits at index 2, the number its listener is expected to
    // be told. The last entry is for the store too but has no price in "store_prices", which makes
    // it the unsold product.
    UserData::GoogleGoods() =
        std::vector<GoogleGoods>{Goods("video-coins", 1, "Free"), Goods(kSmall, 2, "$0.99"),
                                 Goods(Store::kSpecialPack, 2, "$1.99"), Goods(kLarge, 2, "$4.99"),
                                 Goods("com.quillbox.unsold", 2, "$9.99")};
  }

  // Looked up on each call, not held in the fixture, because some tests destroy the store's node
  // and carry on with a new store. A reference taken before that would dangle.
  Store& store() { return *Store::Instance(); }

  void Start() {
    store().InitStore();
    Frame();  // the store answers its initialisation in the next frame
  }
  // Buys through the sheet: Buy tapped.
  void Buy(const std::string& id) {
    // The frame lets the sheet come up before Buy is tapped. No reply to the pay request is given
    // here, so a successful purchase is still in flight when this returns.
    store().BuyProductID(id);
    Frame();
    Tap(kBuy);
  }
  // The "orderDetail" and "uuid" of the pay request pending now.
  std::pair<std::string, std::string> PendingPay() {
    // Gives two empty strings when no pay request is waiting, so a test can assert on the payload
    // without a null check. Read it before replying, since an answered request is no longer
    // pending.
    const FakeHttpClient::Request* pending = http().Pending(kPay);
    if (!pending) return {};
    rapidjson::Document body = BodyOf(*pending);
    return {body["orderDetail"].GetString(), body["uuid"].GetString()};
  }
  // Copies the payloads in the order the purchases are kept, which is also the order they are sent
  // in, so a result stays valid after the store drops an entry.
  std::vector<std::string> KeptPayloads() {
    std::vector<std::string> out;
    for (const auto& k : store().kept()) out.push_back(k.payload);
    return out;
  }
};

TEST_F(StoreTest, RegistersOnlyStoreProductsAndShowsTheStoresPrices) {
  Start();
  ASSERT_TRUE(store().InitFinish);
  std::vector<std::string> registered;
  // Registration follows the order of the goods list with the video entry skipped: four of the
  // five entries, the unsold one included.
  for (const Product& p : store().store_controller->AllProducts()) registered.push_back(p.id);
  EXPECT_EQ(registered,
            (std::vector<std::string>{kSmall, Store::kSpecialPack, kLarge, "com.quillbox.unsold"}));
  std::vector<std::string> prices;
  for (const GoogleGoods& g : *UserData::GoogleGoods()) prices.push_back(g.goodsPrice);
  // The video entry is not the store's; a product the store does not sell keeps its text.
  EXPECT_EQ(prices, (std::vector<std::string>{"Free", "US$0.99", "US$1.99", "US$4.99", "$9.99"}));
}

// Two separate reasons to refuse: first the service has not been initialised, then it has but the
// product has no price in the store. Neither may open the sheet or send a pay request.
TEST_F(StoreTest, BuyingBeforeTheServiceIsReadyOrAnUnsoldProductAsksNothing) {
  store().BuyProductID(kSmall);  // not initialised
  Frame();
  EXPECT_FALSE(Visible(kBuy));
  Start();
  store().BuyProductID("com.quillbox.unsold");
  Frame();
  EXPECT_FALSE(Visible(kBuy));
  EXPECT_EQ(SentTo(kPay), 0u);
}

// Each answer of the store to Buy, and what follows it.
struct ResultCase {
  // Used as the "store_result" setting and as the stem of the test's name, so it may hold only
  // letters, digits and underscores.
  const char* result;
  bool tap_cancel;
  // True only when a purchase is both kept and sent. The test expects the two to go together.
  bool pays;
};
// googletest finds this overload by the argument's type and prints the case with it when a test
// fails; without it the struct would appear as raw bytes.
void PrintTo(const ResultCase& c, std::ostream* os) {
  *os << c.result << (c.tap_cancel ? " (Cancel tapped)" : "");
}

class StoreResultTest : public StoreTest, public ::testing::WithParamInterface<ResultCase> {
 protected:
  // GetParam can be called here because googletest sets the parameter before it constructs the
  // fixture.
  StoreResultTest() : StoreTest({{"store_result", GetParam().result}}) {}
};

TEST_P(StoreResultTest, OnlyASuccessIsKeptAndSentAndEveryOtherAnswerSaysThePurchaseFailed) {
  const ResultCase& c = GetParam();
  Start();
  store().BuyProductID(kLarge);
  Frame();
  ASSERT_TRUE(Visible(kBuy));
  EXPECT_EQ(TextAt("StorePurchaseSheet/Panel/Price"), "US$4.99");
  // Cancel wins over the configured result: with "success" set and Cancel tapped, nothing is kept
  // or sent and the failure text appears.
  Tap(c.tap_cancel ? kCancel : kBuy);
  EXPECT_FALSE(Visible(kBuy));
  EXPECT_EQ(SentTo(kPay), c.pays ? 1u : 0u);
  EXPECT_EQ(store().kept().size(), c.pays ? 1u : 0u);
  if (!c.pays) {
    EXPECT_EQ(NoticeText(), kFailText);
  }
  // The store holds nothing: a success is answered Complete once it is kept.
  EXPECT_FALSE(settings().HasKey(StoreStandIn::kUnfinishedKey));
}

INSTANTIATE_TEST_SUITE_P(
    Results, StoreResultTest,
    ::testing::Values(ResultCase{.result = "success", .tap_cancel = false, .pays = true},
                      ResultCase{.result = "success", .tap_cancel = true, .pays = false},
                      ResultCase{.result = "cancel", .tap_cancel = false, .pays = false},
                      ResultCase{.result = "failure", .tap_cancel = false, .pays = false},
                      ResultCase{.result = "already_owned", .tap_cancel = false, .pays = false}),
    [](const auto& info) {
      // Two cases share the result "success", and googletest needs unique names in a suite. The
      // suffix gives "success" and "success_cancelled".
      return std::string(info.param.result) + (info.param.tap_cancel ? "_cancelled" : "");
    });

class DelayedStoreTest : public StoreTest {
 protected:
  DelayedStoreTest() : StoreTest({{"store_delay", "2"}}) {}
};

// While the answer is awaited the panel stays up without its Buy button. The second request must
// be refused without disturbing the first, which still ends in exactly one pay request.
TEST_F(DelayedStoreTest, TheAnswerComesAfterTheDelayAndASecondBuyMeanwhileIsRefused) {
  Start();
  Buy(kLarge);
  EXPECT_TRUE(Visible("StorePurchaseSheet/Panel"));
  EXPECT_FALSE(Visible(kBuy));
  store().BuyProductID(kSmall);  // the sheet is busy
  Frame();
  EXPECT_EQ(NoticeText(), kFailText);
  // The delay is 2 seconds: after 1.9 nothing may have been sent, and the further 0.2 brings the
  // wait to 2.1 and past it.
  Advance(1.9);
  EXPECT_EQ(SentTo(kPay), 0u);
  Advance(0.2);
  EXPECT_FALSE(Visible("StorePurchaseSheet/Panel"));
  EXPECT_EQ(SentTo(kPay), 1u);
}

// What each answer of the server to pay leaves behind.
struct PayCase {
  const char* name;
  int code;            // -1: a transport error
  // Drives four checks: the kept list is empty, its settings key is gone, the player's record is
  // fetched again, and, when false, none of these has happened.
  bool confirmed;      // the kept purchase is gone
  const char* notice;  // shown afterwards
};
void PrintTo(const PayCase& c, std::ostream* os) { *os << c.name; }

class StorePayTest : public StoreTest, public ::testing::WithParamInterface<PayCase> {};

// The purchase must be in the kept list before the server answers, so that a lost answer cannot
// lose it. Only codes 1 and 2 may remove it; a refusal or a transport error leaves it there.
TEST_P(StorePayTest, OnlyACreditOrAnEarlierCreditReleasesTheKeptPurchase) {
  const PayCase& c = GetParam();
  Start();
  Buy(kLarge);
  const auto [payload, uuid] = PendingPay();
  ASSERT_FALSE(payload.empty());
  EXPECT_EQ(KeptPayloads(), std::vector<std::string>{payload});
  if (c.code < 0) {
    FailPending(kPay);
  } else {
    // The same message goes with all codes, yet for 1 and 2 the notice must be the success text.
    // The server's own words are shown only on a refusal.
    Reply(kPay, c.code, "refused here");
  }
  EXPECT_EQ(store().kept().empty(), c.confirmed);
  // Once the last purchase is confirmed the key itself is removed, not left holding an empty list.
  EXPECT_EQ(settings().HasKey(Store::kKeptKey), !c.confirmed);
  EXPECT_EQ(NoticeText(), c.notice);
  EXPECT_EQ(SentTo(kUserInfo), c.confirmed ? 1u : 0u);
  if (c.code < 0) {
    // The retry panel sends the same request again.
    ASSERT_TRUE(RetryShown());
    // Both payload and uuid must match the first attempt: a retry repeats the request and does not
    // start a new one. Its success then releases the purchase as usual.
    Tap(kRetryButton);
    EXPECT_EQ(PendingPay(), std::make_pair(payload, uuid));
    Reply(kPay, 1);
    EXPECT_TRUE(store().kept().empty());
    EXPECT_EQ(NoticeText(), "Successful purchase!");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, StorePayTest,
    ::testing::Values(
        PayCase{.name = "credited", .code = 1, .confirmed = true, .notice = "Successful purchase!"},
        PayCase{.name = "credited_before",
                .code = 2,
                .confirmed = true,
                .notice = "Successful purchase!"},
        PayCase{.name = "refused", .code = 0, .confirmed = false, .notice = "refused here"},
        PayCase{.name = "transport_error",
                .code = -1,
                .confirmed = false,
                .notice = "Cannot reach the server. Check your connection and try again."}),
    [](const auto& info) { return std::string(info.param.name); });

// The second purchase is made while the first pay request is unanswered. It must join the kept
// list behind the first and wait, and the first reply must send it without any further action.
TEST_F(StoreTest, TwoPurchasesBeforeEitherIsConfirmedAreBothKeptAndSentInTurn) {
  Start();
  Buy(kLarge);
  const auto first = PendingPay();
  Buy(kSmall);
  const auto second_kept = KeptPayloads();
  ASSERT_EQ(second_kept.size(), 2u);
  EXPECT_EQ(second_kept[0], first.first);
  EXPECT_EQ(SentTo(kPay), 1u);  // one at a time: the retry panel serves the one in flight
  Reply(kPay, 1);
  const auto second = PendingPay();
  EXPECT_EQ(second.first, second_kept[1]);
  // The uuid belongs to one purchase's sending, so the next purchase gets another, unlike a retry
  // of the same request.
  EXPECT_NE(second.second, first.second);
  EXPECT_EQ(KeptPayloads(), std::vector<std::string>{second_kept[1]});
  Reply(kPay, 1);
  EXPECT_TRUE(store().kept().empty());
  EXPECT_FALSE(settings().HasKey(Store::kKeptKey));
  EXPECT_FALSE(settings().HasKey(StoreStandIn::kUnfinishedKey));
}

TEST_F(StoreTest, AtStartEveryKeptPurchaseAndAnEarlierVersionsPayloadAreSentUnderNewUuids) {
  // The kept list is a JSON array of objects with a payload and a count of refusals. The legacy
  // key holds one bare payload with no JSON around it.
  settings().SetString(Store::kKeptKey,
                       "[{\"payload\":\"" + std::string("kept-one") + "\",\"refused\":1}]");
  settings().SetString(Store::kLegacyKey, "legacy-one");
  Start();
  EXPECT_FALSE(settings().HasKey(Store::kLegacyKey));
  // The legacy payload is added behind the purchases already kept and its own key is removed, so
  // the next start does not take it in a second time.
  EXPECT_EQ(KeptPayloads(), (std::vector<std::string>{"kept-one", "legacy-one"}));
  const auto first = PendingPay();
  EXPECT_EQ(first.first, "kept-one");
  // Code 2 for the first and 1 for the second, so that the count of player refreshes below tells
  // them apart: only the purchase newly credited asks for one.
  Reply(kPay, 2);
  const auto second = PendingPay();
  EXPECT_EQ(second.first, "legacy-one");
  EXPECT_NE(second.second, first.second);
  Reply(kPay, 1);
  EXPECT_TRUE(store().kept().empty());
  // Resent purchases are confirmed quietly; the one newly credited refreshes the player.
  EXPECT_NE(NoticeText(), "Successful purchase!");
  EXPECT_EQ(SentTo(kUserInfo), 1u);
  EXPECT_TRUE(store().Settled());
}

TEST_F(StoreTest, ARefusedPurchaseIsSentAtEveryStartUntilTheServerAcceptsIt) {
  // Neither entry has a "refused" count, which must then read as zero: after the first start's
  // refusal the count is 1. The first payload is itself JSON text, hence the escaped quotes inside
  // the raw string.
  settings().SetString(Store::kKeptKey,
                       R"([{"payload":"{\"orderId\":\"GPA.7\"}"},{"payload":"good"}])");
  constexpr int kStarts = 6;  // well past any count of refusals a client might give up after
  for (int start = 1; start <= kStarts; ++start) {
    // Made anew in each round, so the lines counted below come from this start alone.
    LogCapture log;
    Start();
    ASSERT_EQ(PendingPay().first, R"({"orderId":"GPA.7"})") << "start " << start;
    Reply(kPay, 0, "The purchase receipt is not valid.");
    // A refusal must not block the queue: "good" is sent right after it and credited. From the
    // second start on, only the refused purchase is left.
    if (start == 1) {
      EXPECT_EQ(PendingPay().first, "good");
      Reply(kPay, 1);
    }
    // Not again in this run.
    EXPECT_EQ(http().Pending(kPay), nullptr);
    ASSERT_EQ(KeptPayloads(), std::vector<std::string>{R"({"orderId":"GPA.7"})"});
    // The count equals the number of starts so far, which works only if it is written to the
    // settings and read back by the next store.
    EXPECT_EQ(store().kept()[0].refused, start);
    // Once per start, the log names what waits.
    int said = 0;
    // Each comparison adds 0 or 1. A line counts only when it has both the phrase and the order
    // id.
    for (const auto& line : log.lines())
      said += line.text.find("wait for the server's confirmation") != std::string::npos &&
              line.text.find("GPA.7") != std::string::npos;
    EXPECT_EQ(said, 1) << log.Joined();
    EXPECT_FALSE(store().Settled());
    // Plays a restart: the store's node goes, the settings stay. What the next round sends can
    // therefore come only from what was saved.
    Store::Instance()->node().Destroy();
    Frame();
    Store::Instance()->server = &hub();  // the next start's game layer links the new store
  }
  Start();
  Reply(kPay, 2);
  EXPECT_TRUE(store().kept().empty());
  EXPECT_FALSE(settings().HasKey(Store::kKeptKey));
}

// Settings that cannot keep the purchase: the store is left holding it until the server has
// credited it, and the player is told.
TEST_F(StoreTest, APurchaseTheSettingsCannotKeepStaysWithTheStoreUntilTheServerCreditsIt) {
  // Swapped before Start, so the store and the purchase controller read and write these settings
  // from their first access on.
  world_.set_settings(MakeUnsavedSettings());
  Start();
  Buy(kLarge);
  EXPECT_EQ(NoticeText(),
            "Your purchase could not be saved on this device. The store keeps it until it is "
            "credited.");
  EXPECT_TRUE(settings().HasKey(StoreStandIn::kUnfinishedKey)) << "the store still holds it";
  // Failing to save must not stop the purchase from being sent; only the store's release of it
  // waits for the credit.
  ASSERT_NE(http().Pending(kPay), nullptr);
  Reply(kPay, 1);
  EXPECT_FALSE(settings().HasKey(StoreStandIn::kUnfinishedKey)) << "finished once credited";
  EXPECT_TRUE(store().Settled());
}

// The text is cut off in the middle of an object and cannot be parsed. It is moved to a second
// key, because the next purchase writes a new list under the first.
TEST_F(StoreTest, UnreadableKeptPurchasesAreKeptAsideNotOverwritten) {
  settings().SetString(Store::kKeptKey, "[{\"payload\":");
  Start();
  EXPECT_EQ(settings().GetString(std::string(Store::kKeptKey) + ".unreadable"), "[{\"payload\":");
  Buy(kLarge);
  EXPECT_EQ(store().kept().size(), 1u);
  EXPECT_EQ(settings().GetString(std::string(Store::kKeptKey) + ".unreadable"), "[{\"payload\":");
}

// The first purchase's pay request is never answered, so it is still kept after the restart. The
// one the store returns is added behind it, making two.
TEST_F(StoreTest, APurchaseTheStoreStillHoldsComesAgainAtStartAndIsKept) {
  Start();
  Buy(kSmall);
  // Answered Complete once kept: the store holds nothing.
  EXPECT_FALSE(settings().HasKey(StoreStandIn::kUnfinishedKey));

  // The game stopped before it answered this one.
  rapidjson::StringBuffer receipt;
  {
    // The receipt is a JSON text of its own. The outer list carries it as a string, and the writer
    // escapes its quotes there.
    rapidjson::Writer<rapidjson::StringBuffer> w(receipt);
    w.StartObject();
    w.Key("Store");
    w.String("DevelopmentStore");
    w.Key("TransactionID");
    w.String("DEV.y");
    w.Key("Payload");
    w.String("held-by-the-store");
    w.EndObject();
  }
  rapidjson::StringBuffer list;
  {
    rapidjson::Writer<rapidjson::StringBuffer> w(list);
    w.StartArray();
    w.StartObject();
    w.Key("product");
    w.String(kLarge);
    w.Key("receipt");
    w.String(receipt.GetString());
    w.Key("transaction");
    w.String("DEV.y");
    w.EndObject();
    w.EndArray();
  }
  // Placed before the restart, since the new store looks for unfinished purchases when it is
  // initialised.
  settings().SetString(StoreStandIn::kUnfinishedKey, list.GetString());
  Store::Instance()->node().Destroy();
  Frame();
  Store::Instance()->server = &hub();  // the next start's game layer links the new store
  Start();
  const auto kept = KeptPayloads();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[1], "held-by-the-store");
  EXPECT_FALSE(settings().HasKey(StoreStandIn::kUnfinishedKey));
}

// The large pack, at index 3, must tell nothing, so the only number heard is the special pack's 2.
// No pay request is answered here: the listener is told at the purchase, before the server
// confirms.
TEST_F(StoreTest, TheSpecialPackTellsItsCatalogueIndexOtherPacksDoNot) {
  Node* panel = world_.CreateNode("ShopPanelStandIn");
  std::vector<int> told;
  store().on_special_pack_bought().AddListener(panel, [&told](int k) { told.push_back(k); });
  Start();
  Buy(kLarge);
  Buy(Store::kSpecialPack);
  EXPECT_EQ(told, std::vector<int>{2});
}

TEST_F(StoreTest, AnUnreadableReceiptStaysWithTheStore) {
  Start();
  Product product;
  product.id = kLarge;
  product.receipt = "not json";
  // Called directly, without the sheet, to hand over a receipt of the test's choosing. Pending
  // means the store goes on holding the product, so a purchase that cannot be read is not lost.
  EXPECT_EQ(store().ProcessPurchase(product), PurchaseProcessingResult::kPending);
  EXPECT_TRUE(store().kept().empty());
  EXPECT_EQ(SentTo(kPay), 0u);
}

}  // namespace
}  // namespace tb::testing
