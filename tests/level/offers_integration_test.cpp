// The offers over real HTTP against the development server: a lost level continued with coins,
// a life bought and a boost bought, each checked against the server's own record afterwards.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "data/local_data.h"
#include "data/user_data.h"
#include "engine/ui/ui_input.h"
#include "engine/ui_driver.h"
#include "kit/level/level_controller.h"
#include "kit/menus/level_menus.h"
#include "kit/menus/menu_references.h"
#include "kit/resources/resources_keeper.h"
#include "level/boost_shop.h"
#include "level/pre_failed.h"
#include "net/communication_center.h"
#include "tests/net/hub_fixture.h"
#include "tests/server/server_fixture.h"

namespace tb::testing {
namespace {

constexpr char kKey[] = "TbDev2026Key0001";

// Runs a real server and the game's hub in one test. Requests cross actual HTTP, so replies arrive
// in wall-clock time, while animations and level logic move with Advance(). A step that depends on
// the server therefore waits with UntilOnWallClock() first and advances the world afterwards.
class OffersAgainstServer : public OverHttpTest {
 protected:
  OffersAgainstServer()
      : server_(server::ServerConfig::Load(server::ServerConfig::DefaultPath())),
        admin_("127.0.0.1", server_.port()) {
    SetLogToStderr(false);
    InstallUiInput(world_);
    Install(server_.port(), kKey);
    hub_->SendAppStartEventToServer();
    EXPECT_TRUE(Until(hub_->SendAppStartEventToServerState));
    hub_->SendGetPropInformation();
    EXPECT_TRUE(Until(hub_->GetPropInformationState));
    controller_ = world_.CreateNode("LevelController")->AddComponent<LevelController>();
    refs_ = &BuildLevelMenus();
    InstallOffers(*refs_, *hub_);
    Frame();
  }
  // The destructor body runs before server_ is destroyed, so the world lets go of its HTTP side
  // while the server still exists.
  ~OffersAgainstServer() override { world_.set_http(nullptr); }

  // The state is taken by reference because the lambda must see the hub change it during the wait;
  // a copy would stay at its first value. A request that ends in something other than Passed uses
  // up the whole limit and then returns false.
  bool Until(const CommunicateState& state) {
    return UntilOnWallClock([&] { return state == CommunicateState::Passed; }, 20);
  }
  // Sets figures of the player on the server, then fetches the record as the game does.
  void SetPlayer(const std::string& fields) {
    const httplib::Headers headers = {
        {"Authorization", "Bearer " + server_.server().admin_token()}};
    // The fields are spliced in as raw JSON members without braces, so they must not be empty, or
    // the body would end in a stray comma. With "coin":500,"heartNum":5 the body holds uid, coin
    // and heartNum in one object.
    const std::string body =
        "{\"uid\":" + std::to_string(UserData::userinfo()->uid) + "," + fields + "}";
    auto res = admin_.Post("/admin/player", headers, body, "application/json");
    ASSERT_TRUE(res && res->status == 200) << body;
    Refresh();
  }
  // The server's record, copied into the local one.
  void Refresh() {
    hub_->GetUserInfo();
    // A failed ASSERT leaves this helper but not the test that called it, so the test goes on with
    // the old local record.
    ASSERT_TRUE(Until(hub_->GetUserInfoState));
    LocalData::Instance()->updateUserInfo();
  }
  bool Tap(const std::string& path) {
    Node* node = world_.Find(path);
    return node && node->active_in_hierarchy() && TapNode(world_, *node);
  }
  bool Shown(MenuRole role) { return refs_->IsShown(role); }

  // Must stay declared before admin_: members are initialised in declaration order, and the
  // client's constructor needs the port of the running server.
  server::testing::RunningServer server_;
  httplib::Client admin_;
  LevelController* controller_ = nullptr;
  MenuReferences* refs_ = nullptr;
};

TEST_F(OffersAgainstServer, ALostLevelContinuedWithCoins) {
  SetPlayer(R"("coin":500,"heartNum":5)");
  hub_->SendGameStart();
  ASSERT_TRUE(Until(hub_->GameStartState));
  const int price = UserData::unlockCoin();
  // With a price of zero the balance checks below would hold even if nothing had been charged.
  ASSERT_GT(price, 0);
  LevelData data;
  data.level = UserData::userinfo()->gameNode;
  data.seed = 4242;
  data.limitType = 0;
  // One move against star scores from 100000000 up: the single swap below uses up the level
  // without winning it, which brings the offer.
  data.limit = 1;
  data.stars = {100000000, 100000001, 100000002};
  ASSERT_TRUE(controller_->SelectLevelData(data));
  LocalData::Instance()->OpportunityNumber = 0;
  controller_->StartGame();
  controller_->TrySwap(*controller_->Hint());
  Advance(3.6);
  ASSERT_TRUE(Shown(MenuRole::kPreFailed));

  ASSERT_TRUE(Tap("CanvasGlobal/PreFailed/Banner/Buttons/Buy"));
  // The offer closes once the server's answer has come, so this waits in real time; the Advance()
  // after it lets the level take up play again.
  ASSERT_TRUE(UntilOnWallClock([&] { return !Shown(MenuRole::kPreFailed); }, 20));
  Advance(0.5);
  EXPECT_EQ(controller_->game_state(), GameState::kPlaying);
  // No moves were left at the loss, so the count now is exactly what the continue granted.
  EXPECT_EQ(controller_->moves_left(), controller_->extra_moves_per_continue());
  // Checked before Refresh(), which overwrites the local count with the server's. The first check
  // proves the local charge, the later two the server's; at a price of 50 each would read 450.
  EXPECT_EQ(LocalData::counts().coin, 500 - price);
  Refresh();
  EXPECT_EQ(UserData::userinfo()->coin, 500 - price) << "the server charged the same";
  EXPECT_EQ(LocalData::counts().coin, 500 - price);
}

TEST_F(OffersAgainstServer, ALifeBought) {
  SetPlayer(R"("coin":500,"heartNum":2)");
  const int lives = UserData::userinfo()->heartNum;
  // A player with full hearts would have no room for the life, and the wait for lives + 1 could
  // not be met.
  ASSERT_LT(lives, UserData::userinfo()->heartContainer);
  hub_->add_life_check();
  ASSERT_TRUE(UntilOnWallClock([&] { return Shown(MenuRole::kLiveShop); }, 20));
  ASSERT_TRUE(Tap("CanvasGlobal/LiveShop/Image/Buy"));
  ASSERT_TRUE(
      UntilOnWallClock([&] { return LocalData::Instance()->counts().heartNum == lives + 1; }, 20))
      << "the refreshed record brings the life";
  EXPECT_LT(UserData::userinfo()->coin, 500);
}

TEST_F(OffersAgainstServer, ABoostBought) {
  // Starting from no stock makes the amount after the purchase equal to one pack, which the last
  // checks rely on.
  SetPlayer(R"("coin":500,"extraMoves":0)");
  ASSERT_TRUE(UserData::propinformation() && !UserData::propinformation()->empty());
  // A copy, so the expected price and amount stay fixed whatever later replies do to the list. The
  // check above makes sure there is a list before the entry is dereferenced.
  const PropInformation entry = *BoostShop::EntryOf(BoostType::kExtraMoves);
  bool used = false;
  controller_->boost_shop.Call(BoostType::kExtraMoves, [&] { used = true; });
  Advance(0.5);
  ASSERT_TRUE(Tap("CanvasGlobal/BoostShop/Image/Buy"));
  ASSERT_TRUE(UntilOnWallClock([&] { return !Shown(MenuRole::kBoostShop); }, 20));
  EXPECT_TRUE(used);
  EXPECT_EQ(ResourcesKeeper::Current().counts().extraMoves, entry.gooodsNum);
  EXPECT_EQ(LocalData::counts().coin, 500 - entry.goodsPrice);
  Refresh();
  EXPECT_EQ(UserData::userinfo()->coin, 500 - entry.goodsPrice) << "the server charged the same";
  EXPECT_EQ(LocalData::counts().coin, 500 - entry.goodsPrice);
  EXPECT_EQ(UserData::userinfo()->extraMoves, entry.gooodsNum) << "the server's stock agrees";
}

}  // namespace
}  // namespace tb::testing
