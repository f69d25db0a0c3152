// The server link over real HTTP against a loopback game server.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <chrono>
#include <thread>

#include "data/user_data.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "net/communication_center.h"
#include "net/retry_panel.h"
#include "tests/net/hub_fixture.h"
#include "tests/net/test_game_server.h"

namespace tb::testing {
namespace {

constexpr char kKey[] = "IntegrationKey16";

class OverHttp : public OverHttpTest {
 protected:
  OverHttp() {
    port_ = server_.Start();
    EXPECT_GT(port_, 0);
    Install(port_, kKey);
  }
  // The connections close before server_ stops, or it waits for their keep-alive to run out.
  ~OverHttp() override { world_.set_http(nullptr); }

  TestGameServer server_{kKey};
  int port_ = -1;
};

TEST_F(OverHttp, AppStartStoresTheTokenAndTheNextMessageCarriesIt) {
  world_.settings().SetString("languageCode", "1");
  ASSERT_TRUE(UserData::AndroidDeviceInfo().has_value());

  hub_->SendAppStartEventToServer();
  ASSERT_TRUE(UntilOnWallClock(
      [&] { return hub_->SendAppStartEventToServerState == CommunicateState::Passed; }));
  EXPECT_EQ(UserData::userinfo()->uid, 501);
  EXPECT_EQ(UserData::SessionToken(), "tok-int-1");

  hub_->GetUserInfo();
  ASSERT_TRUE(UntilOnWallClock([&] { return hub_->GetUserInfoState == CommunicateState::Passed; }));
  EXPECT_EQ(UserData::userinfo()->coin, 33);
  EXPECT_TRUE(UserData::invite());

  const auto seen = server_.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].path, "/comm/appstart");
  // The parsing server drops the empty "Token" of the first request; the client's own tests see
  // it on the wire.
  EXPECT_EQ(seen[0].headers.count("Token") ? seen[0].headers.at("Token") : "", "");
  EXPECT_EQ(seen[0].headers.at("APP"), "2");
  EXPECT_EQ(seen[0].headers.at("languageCode"), "1");
  EXPECT_EQ(seen[0].headers.at("appVersion"), TB_VERSION);
  EXPECT_EQ(seen[0].device, *UserData::AndroidDeviceInfo());
  rapidjson::Document body;
  body.Parse(seen[0].body.c_str());
  ASSERT_TRUE(body.IsObject()) << seen[0].body;
  EXPECT_EQ(body["languageCode"].GetInt(), 0);
  EXPECT_EQ(seen[1].headers.at("Token"), "tok-int-1");
  body.Parse(seen[1].body.c_str());
  EXPECT_EQ(body["uid"].GetInt(), 501);
}

TEST_F(OverHttp, RefusedConnectionOffersARetryThatWorks) {
  // A port that nothing listens on (yet).
  server_.Stop();

  hub_->SendAppStartEventToServer();
  RetryPanel* panel = RetryPanel::Instance();
  ASSERT_TRUE(UntilOnWallClock([&] { return panel->IsShown(); }));
  // A plain sentence, not the transport's own words (they go to the log).
  EXPECT_EQ(panel->text1->text(), "Cannot reach the server. Check your connection and try again.");
  EXPECT_EQ(panel->buttontext->text(), "Click to retry");
  EXPECT_EQ(hub_->SendAppStartEventToServerState, CommunicateState::Communicating);
  EXPECT_FALSE(hub_->LoadingPanel->active_in_hierarchy());

  ASSERT_EQ(server_.Start(port_), port_);
  panel->button->Click();
  EXPECT_FALSE(panel->IsShown());
  ASSERT_TRUE(UntilOnWallClock(
      [&] { return hub_->SendAppStartEventToServerState == CommunicateState::Passed; }));
  EXPECT_EQ(UserData::SessionToken(), "tok-int-1");
}

}  // namespace
}  // namespace tb::testing
