// The login against the development server over real HTTP: the sign-in, the record and token
// the server returns, and the switch to the record an account is already tied to.
#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>

#include <string>

#include "account/fb_manager.h"
#include "account/login_gate.h"
#include "data/user_data.h"
#include "engine/config.h"
#include "net/aes_encryption.h"
#include "net/communication_center.h"
#include "sdk/facebook_login_stand_in.h"
#include "tests/net/hub_fixture.h"
#include "tests/server/server_fixture.h"

namespace tb::testing {
namespace {

constexpr char kKey[] = "TbDev2026Key0001";

class LoginAgainstServer : public OverHttpTest {
 protected:
  LoginAgainstServer()
      : running_(server::ServerConfig::Load(server::ServerConfig::DefaultPath())),
        port_(running_.port()) {
    Install(port_, kKey);
  }
  ~LoginAgainstServer() override { world_.set_http(nullptr); }

  // Another player's client, over plain HTTP: a reply document.
  rapidjson::Document Post(const std::string& path, const std::string& body,
                           const std::string& token, const std::string& device = "") {
    httplib::Client client("127.0.0.1", port_);
    httplib::Params form;
    if (!device.empty()) {
      form.emplace("device", device);
      form.emplace("deviceSecret", server::testing::DeviceSecretOf(device));
    }
    const std::string signed_body =
        server::testing::SignedLogin(path, body, running_.server().config().login_secret);
    form.emplace("param", AESEncryption::Encrypt(kKey, signed_body));
    auto res = client.Post(path, {{"Token", token}, {"appVersion", "0.1.0"}}, form);
    rapidjson::Document doc;
    doc.Parse(res ? res->body.c_str() : "{}");
    return doc;
  }

  void StartUp() {
    hub_->SendAppStartEventToServer();
    ASSERT_TRUE(UntilOnWallClock(
        [this] { return hub_->SendAppStartEventToServerState == CommunicateState::Passed; }));
    ASSERT_TRUE(UserData::userinfo().has_value());
  }
  // Logs in through the sheet with an automatic Sign in as account `tpid`.
  void LogIn(const std::string& tpid) {
    InstallFacebookLoginStandIn(world_, Config({{"facebook_login_result", "success"},
                                                {"facebook_login_id", tpid},
                                                {"facebook_login_name", "Ann Tester"},
                                                {"facebook_login_picture", ""},
                                                {"facebook_login_secret", LoginSecret()}}));
    FBManager::Instance()->FacebookLogin();
    ASSERT_TRUE(UntilOnWallClock(
        [this] { return hub_->LogInState == CommunicateState::Passed && LoginGate::LoggedIn(); },
        20));
  }
  std::string LoginSecret() { return running_.server().config().login_secret; }
  void ReadRecordAgain() {
    hub_->GetUserInfo();
    ASSERT_TRUE(
        UntilOnWallClock([this] { return hub_->GetUserInfoState == CommunicateState::Passed; }));
  }

  // Members are initialised in the order declared, and port_ is read from running_, so running_
  // has to stay first.
  server::testing::RunningServer running_;
  int port_ = 0;
};

TEST_F(LoginAgainstServer, LoggingInKeepsThePlayerAndReplacesTheToken) {
  StartUp();
  // The uid and token are copied before the login, since the login replaces the record they come
  // from.
  const int uid = UserData::userinfo()->uid;
  const std::string old_token = UserData::SessionToken();
  ASSERT_FALSE(old_token.empty());
  EXPECT_FALSE(LoginGate::LoggedIn());

  LogIn("fb-int-own");
  EXPECT_EQ(UserData::userinfo()->uid, uid);
  EXPECT_EQ(UserData::userinfo()->tpid, "fb-int-own");
  EXPECT_EQ(UserData::userinfo()->tpname, "Ann Tester");
  EXPECT_NE(UserData::SessionToken(), old_token);
  // The token is held in two places, the session and the record, and the login must change them
  // together.
  EXPECT_EQ(UserData::userinfo()->token, UserData::SessionToken());

  ReadRecordAgain();  // accepted with the new token
  EXPECT_EQ(UserData::userinfo()->loginState, 1);
  // The request names the player's own uid, so the refusal with code 9 comes down to the outdated
  // token.
  const rapidjson::Document stale =
      Post("/userCenter/userInfo", "{\"uid\":" + std::to_string(uid) + ",\"languageCode\":0}",
           old_token);
  EXPECT_EQ(stale["code"].GetInt(), 9) << "the old token stops working";
}

TEST_F(LoginAgainstServer, AnAccountTiedToAnotherPlayerSwitchesToThatPlayersRecord) {
  // The account's owner logged in on another phone first.
  const rapidjson::Document start = Post("/comm/appstart", "{}", "", "owners-phone");
  // A device name of its own makes the server create a separate player, whose uid and token are
  // kept for the next message.
  const int owner_uid = start["data"]["userInfo"]["uid"].GetInt();
  const std::string owner_token = start["data"]["userInfo"]["token"].GetString();
  // This ties fb-int-shared to the owner's uid; without an accepted reply, code 1, there would be
  // no existing tie to switch to.
  const rapidjson::Document owner_login =
      Post("/comm/login",
           "{\"userInfo\":{\"uid\":" + std::to_string(owner_uid) +
               ",\"tpid\":\"fb-int-shared\",\"tpname\":\"Owner\",\"tpIcon\":\"\",\"tptype\":\"1\"},"
               "\"languageCode\":0}",
           owner_token);
  ASSERT_EQ(owner_login["code"].GetInt(), 1);

  StartUp();
  const int own_uid = UserData::userinfo()->uid;
  // If both clients had the same uid, the switch checked below could not be told from staying put.
  ASSERT_NE(own_uid, owner_uid);
  const std::string old_token = UserData::SessionToken();

  LogIn("fb-int-shared");
  EXPECT_EQ(UserData::userinfo()->uid, owner_uid);
  EXPECT_NE(UserData::SessionToken(), old_token);
  // The second read shows that the new token is good for the owner's record, not just that the
  // login reply carried the owner's uid.
  ReadRecordAgain();
  EXPECT_EQ(UserData::userinfo()->uid, owner_uid);
  EXPECT_EQ(UserData::userinfo()->tpid, "fb-int-shared");
}

}  // namespace
}  // namespace tb::testing
