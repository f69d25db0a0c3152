// The start-up road and the purchase controller: a start sends again what an earlier run kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shop/store.h"
#include "tests/startup/start_up_fixture.h"

namespace tb::testing {
namespace {

using StoreStartUpTest = StartUpTest;

TEST_F(StoreStartUpTest, TheRoadStartsTheServiceAndResendsEveryKeptPurchase) {
  // One kept by this version, one left by an earlier version's single slot.
  settings().SetString(Store::kKeptKey, R"([{"payload":"kept-one","refused":0}])");
  settings().SetString(Store::kLegacyKey, "kept-legacy");
  Tap(kPlay);
  for (size_t i = 0; i < std::size(kRoad); ++i) {
    ASSERT_NE(http().Pending(kRoad[i]), nullptr) << kRoad[i];
    if (i == 4) {
      EXPECT_EQ(SentTo("/appGameGoods/pay"), 0u) << "nothing before the catalogue";
    }
    Accept(kRoad[i]);
  }
  ASSERT_NE(Store::Instance(), nullptr);
  std::vector<std::string> resent;
  for (int round = 0; round < 2; ++round) {
    const FakeHttpClient::Request* pay = http().Pending("/appGameGoods/pay");
    ASSERT_NE(pay, nullptr) << "round " << round;
    resent.push_back(BodyOf(*pay)["orderDetail"].GetString());
    Reply("/appGameGoods/pay", 1, "ok");
  }
  std::sort(resent.begin(), resent.end());
  EXPECT_EQ(resent, (std::vector<std::string>{"kept-legacy", "kept-one"}));
  EXPECT_TRUE(Store::Instance()->kept().empty());
  EXPECT_FALSE(settings().HasKey(Store::kLegacyKey));
}

}  // namespace
}  // namespace tb::testing
