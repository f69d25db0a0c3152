// The purchase controller and the store stand-in over real HTTP against the development server:
// the stand-in's receipts are credited, a forged one is refused, and what was credited once is
// answered "credited before".
#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "data/user_data.h"
#include "engine/config.h"
#include "engine/settings.h"
#include "engine/ui/button.h"
#include "net/communication_center.h"
#include "sdk/store_stand_in.h"
#include "server/server_config.h"
#include "shop/store.h"
#include "tests/net/hub_fixture.h"
#include "tests/server/server_fixture.h"

namespace tb::testing {
namespace {

constexpr char kKey[] = "TbDev2026Key0001";
constexpr char kSecret[] = "tilebloom-dev-store-secret";
constexpr char kSmall[] = "com.quillbox.tilebloom_0.99";
constexpr char kLarge[] = "com.quillbox.tilebloom_4.99";

// Runs the store against a live server whose observer records the result code of each pay request
// and can hold back one answer. That lets a test buy again while the first purchase is credited
// but unconfirmed.
class StoreAgainstServer : public OverHttpTest {
 protected:
  StoreAgainstServer()
      : running_(server::ServerConfig::Load(server::ServerConfig::DefaultPath()),
                 [this](server::GameServer& server) {
                   server.set_observer([this](const std::string& path, int code) {
                     std::unique_lock<std::mutex> lock(mutex_);
                     if (path != "/appGameGoods/pay") return;
                     // Recorded before the hold, so Codes() already includes a credit whose answer
                     // is still held back.
                     codes_.push_back(code);
                     // Holds the answer to the first credit until the test lets it go.
                     if (!hold_ || held_) return;
                     held_ = true;
                     changed_.notify_all();
                     // Waiting gives the mutex back, so Codes() and Release() can still take it.
                     // The predicate keeps a wake-up without a release from letting the answer go.
                     changed_.wait(lock, [this] { return !hold_; });
                   });
                 }) {
    Install(running_.port(), kKey);
    const Config config(
        {{"server_base_url", "http://127.0.0.1:" + std::to_string(running_.port())},
         {"aes_key", kKey},
         {"store_secret", kSecret},
         {"store_prices", std::string(kSmall) + "=US$0.99;" + kLarge + "=US$4.99"}});
    InstallStore(world_, config, StoreStandIn::Factory(config), *hub_);
  }
  ~StoreAgainstServer() override {
    // A test that stops at a failed ASSERT may leave the observer waiting. It is let go here,
    // before running_ is destroyed.
    Release();
    world_.set_http(nullptr);
  }
  // held_ stays true, so the observer holds one answer per fixture at most, even if hold_ is set
  // again.
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    hold_ = false;
    changed_.notify_all();
  }

  // A session and the catalogue, as the start-up road reads them.
  void StartSession() {
    ASSERT_TRUE(UntilOnWallClock([] { return UserData::AndroidDeviceInfo().has_value(); }));
    hub_->SendAppStartEventToServer();
    ASSERT_TRUE(UntilOnWallClock(
        [this] { return hub_->SendAppStartEventToServerState == CommunicateState::Passed; }));
    hub_->SendGoogelPurchasing();
    ASSERT_TRUE(UntilOnWallClock(
        [this] { return hub_->GoogelPurchasingState == CommunicateState::Passed; }));
  }
  Store& store() { return *Store::Instance(); }
  // Returns a copy made under the lock, because the observer may add a code while the test reads.
  std::vector<int> Codes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return codes_;
  }
  // Writes the list the store reads when it starts. The payload is itself JSON text, so the writer
  // quotes and escapes it: {"a":1} is kept as "{\"a\":1}". No refusal count is written.
  void KeepPayloads(const std::vector<std::string>& payloads) {
    std::string list = "[";
    for (const std::string& p : payloads) {
      rapidjson::StringBuffer buffer;
      rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
      w.String(p.c_str());
      // A size above 1 means that something follows the opening bracket, so the comma is left out
      // before the first entry; no payloads at all give "[]".
      list +=
          (list.size() > 1 ? "," : "") + std::string("{\"payload\":") + buffer.GetString() + "}";
    }
    world_.settings().SetString(Store::kKeptKey, list + "]");
  }
  void TapBuy() {
    Node* buy = world_.Find("StorePurchaseSheet/Panel/Buy");
    ASSERT_NE(buy, nullptr);
    ASSERT_TRUE(buy->active_in_hierarchy());
    buy->Require<Button>().Click();
    Frame();
  }

  // Guards hold_, held_ and codes_, which the test and the server's observer both use.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool hold_ = false;
  bool held_ = false;
  std::vector<int> codes_;
  server::testing::RunningServer running_;  // after what its observer uses
};

TEST_F(StoreAgainstServer, TwoPurchasesBeforeEitherIsConfirmedAreBothCredited) {
  StartSession();
  const int coins_before = UserData::userinfo()->coin;
  store().InitStore();
  ASSERT_TRUE(UntilOnWallClock([this] { return store().InitFinish; }));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set before the first purchase; set later, the answer could already have passed the observer.
    hold_ = true;
  }
  store().BuyProductID(kLarge);
  Frame();
  TapBuy();
  {
    // The first is credited on the server, its answer not yet back.
    std::unique_lock<std::mutex> lock(mutex_);
    ASSERT_TRUE(changed_.wait_for(lock, std::chrono::seconds(30), [this] { return held_; }));
  }
  store().BuyProductID(kSmall);
  Frame();
  TapBuy();
  // Both receipts are kept side by side while neither is confirmed, so the second purchase has not
  // overwritten the first.
  EXPECT_EQ(store().kept().size(), 2u);
  Release();
  ASSERT_TRUE(UntilOnWallClock([this] { return store().Settled(); }));
  // Two codes of 1 mean two separate credits; a receipt sent twice would have added a 2.
  EXPECT_EQ(Codes(), (std::vector<int>{1, 1}));
  ASSERT_TRUE(
      UntilOnWallClock([this] { return hub_->GetUserInfoState == CommunicateState::Passed; }));
  EXPECT_EQ(UserData::userinfo()->coin, coins_before + 3000 + 500);
}

TEST_F(StoreAgainstServer, AForgedReceiptIsRefusedAndKeptForLaterStartsACreditedOneIsConfirmed) {
  StartSession();
  const std::string player = std::to_string(UserData::userinfo()->uid);
  const std::string genuine =
      StoreStandIn::SignedPayload(kSecret, "DEV.genuine", kLarge, 1766455000000, player);
  const std::string forged =
      StoreStandIn::SignedPayload("not-the-secret", "DEV.forged", kLarge, 1766455000000, player);
  // The forged receipt stands first, so the codes 0 and 1 also show that a refusal does not stop
  // the ones after it.
  KeepPayloads({forged, genuine});
  store().InitStore();
  // The server notes its code before the client has handled the answer, so the wait covers the
  // store's own list and refusal count as well as the codes.
  ASSERT_TRUE(UntilOnWallClock([this] {
    return store().kept().size() == 1 && store().kept()[0].refused == 1 && Codes().size() == 2;
  }));
  EXPECT_EQ(Codes(), (std::vector<int>{0, 1}));
  ASSERT_EQ(store().kept().size(), 1u);
  EXPECT_EQ(store().kept()[0].payload, forged);
  EXPECT_EQ(store().kept()[0].refused, 1);

  // The next start: the genuine one again is "credited before", and counts as confirmed.
  KeepPayloads({genuine});
  // The list is already replaced, so the new store finds only the genuine receipt when InitStore()
  // reads it. The frame lets the old node go before store() is used again.
  store().node().Destroy();
  Frame();
  store().server = hub_;  // the next start's game layer links the new store
  store().InitStore();
  ASSERT_TRUE(UntilOnWallClock([this] { return store().Settled(); }));
  EXPECT_EQ(Codes(), (std::vector<int>{0, 1, 2}));
  // Once nothing is left to confirm, the key itself is removed rather than an empty list being
  // kept.
  EXPECT_FALSE(world_.settings().HasKey(Store::kKeptKey));
}

}  // namespace
}  // namespace tb::testing
