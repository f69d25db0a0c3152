// The shop over real HTTP against the development server: opened from the map, a coin pack
// bought through the purchase sheet, and the server's coins arriving in the player's record.
#include <gtest/gtest.h>

#include <string>

#include "data/user_data.h"
#include "engine/config.h"
#include "engine/node.h"
#include "engine/ui/button.h"
#include "kit/ui/layout.h"
#include "net/communication_center.h"
#include "sdk/store_stand_in.h"
#include "server/server_config.h"
#include "shop/shop_panel.h"
#include "shop/store.h"
#include "tests/net/hub_fixture.h"
#include "tests/server/server_fixture.h"

namespace tb::testing {
namespace {

constexpr char kKey[] = "TbDev2026Key0001";
constexpr char kSecret[] = "tilebloom-dev-store-secret";
constexpr char kSmall[] = "com.quillbox.tilebloom_0.99";
constexpr char kRows[] = "MapCanvas/ShopPanel/Panel/List/Viewport/Content";

// Server and client run in real time here, so the test waits with UntilOnWallClock for each answer
// instead of replying by hand.
class ShopAgainstServer : public OverHttpTest {
 protected:
  // The server is started in the initialiser list, because its port is needed for both Install and
  // the base address in the config.
  ShopAgainstServer()
      : running_(server::ServerConfig::Load(server::ServerConfig::DefaultPath()), nullptr) {
    Install(running_.port(), kKey);
    const Config config({{"server_base_url", "http://127.0.0.1:" + std::to_string(running_.port())},
                         {"aes_key", kKey},
                         {"store_secret", kSecret},
                         {"store_prices", std::string(kSmall) + "=US$0.99"}});
    InstallStore(world_, config, StoreStandIn::Factory(config), *hub_);
    ShopPanel::BuildOnMap(ui::CanvasRoot("MapCanvas"), *hub_, {});
    Frame();
  }
  // Runs before running_ and the base class's members are destroyed, so the world lets go of its
  // HTTP client while the server still exists.
  ~ShopAgainstServer() override { world_.set_http(nullptr); }

  // Presses the button directly instead of tapping a screen position, so the node is first checked
  // to be there and active. This does not show whether something lies over it.
  void Click(const std::string& path) {
    Node* node = world_.Find(path);
    ASSERT_NE(node, nullptr) << path;
    ASSERT_TRUE(node->active_in_hierarchy()) << path;
    node->Require<Button>().Click();
    Frame();
  }

  server::testing::RunningServer running_;
};

TEST_F(ShopAgainstServer, ACoinPackBoughtFromTheMapsShopCreditsItsCoins) {
  ASSERT_TRUE(UntilOnWallClock([] { return UserData::AndroidDeviceInfo().has_value(); }));
  hub_->SendAppStartEventToServer();
  ASSERT_TRUE(UntilOnWallClock(
      [this] { return hub_->SendAppStartEventToServerState == CommunicateState::Passed; }));
  // The catalogue is read before the store is started and the shop opened, since the rows and the
  // lookup of the pack below depend on it.
  hub_->SendGoogelPurchasing();
  ASSERT_TRUE(
      UntilOnWallClock([this] { return hub_->GoogelPurchasingState == CommunicateState::Passed; }));
  Store& store = *Store::Instance();
  store.InitStore();
  ASSERT_TRUE(UntilOnWallClock([&] { return store.InitFinish; }));
  // Kept as a number before buying. The final check is on the difference, so it holds for whatever
  // balance the player starts with.
  const int coins_before = UserData::userinfo()->coin;

  Click("MapCanvas/ShopButton");
  ASSERT_TRUE(UntilOnWallClock([this] {
    const Node* shop = world_.Find("MapCanvas/ShopPanel");
    return shop && shop->active_in_hierarchy();
  }));
  // The pack's row, by its catalogue index.
  const auto& goods = *UserData::GoogleGoods();
  // The server decides the order of its goods, so the row is found by product id: index 2 would
  // give "GoogleGoods2". It stays empty if the pack is not sold.
  std::string row;
  for (size_t i = 0; i < goods.size(); ++i)
    if (goods[i].goodsId == kSmall) row = std::string(kRows) + "/GoogleGoods" + std::to_string(i);
  ASSERT_FALSE(row.empty()) << "the server sells " << kSmall;
  EXPECT_EQ(ui::LabelText(world_.Get(row + "/Button/Text")), "US$0.99");

  Click(row + "/Button");
  Click("StorePurchaseSheet/Panel/Buy");
  // Settled comes first, then the player's record, because the new coins are read from the record
  // and not from the purchase.
  ASSERT_TRUE(UntilOnWallClock([&] { return store.Settled(); }));
  ASSERT_TRUE(
      UntilOnWallClock([this] { return hub_->GetUserInfoState == CommunicateState::Passed; }));
  EXPECT_EQ(UserData::userinfo()->coin, coins_before + 500);
}

}  // namespace
}  // namespace tb::testing
