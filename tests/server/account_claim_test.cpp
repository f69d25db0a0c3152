// What a request may claim of a player: every message that names one needs that player's
// session, a login needs the login service's token for its account, and a start's device
// description reaches only the account bound to the device's own secret.
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "server/message.h"
#include "tests/server/server_fixture.h"

namespace tb::server::testing {
namespace {

class AccountClaimTest : public ServerTest {
 protected:
  // The victim: a player logged in with a Facebook account on a device of their own.
  void SetUp() override {
    ServerTest::SetUp();
    victim_ = Start("victims-phone");
    Answer login = Send(victim_, "/comm/login", LoginBody(victim_, "fb-victim"));
    ASSERT_EQ(login.code, 1) << login.body;
    victim_.token = login.data()["loginUser"]["token"].GetString();
    attacker_ = Start("attackers-phone");
  }
  static std::string LoginBody(const Session& s, const std::string& tpid,
                               const std::string& more = "") {
    return "{\"userInfo\":{\"uid\":" + std::to_string(s.uid) + ",\"tpid\":\"" + tpid +
           R"(","tpname":"","tpIcon":"","tptype":"1")" + more + "},\"languageCode\":0}";
  }
  // The victim's record as the victim reads it.
  std::string VictimsRecord() {
    Answer info = UserInfo(victim_);
    EXPECT_EQ(info.code, 1) << "the victim's session still holds: " << info.body;
    if (info.code != 1) return {};
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    info.data()["userInfo"].Accept(writer);
    return text.GetString();
  }

  Session victim_, attacker_;
};

TEST_F(AccountClaimTest, EveryMessageNamingAPlayerNeedsThatPlayersSession) {
  MessageTable table;
  AddStartMessages(table);
  AddLevelMessages(table);
  AddRewardMessages(table);
  AddShopMessages(table);
  AddWalletMessages(table);
  AddAccountMessages(table);
  const std::string before = VictimsRecord();
  size_t checked = 0;
  for (const auto& [path, def] : table) {
    if (def.access == Access::kOpen || def.access == Access::kOpenWrite) continue;
    const std::string body = def.uid_holder
                                 ? LoginBody(victim_, "fb-attacker")
                                 : "{\"uid\":" + Uid(victim_) + ",\"uuid\":\"" + NewUuid() +
                                       R"(","languageCode":0,"type":1,"goodsId":1,"goodsNum":3})";
    Answer a = Post(path, body, attacker_.token);
    EXPECT_EQ(a.code, kCodeStop) << path << " with another player's token: " << a.body;
    ++checked;
  }
  EXPECT_GT(checked, 20u) << "the table holds the messages";
  EXPECT_EQ(VictimsRecord(), before);
}

TEST_F(AccountClaimTest, ALoginNeedsTheLoginServicesTokenForItsAccount) {
  const std::string before = VictimsRecord();
  struct Case {
    const char* what;
    std::string token_member;  // the "tpToken" member, as it is sent
  };
  const Case cases[] = {
      {"no token", ""},
      {"an empty token", R"(,"tpToken":"")"},
      {"the token of the attacker's own account",
       R"(,"tpToken":")" + LoginProof(config_.login_secret, "fb-attacker") + "\""},
      {"the account's token under another secret",
       R"(,"tpToken":")" + LoginProof("guessed-secret", "fb-victim") + "\""},
      {"a token that is not text", R"(,"tpToken":7)"},
  };
  for (const Case& c : cases) {
    // PostParam sends the body exactly as written, the way an attacker's own client would.
    Answer a = PostParam("/comm/login", Encrypt(LoginBody(attacker_, "fb-victim", c.token_member)),
                         attacker_.token);
    EXPECT_EQ(a.code, kCodeRefused) << c.what << ": " << a.body;
    EXPECT_EQ(UserInfo(attacker_).UserInt("uid"), attacker_.uid) << c.what;
  }
  EXPECT_EQ(VictimsRecord(), before) << "nothing of the victim's changed, their session holds";
  // With the token the login service gives the account's owner, the login goes through.
  Answer owner = PostParam(
      "/comm/login",
      Encrypt(LoginBody(attacker_, "fb-victim",
                        R"(,"tpToken":")" + LoginProof(config_.login_secret, "fb-victim") + "\"")),
      attacker_.token);
  EXPECT_EQ(owner.code, 1) << owner.body;
  EXPECT_EQ(owner.data()["loginUser"]["uid"].GetInt64(), victim_.uid);
}

TEST_F(AccountClaimTest, ADeviceDescriptionReachesOnlyTheAccountOfItsDevicesSecret) {
  const std::string before = VictimsRecord();
  auto start = [&](const std::string& device, const std::string& secret) {
    httplib::Params form = {
        {"device", device}, {"deviceSecret", secret}, {"param", Encrypt(R"({"languageCode":0})")}};
    auto res = client_->Post("/comm/appstart", {{"appVersion", "0.1.0"}}, form);
    Answer a;
    if (!res) return a;
    a.body = res->body;
    a.doc.Parse(a.body.c_str());
    a.code = a.doc["code"].GetInt();
    return a;
  };
  struct Case {
    const char* what;
    std::string secret;
  };
  const Case cases[] = {
      {"no secret", ""},
      {"a secret too short to be one", "short"},
      {"a secret of its own", "the-attackers-own-secret-0123456789"},
  };
  for (const Case& c : cases) {
    Answer a = start("victims-phone", c.secret);
    if (a.code == 1) {
      EXPECT_NE(a.UserInt("uid"), victim_.uid) << c.what << ": a guest of its own, not the victim";
      EXPECT_EQ(a.UserInt("loginState"), 0) << c.what;
    } else {
      EXPECT_EQ(a.code, kCodeRefused) << c.what << ": " << a.body;
    }
  }
  EXPECT_EQ(VictimsRecord(), before) << "the victim's session survives every attempt";
  // The device's own secret, with any description, is the victim's device.
  Answer own = start("victims-phone, described anew", DeviceSecretOf("victims-phone"));
  ASSERT_EQ(own.code, 1) << own.body;
  EXPECT_EQ(own.UserInt("uid"), victim_.uid);
}

}  // namespace
}  // namespace tb::server::testing
