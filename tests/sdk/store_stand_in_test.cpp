// The store stand-in's receipts and its options.
#include "sdk/store_stand_in.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "engine/config.h"
#include "server/secrets.h"

namespace tb {
namespace {

TEST(StoreStandIn, ThePayloadIsTheServersFormSignedWithTheStoreSecretForItsPlayer) {
  const std::string payload = StoreStandIn::SignedPayload(
      "s3cret", "DEV.1", "com.quillbox.tilebloom_1.99", 1766455000000, "42");
  rapidjson::Document doc;
  doc.Parse(payload.c_str());
  // Stops the test here if parsing failed, because the member lookups below need an object.
  ASSERT_TRUE(doc.IsObject()) << payload;
  EXPECT_STREQ(doc["orderId"].GetString(), "DEV.1");
  EXPECT_STREQ(doc["productId"].GetString(), "com.quillbox.tilebloom_1.99");
  // The time is a JSON number too large for 32 bits, while the account id beside it is a string.
  EXPECT_EQ(doc["purchaseTime"].GetInt64(), 1766455000000);
  EXPECT_STREQ(doc["accountId"].GetString(), "42");
  // The signed text is order id, product id, time and account joined by "|", in that order; a
  // change of order or separator changes the signature.
  EXPECT_EQ(doc["signature"].GetString(),
            server::HmacSha256Hex("s3cret", "DEV.1|com.quillbox.tilebloom_1.99|1766455000000|42"));
  // Another secret signs differently: the server tells a forged receipt.
  EXPECT_NE(payload, StoreStandIn::SignedPayload("other", "DEV.1", "com.quillbox.tilebloom_1.99",
                                                 1766455000000, "42"));
}

TEST(StoreStandIn, OptionsComeFromTheConfigurationAndBadValuesNameTheirKey) {
  const StoreStandInOptions o =
      StoreStandInOptions::FromConfig(Config({{"aes_key", "TbTestKey0123456"},
                                              {"store_prices", "a=US$1;b=¥7"},
                                              {"store_result", "already_owned"},
                                              {"store_delay", "1.5"},
                                              {"store_init", "app_not_known"}}));
  // Entries split at ";" and each into id and price at "=", so "a=US$1;b=¥7" gives two pairs in
  // the order written, with the currency sign kept in the price.
  EXPECT_EQ(o.prices,
            (std::vector<std::pair<std::string, std::string>>{{"a", "US$1"}, {"b", "¥7"}}));
  EXPECT_EQ(o.result, StoreStandInOptions::Result::kAlreadyOwned);
  EXPECT_DOUBLE_EQ(o.delay_seconds, 1.5);
  EXPECT_EQ(o.init, StoreStandInOptions::Init::kAppNotKnown);

  struct Case {
    const char* key;
    const char* value;
  };
  // Each row sets one bad option. A delay is refused when it is not a number, is negative or is as
  // large as 1e9; a price entry when it lacks "=", its id or its price.
  for (const Case& c :
       {Case{"store_result", "maybe"}, Case{"store_init", "later"}, Case{"store_delay", "soon"},
        Case{"store_delay", "-1"}, Case{"store_delay", "1e9"}, Case{"store_prices", "a"},
        Case{"store_prices", "=1"}, Case{"store_prices", "a="}}) {
    try {
      StoreStandInOptions::FromConfig(Config({{"aes_key", "TbTestKey0123456"}, {c.key, c.value}}));
      ADD_FAILURE() << c.key << "=" << c.value << " was accepted";
    } catch (const ConfigError& e) {
      // The message must contain the key, so that whoever reads the error knows which setting to
      // correct.
      EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace tb
