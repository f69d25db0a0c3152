/*
 * Turns JSON text into record structs and back, and pins down which input the reader refuses. Read
 * parses a literal and passes it to json::ReadRecord under the root name "data", which is why
 * expected error paths start with "data.". A refusal arrives as JsonFieldError, and its message
 * must hold the path of the faulty member, with the index when it sits in a list. The last test
 * gives parsed documents to json::CutLists, which reports shortened lists by the same kind of
 * path.
 */
#include "data/records.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tb {
namespace {

rapidjson::Document Parse(const std::string& text) {
  rapidjson::Document doc;
  doc.Parse(text.c_str());
  // EXPECT does not leave the function, so after a syntax error the test is marked failed but
  // still goes on with the returned document.
  EXPECT_FALSE(doc.HasParseError()) << text;
  return doc;
}

template <class R>
R Read(const std::string& text) {
  // The parsed document is a temporary that dies with this statement, so a record must not keep
  // pointers into it.
  return json::ReadRecord<R>(Parse(text), "data");
}

TEST(Records, ReadsMembersByNameIgnoringUnknownAndMissing) {
  const auto user = Read<userInfo>(
      R"({"uid": 42, "heartNum": 3, "tpname": "Ann", "unknown": [1, {"x": 2}], "token": null})");
  EXPECT_EQ(user.uid, 42);
  EXPECT_EQ(user.heartNum, 3);
  EXPECT_EQ(user.tpname, "Ann");
  // token is present but null and coin is absent; both end up as the plain empty value of their
  // type.
  EXPECT_EQ(user.token, "");
  EXPECT_EQ(user.coin, 0);
}

TEST(Records, MatchesNamesWithoutRegardToCaseButPrefersExactNames) {
  EXPECT_EQ(Read<shopGoodsInfo>(R"({"GOODSID": 5})").goodsId, 5);
  // The exact member wins wherever it stands.
  EXPECT_EQ(Read<shopGoodsInfo>(R"({"goodsId": 1, "GOODSID": 5})").goodsId, 1);
  // With the differently cased name first, a reader that took the first match regardless of case
  // would give 5.
  EXPECT_EQ(Read<shopGoodsInfo>(R"({"GOODSID": 5, "goodsId": 1})").goodsId, 1);
  // The odd spelling of the server is the name.
  EXPECT_EQ(Read<PropInformation>(R"({"gooodsNum": 4, "goodsNum": 9})").gooodsNum, 4);
}

TEST(Records, NestedListsKeepNoneApartFromEmpty) {
  EXPECT_FALSE(Read<WaysToConvert>(R"({"id": 1})").cardItems.has_value());
  EXPECT_FALSE(Read<WaysToConvert>(R"({"cardItems": null})").cardItems.has_value());
  const auto empty = Read<WaysToConvert>(R"({"cardItems": []})");
  // ASSERT rather than EXPECT, because the next line dereferences the optional.
  ASSERT_TRUE(empty.cardItems.has_value());
  EXPECT_TRUE(empty.cardItems->empty());
  const auto two = Read<WaysToConvert>(
      R"({"cardItems": [{"id": "a", "point": 10}, {"ID": "b", "price": "$1"}]})");
  ASSERT_EQ(two.cardItems->size(), 2u);
  EXPECT_EQ((*two.cardItems)[0].point, 10);
  EXPECT_EQ((*two.cardItems)[1].id, "b");
  EXPECT_EQ((*two.cardItems)[1].price, "$1");
}

TEST(Records, WrongJsonTypesNameTheMember) {
  struct Case {
    std::string body;
    std::string member;
  };
  // The two large numbers lie outside the signed 32-bit range: 4294967296 is 2^32 and would be cut
  // down to 0, and 2147483648 is one above the maximum and would wrap to -2147483648. Both must be
  // refused instead of stored changed.
  const std::vector<Case> cases = {
      {R"({"uid": "7"})", "data.uid"},        {R"({"uid": 4294967296})", "data.uid"},
      {R"({"uid": 2147483648})", "data.uid"}, {R"({"uid": 1.5})", "data.uid"},
      {R"({"tpname": 3})", "data.tpname"},    {R"({"uid": {}})", "data.uid"},
  };
  for (const Case& c : cases) {
    try {
      Read<userInfo>(c.body);
      ADD_FAILURE() << "accepted " << c.body;
    } catch (const JsonFieldError& e) {
      // The quotes around the path make the match complete, so a longer path that merely begins
      // with it does not pass.
      EXPECT_NE(std::string(e.what()).find("\"" + c.member + "\""), std::string::npos) << e.what();
    }
  }
  try {
    // The first item is valid, so the index 1 in the message shows that items are counted from
    // zero and that the faulty one is named.
    Read<WaysToConvert>(R"({"cardItems": [{"point": 1}, {"point": "x"}]})");
    ADD_FAILURE();
  } catch (const JsonFieldError& e) {
    EXPECT_NE(std::string(e.what()).find("data.cardItems[1].point"), std::string::npos) << e.what();
  }
  EXPECT_THROW(Read<WaysToConvert>(R"({"cardItems": {}})"), JsonFieldError);
  EXPECT_THROW(Read<Invitation>(R"({"disabled": 1})"), JsonFieldError);
  EXPECT_THROW(Read<userInfo>("[]"), JsonFieldError);
  // 32-bit limits themselves are fine, as is an integral number written with a fraction.
  EXPECT_EQ(Read<userInfo>(R"({"uid": -2147483648})").uid, -2147483648);
  EXPECT_EQ(Read<userInfo>(R"({"uid": 3.0})").uid, 3);
}

TEST(Records, WriteThenReadGivesTheSameRecord) {
  WaysToConvert way;
  way.id = 3;
  way.title = "PayPal \"quoted\" 中文";
  // The values are matched to fields by position, so reordering the fields of cardItems changes
  // what this builds; the oldUserNum check below looks at the last value, 3.
  way.cardItems = std::vector<cardItems>{{"x", 100, "$5", "", 1, "2024", 2, 3}};
  const std::string text = json::ToJson(way);
  const auto back = Read<WaysToConvert>(text);
  // Comparing the two texts covers all members that ToJson writes, without needing an equality
  // operator on the record.
  EXPECT_EQ(json::ToJson(back), text);
  EXPECT_EQ(back.title, way.title);
  ASSERT_TRUE(back.cardItems);
  EXPECT_EQ((*back.cardItems)[0].oldUserNum, 3);
  // An absent list is left out rather than written as an empty one.
  EXPECT_EQ(json::ToJson(WaysToConvert{}).find("cardItems"), std::string::npos);
}

// Every count, day and price a screen shows: a negative one is refused like a wrong type (the
// error names the member), while 0, its least value, is read.
TEST(Records, NegativeCountsDaysAndPricesAreRefused) {
  struct Case {
    const char* member;
    std::function<void(const std::string&)> read;
  };
  // The argument serves only for its type: the inner lambda names it in decltype and captures
  // nothing. Wrapping the result in std::function lets readers of different record types share one
  // table.
  const auto of = [](auto record) {
    return [](const std::string& text) { Read<decltype(record)>(text); };
  };
  const std::vector<std::pair<std::function<void(const std::string&)>, std::vector<const char*>>>
      records = {
          {of(userInfo{}),
           {"heartNum", "heartContainer", "balance", "coin", "tlCountDown", "extraMoves",
            "multicolorCandy", "extraTime", "bomb", "freeMove", "explodeArea", "stripes",
            "marmalade", "gameNode", "recoverTime"}},
          {of(PropInformation{}), {"goodsPrice", "gooodsNum"}},
          {of(truntable{}), {"rewardNum"}},
          {of(RotaryReward{}), {"rewardNum"}},
          {of(UserGameLevelReward{}), {"gameLevle", "rewardNum"}},
          {of(DailyTask{}), {"rewardNum", "finished", "received"}},
          {of(DailySignIn{}), {"signDay", "signReward"}},
          {of(Invitation{}), {"inviteReward", "inviteNumber"}},
          {of(UserWallet{}), {"rewardNum"}},
          {of(Wallet{}), {"rewardCount", "rewardCountToday", "userBullion"}},
          {of(cardItems{}), {"point"}},
          {of(Commodity{}), {"videoNum", "videoCount", "reward"}},
          {of(shopGoodsInfo{}), {"goodsPrice", "reward"}},
          {of(NewLifeShop{}), {"recoverTlCoin", "recoverTlNum", "recoverTlCount"}},
      };
  for (const auto& [read, members] : records) {
    for (const char* member : members) {
      const std::string name = member;
      // -1 is the nearest value below the limit. -2147483648 still fits 32 bits and is a valid uid
      // above, so its refusal here must come from the sign and not from the integer range.
      for (const char* below : {"-1", "-2147483648"}) {
        try {
          read("{\"" + name + "\": " + below + "}");
          ADD_FAILURE() << name << " = " << below << " was read";
        } catch (const JsonFieldError& e) {
          EXPECT_NE(std::string(e.what()).find("data." + name), std::string::npos) << e.what();
        }
      }
      EXPECT_NO_THROW(read("{\"" + name + "\": 0}")) << name;
    }
  }
  // Inside a list, the item is named.
  try {
    Read<WaysToConvert>(R"({"cardItems": [{"point": 1}, {"point": -5}]})");
    ADD_FAILURE() << "a negative point inside a list was read";
  } catch (const JsonFieldError& e) {
    EXPECT_NE(std::string(e.what()).find("data.cardItems[1].point"), std::string::npos) << e.what();
  }
}

// A list keeps its first json::kMaxListItems items, and CutLists names every list that was cut,
// nested ones included.
TEST(Records, ListsKeepTheirFirstItemsUpToTheCap) {
  // Joins n copies with commas, none before the first: n = 2 with "{}" gives [{},{}].
  const auto list = [](size_t n, const std::string& item) {
    std::string text = "[";
    for (size_t i = 0; i < n; ++i) text += (i ? "," : "") + item;
    return text + "]";
  };
  // A list of exactly the cap stays whole and is not reported; one item more is enough to be cut
  // and named.
  for (const size_t n : {json::kMaxListItems, json::kMaxListItems + 1, size_t{100000}}) {
    const std::string text = R"({"cardItems": )" + list(n, R"({"point": 1})") + "}";
    const auto doc = Parse(text);
    EXPECT_EQ(Read<WaysToConvert>(text).cardItems->size(), std::min(n, json::kMaxListItems));
    std::vector<std::string> cut;
    json::CutLists(doc, json::Path{nullptr, "data"}, cut);
    EXPECT_EQ(cut, n > json::kMaxListItems ? std::vector<std::string>{"data.cardItems"}
                                           : std::vector<std::string>{});
  }
  // The outer list has two items and must not be reported itself; only the list inside each item
  // is one over the cap.
  const std::string nested =
      R"({"allCards": )" +
      list(2, R"({"cardItems": )" + list(json::kMaxListItems + 1, "{}") + "}") + "}";
  std::vector<std::string> cut;
  json::CutLists(Parse(nested), json::Path{nullptr, "data"}, cut);
  EXPECT_EQ(cut,
            (std::vector<std::string>{"data.allCards[0].cardItems", "data.allCards[1].cardItems"}));
}

}  // namespace
}  // namespace tb
