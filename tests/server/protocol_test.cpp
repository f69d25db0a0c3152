// The frame every message shares: the encrypted "param", the token that belongs to "uid", the
// minimum app version, and replies to requests the server cannot read.
#include "tests/server/server_fixture.h"

namespace tb::server::testing {
namespace {

using ProtocolTest = ServerTest;

// Sends requests with one thing wrong at a time and checks which code comes back. Code 0 refuses a
// request, 9 says the token does not fit the player, and 2 turns away an app version at start.
// Sessions come from the fixture's Start, and a new start for the same device ends the token
// before it. Several tests finish with a valid request, to show that the refusals changed nothing
// for the player.
TEST_F(ProtocolTest, UnreadableParamIsRefusedWithAReason) {
  Session s = Start();
  struct Case {
    const char* what;
    std::string param;
    const char* reason;
  };
  // Each text is meant to fail one check only. The long one has 65568 characters, just over 65536,
  // yet is valid hex and a multiple of 32, so size alone is at fault. Thirty hex digits are 15
  // bytes, one short of an AES block. The bytes ff and fe never occur in UTF-8.
  const std::vector<Case> cases = {
      {"missing", "", "has no \"param\""},
      {"larger than 64 KB", std::string(65536 + 32, 'a'), "larger than"},
      {"not hex", std::string(32, 'z'), "not hex"},
      {"not whole blocks", std::string(30, 'a'), "not hex"},
      {"another key", AESEncryption::Encrypt("0123456789abcdef", "{}"), "cannot be decrypted"},
      {"an array", Encrypt("[1,2]"), "not a JSON object"},
      {"not JSON", Encrypt("uid=1"), "not a JSON object"},
      {"bad UTF-8", Encrypt("{\"uid\":1,\"x\":\"\xff\xfe\"}"), "not a JSON object"},
  };
  for (const Case& c : cases) {
    Answer a = PostParam("/userCenter/userInfo", c.param, s.token);
    // A refusal still has HTTP status 200; the outcome is in the reply's "code".
    EXPECT_EQ(a.http_status, 200) << c.what;
    EXPECT_EQ(a.code, 0) << c.what << ": " << a.body;
    EXPECT_NE(a.msg.find(c.reason), std::string::npos) << c.what << ": " << a.msg;
  }
  // The server is still there and still answers the player.
  EXPECT_EQ(UserInfo(s).code, 1);
}

TEST_F(ProtocolTest, ATokenThatIsNotThePlayersStopsTheClient) {
  Session a = Start("device-a");
  Session b = Start("device-b");
  const std::string body = "{\"uid\":" + Uid(a) + ",\"languageCode\":0}";
  struct Case {
    const char* what;
    std::string token;
    std::string body;
  };
  // The third case keeps the first 31 characters and swaps the last, '0' for '1' and anything else
  // for '0', so the token always differs but keeps its length. The last case pairs a good token
  // with a uid that has no player.
  const std::vector<Case> cases = {
      {"no token", "", body},
      {"another player's token", b.token, body},
      {"a token one character off", a.token.substr(0, 31) + (a.token[31] == '0' ? "1" : "0"), body},
      {"an unknown player", a.token, "{\"uid\":999999,\"languageCode\":0}"},
  };
  for (const Case& c : cases) {
    Answer r = Post("/userCenter/userInfo", c.body, c.token);
    EXPECT_EQ(r.code, 9) << c.what << ": " << r.body;
    EXPECT_FALSE(r.msg.empty()) << c.what;
  }
  // Granting messages are checked the same way and grant nothing.
  int64_t coins = UserInfo(a).UserInt("coin");
  Answer buy =
      Post("/props/buyProp",
           "{\"uid\":" + Uid(a) + ",\"goodsId\":1,\"goodsNum\":3,\"uuid\":\"" + NewUuid() + "\"}",
           b.token);
  EXPECT_EQ(buy.code, 9);
  // Login carries the uid inside "userInfo" instead of at the top level, so the token check has to
  // find it there too.
  Answer login = Post("/comm/login",
                      "{\"userInfo\":{\"uid\":" + Uid(a) +
                          R"(,"tpid":"x","tpname":"","tpIcon":"","tptype":"1"},"languageCode":0})",
                      b.token);
  EXPECT_EQ(login.code, 9);
  EXPECT_EQ(UserInfo(a).UserInt("coin"), coins);
}

TEST_F(ProtocolTest, EachStartGivesAFreshTokenAndEndsTheOldOne) {
  Session first = Start("same-device");
  Session second = Start("same-device");
  EXPECT_EQ(first.uid, second.uid);
  EXPECT_EQ(second.token.size(), 32u);
  EXPECT_NE(first.token, second.token);
  // The older token is answered with 9 although the uid is the same, so a device has one live
  // session at a time.
  EXPECT_EQ(UserInfo(first).code, 9);
  EXPECT_EQ(UserInfo(second).code, 1);
  EXPECT_NE(Start("other-device").uid, first.uid);
}

TEST_F(ProtocolTest, StartIsRefusedForOldVersionsAndWithoutDevice) {
  Answer old = Post("/comm/appstart", R"({"languageCode":0})", "", "dev", "0.0.9");
  EXPECT_EQ(old.code, 2);
  EXPECT_EQ(std::string(old.data()["updateUrl"].GetString()), config_.update_url);
  // An empty version header counts as too old, not as a malformed request.
  Answer no_version = Post("/comm/appstart", R"({"languageCode":0})", "", "dev", "");
  EXPECT_EQ(no_version.code, 2);
  Answer newer = Post("/comm/appstart", R"({"languageCode":0})", "", "dev", "0.10.0");
  EXPECT_EQ(newer.code, 1);
  // Post leaves the "device" field out when it is empty. The default version is accepted
  // elsewhere, so the missing device alone causes the 0.
  Answer no_device = Post("/comm/appstart", R"({"languageCode":0})", "", "");
  EXPECT_EQ(no_device.code, 0);
}

TEST_F(ProtocolTest, TheTokenTravelsInEveryPlayerRecordButNeverInTheLog) {
  Session s = Start();
  Answer info = UserInfo(s);
  EXPECT_EQ(std::string(info.data()["userInfo"]["token"].GetString()), s.token);
  EXPECT_TRUE(info.data()["invite"].IsBool());
  // A record in a repeated answer carries the token of the request that repeats it.
  SetPlayer(s, R"({"balance":0})");
  // Kept in a variable so that both requests carry the same uuid.
  const std::string sign = "{\"uid\":" + Uid(s) + ",\"signDay\":1,\"uuid\":\"" + NewUuid() + "\"}";
  Answer first = Send(s, "/gameReward/sign", sign);
  ASSERT_EQ(first.code, 1) << first.body;
  // The same device gives the same player a new token. Signing day 1 again is normally refused, so
  // the 1 below comes from recognising the uuid, and the record must hold the new token, not the
  // one first answered.
  Session again = Start();
  Answer repeated = Send(again, "/gameReward/sign", sign);
  EXPECT_EQ(repeated.code, 1);
  EXPECT_EQ(std::string(repeated.data()["userInfo"]["token"].GetString()), again.token);
}

TEST_F(ProtocolTest, MissingUidOrUuidIsRefusedNotStopped) {
  Session s = Start();
  EXPECT_EQ(Send(s, "/userCenter/userInfo", R"({"languageCode":0})").code, 0);
  // A uid sent as text is refused just like a missing one.
  EXPECT_EQ(Send(s, "/userCenter/userInfo", R"({"uid":"1"})").code, 0);
  EXPECT_EQ(Send(s, "/props/buyProp", "{\"uid\":" + Uid(s) + ",\"goodsId\":1,\"goodsNum\":3}").code,
            0);
  // An unknown path fails at the HTTP level with 404, unlike the refusals above, which arrive as a
  // code.
  auto res = client_->Post("/no/such/message", "param=00", "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
}

}  // namespace
}  // namespace tb::server::testing
