// The exchange screens against the development server over real HTTP: a logged-in player opens
// the hub from the account screen and exchanges gold bars through each payout way; the record
// read again afterwards shows the bars held, and the history shows the request under review.
#include <gtest/gtest.h>

#include <string>

#include "account/account.h"
#include "account/ems_panel.h"
#include "account/fb_manager.h"
#include "account/gold_panel.h"
#include "account/login_gate.h"
#include "account/octopus_panel.h"
#include "account/paypal_panel.h"
#include "account/wechat_panel.h"
#include "account/withdraw_deposit_panel.h"
#include "data/local_data.h"
#include "data/user_data.h"
#include "engine/config.h"
#include "engine/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_field.h"
#include "net/communication_center.h"
#include "sdk/facebook_login_stand_in.h"
#include "tests/net/hub_fixture.h"
#include "tests/server/server_fixture.h"

namespace tb::testing {
namespace {

// Starts a server with a known opening balance, points the client at its port and makes one
// exchange through the payout way named by the test parameter. A case runs in a fixed order: app
// start, login, account screen, hub, the way's own screen, then the request and the two reads that
// confirm it. Replies come over real HTTP, so the test polls for a condition after a step that
// needs the server. The results are read from UserData and LocalData, which the screens and the
// hub share, so a balance is compared only once the refreshes have ended.
constexpr char kKey[] = "TbDev2026Key0001";
constexpr int kStartBars = 5000;

// Overrides only the opening balance, so the expected remainder follows from kStartBars whatever
// the configuration file says.
server::ServerConfig WithGoldBars() {
  server::ServerConfig config = server::ServerConfig::Load(server::ServerConfig::DefaultPath());
  config.start_balance = kStartBars;
  return config;
}

// One exchange per way, as the player makes it on the way's screen.
struct WayCase {
  const char* name;
  Ways way;
  const char* number;  // userinput, or the EMS number ("" for Gold)
  const char* person;  // the EMS name
  int voucher;         // 1 or 2
  // Must equal the server's price for the chosen voucher: both the balance left and the history's
  // cardPoint are checked against it.
  int point;           // its cost in the server's catalogue
  const char* stored;  // the account the history shows
};

class ExchangeAgainstServer : public OverHttpTest, public ::testing::WithParamInterface<WayCase> {
 protected:
  ExchangeAgainstServer() : running_(WithGoldBars()) { Install(running_.port(), kKey); }
  // This body runs before running_ is destroyed, so the world has let go of its HTTP object by the
  // time the server goes.
  ~ExchangeAgainstServer() override { world_.set_http(nullptr); }

  bool Until(const std::function<bool()>& condition) { return UntilOnWallClock(condition, 20); }

  server::testing::RunningServer running_;
};

TEST_P(ExchangeAgainstServer, EachWayHoldsTheVouchersBarsAndTheHistoryShowsItUnderReview) {
  const WayCase& c = GetParam();
  hub_->SendAppStartEventToServer();
  ASSERT_TRUE(
      Until([this] { return hub_->SendAppStartEventToServerState == CommunicateState::Passed; }));
  InstallFacebookLoginStandIn(
      world_, Config({{"facebook_login_result", "success"},
                      {"facebook_login_id", "fb-exchange"},
                      {"facebook_login_name", "Ann Tester"},
                      {"facebook_login_picture", ""},
                      {"facebook_login_secret", running_.server().config().login_secret}}));
  FBManager::Instance()->FacebookLogin();
  ASSERT_TRUE(Until([] { return LoginGate::LoggedIn(); }));
  ASSERT_EQ(UserData::userinfo()->balance, kStartBars);

  Node* canvas = world_.CreateNode("GameCanvas");
  canvas->AddComponent<Canvas>();
  Account* account = InstallAccountScreens(canvas, *hub_);
  account->node().SetActive(true);
  Frame();
  account->WaysToConvertButton();
  Node& hub_node = account->WithdrawDepositPanel->node();
  ASSERT_TRUE(Until([&] { return hub_node.active_in_hierarchy(); }));
  ASSERT_EQ(UserData::waysToConverts()->size(), 5u);

  WithdrawDepositPanel& hub = *account->WithdrawDepositPanel;
  hub.ClickConvertButton(c.way);
  if (c.way == Ways::EMS) hub.OpenEMS();
  Frame();
  WayPanel* screen = nullptr;
  switch (c.way) {
    case Ways::WeChat:
      screen = hub.WeChat;
      hub.WeChat->userinput->set_text(c.number);
      break;
    case Ways::PayPal:
      screen = hub.PayPal;
      hub.PayPal->userinput->set_text(c.number);
      break;
    case Ways::OCTOPUS:
      screen = hub.OCTOPUS;
      hub.OCTOPUS->userinput->set_text(c.number);
      break;
    case Ways::EMS:
      screen = hub.EMS;
      hub.EMS->usernumber->set_text(c.number);
      hub.EMS->username->set_text(c.person);
      break;
    case Ways::Gold:
      screen = hub.gold;
      break;
  }
  ASSERT_TRUE(screen->node().active_in_hierarchy()) << c.name;
  screen->choose(c.voucher);
  screen->Gain();
  if (c.way == Ways::EMS) hub.EMS->Withdraw();
  ASSERT_TRUE(screen->exchange_pending());
  ASSERT_TRUE(Until([&] { return !screen->exchange_pending(); }));
  EXPECT_EQ(hub_->ErrorText(), "Your exchange request was sent and is under review.");
  ASSERT_TRUE(Until([] { return LocalData::Instance()->refreshes_running() == 0; }));
  EXPECT_EQ(UserData::userinfo()->balance, kStartBars - c.point) << "the record read again";
  EXPECT_EQ(LocalData::Instance()->counts().balance, kStartBars - c.point);
  if (c.way == Ways::EMS) {
    EXPECT_EQ(hub.EMS->usernumber->text(), "");
  }

  hub_->SendForRecord();
  ASSERT_TRUE(Until([this] { return hub_->ForRecordState == CommunicateState::Passed; }));
  ASSERT_TRUE(UserData::forRecords().has_value());
  ASSERT_EQ(UserData::forRecords()->size(), 1u);
  EXPECT_EQ(UserData::forRecords()->front().exchangeStatus, 0) << "under review";
  EXPECT_EQ(UserData::forRecords()->front().cardPoint, std::to_string(c.point));
}

// The costs leave 4500, 4800, 4700, 4000 and 4990 bars in turn. The name becomes part of the
// test's name, so it must be unique and free of spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Ways, ExchangeAgainstServer,
    ::testing::Values(WayCase{"WeChat", Ways::WeChat, "wx_ann", "", 2, 500, "wx_ann"},
                      WayCase{"PayPal", Ways::PayPal, "ann@example.com", "", 1, 200,
                              "ann@example.com"},
                      WayCase{"EMS", Ways::EMS, "138 0000", "Ann", 1, 300, "138 0000#Ann"},
                      WayCase{"OCTOPUS", Ways::OCTOPUS, "1234-5678", "", 2, 1000, "1234-5678"},
                      WayCase{"Gold", Ways::Gold, "", "", 1, 10, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tb::testing
