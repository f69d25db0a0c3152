// Faults on request: each kind, for the next N requests of one path, and the admin's own checks.
#include "tests/server/server_fixture.h"

namespace tb::server::testing {
namespace {

using AdminTest = ServerTest;

// Joins the path and `rest` as raw text with nothing escaped, so `rest` must already be valid JSON
// members without the outer braces. FaultBody("/props/goodsView", R"("kind":"drop")") gives
// {"path":"/props/goodsView","kind":"drop"}.
std::string FaultBody(const std::string& path, const std::string& rest) {
  return "{\"path\":\"" + path + "\"," + rest + "}";
}

// Every case runs on one server and one session, so each must use up its own fault before the next
// is set. With a count of 2, requests one and two must show the fault and request three must be
// normal.
TEST_F(AdminTest, EachFaultKindReplacesTheAnswerForTheNextRequestsOnly) {
  Session s = Start();
  const std::string path = "/userCenter/userInfo";
  struct Case {
    // Labels the trace only; the kind the server receives is the one written in `fault`.
    const char* kind;
    std::string fault;
    std::function<void(const Answer&)> check;
  };
  const std::vector<Case> cases = {
      {"status", R"("kind":"status","status":503,"count":2)",
       [](const Answer& a) {
         EXPECT_EQ(a.http_status, 503);
         EXPECT_EQ(a.code, -1);
       }},
      {"notJson", R"("kind":"notJson","count":2)",
       [](const Answer& a) {
         // The status stays 200 here, so only the body that fails to parse as an object tells this
         // fault from a normal answer.
         EXPECT_EQ(a.http_status, 200);
         EXPECT_FALSE(a.doc.IsObject()) << a.body;
       }},
      {"code", R"("kind":"code","code":9,"msg":"Account closed","count":2)",
       [](const Answer& a) {
         EXPECT_EQ(a.code, 9);
         EXPECT_EQ(a.msg, "Account closed");
       }},
      {"drop", R"("kind":"drop","count":2)",
       [](const Answer& a) {
         EXPECT_EQ(a.http_status, 0) << "no reply at all";
         EXPECT_TRUE(a.body.empty());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_EQ(Admin("/admin/fault", FaultBody(path, c.fault)), 200);
    c.check(UserInfo(s));
    c.check(UserInfo(s));
    // The third request shows that the count runs out, and that the path is clean when the next
    // case starts.
    EXPECT_EQ(UserInfo(s).code, 1) << "the fault was for two requests";
  }
}

TEST_F(AdminTest, ADelayedRequestIsStillAnsweredNormally) {
  Session s = Start();
  ASSERT_EQ(
      Admin("/admin/fault", FaultBody("/userCenter/userInfo", R"("kind":"delay","delayMs":1500)")),
      200);
  // The arguments are seconds and microseconds, so the client waits 0.3 s while the server holds
  // the reply for 1.5 s.
  client_->set_read_timeout(0, 300000);
  EXPECT_EQ(UserInfo(s).http_status, 0) << "the reply comes later than the client waits";
  // Thirty seconds outlast the 1.5 s delay, so the next request gets its normal answer whether or
  // not the delay still applies to it.
  client_->set_read_timeout(30, 0);
  EXPECT_EQ(UserInfo(s).code, 1);
}

// The fault is set for five requests and only one is spent before the reset. The normal answer
// afterwards therefore comes from the reset and not from a count that ran out.
TEST_F(AdminTest, AFaultHitsOnlyItsPathAndResetClearsIt) {
  Session s = Start();
  ASSERT_EQ(Admin("/admin/fault", FaultBody("/props/goodsView", R"("kind":"status","count":5)")),
            200);
  EXPECT_EQ(UserInfo(s).code, 1);
  // The fault named no status, and 500 is what it then answers with.
  EXPECT_EQ(Post("/props/goodsView", "{}", "").http_status, 500);
  ASSERT_EQ(Admin("/admin/reset", "{}"), 200);
  EXPECT_EQ(Post("/props/goodsView", "{}", "").code, 1);
}

TEST_F(AdminTest, BadFaultRequestsAreRefused) {
  EXPECT_EQ(Admin("/admin/fault", FaultBody("/no/such/path", R"("kind":"drop")")), 400);
  EXPECT_EQ(Admin("/admin/fault", FaultBody("/props/goodsView", R"("kind":"explode")")), 400);
  // The kind is known and the number is a real HTTP status, but 200 is not accepted as a status
  // fault.
  EXPECT_EQ(Admin("/admin/fault", FaultBody("/props/goodsView", R"("kind":"status","status":200)")),
            400);
  EXPECT_EQ(Admin("/admin/fault", "not json"), 400);
  EXPECT_EQ(Admin("/admin/clock", "{}"), 400);
  // This request is well formed and only its player does not exist, hence 404 where the malformed
  // ones above get 400.
  EXPECT_EQ(Admin("/admin/player", R"({"uid":424242,"coin":1})"), 404);
}

// Several of these figures would look valid once cut to 32 bits: 4294967799 would become 503,
// 4294967305 would become 9, and 2^40 would become 0. The range has to be checked on the full
// number, before any narrowing.
TEST_F(AdminTest, FiguresBeyondTheirRangeAreRefusedNotTruncated) {
  const std::string path = "/props/goodsView";
  const std::vector<std::string> refused = {
      R"("kind":"drop","count":1099511627776)",  // 2^40
      R"("kind":"drop","count":-1)",             //
      R"("kind":"drop","count":"3")",            // a text
      R"("kind":"status","status":4294967799)",  // 2^32 + 503
      R"("kind":"code","code":4294967305)",      // 2^32 + 9
      R"("kind":"delay","delayMs":-5)",          //
      R"("kind":"delay","delayMs":86400000)",    // a day
  };
  for (const std::string& fault : refused) {
    EXPECT_EQ(Admin("/admin/fault", FaultBody(path, fault)), 400) << fault;
  }
  // A fault that was stored in spite of its 400 would show up in this request.
  EXPECT_EQ(Post(path, "{}", "").code, 1) << "no refused fault was set";
  // 2147483647 is 2^31 - 1, the largest signed 32-bit value, and is accepted. This has to stay the
  // last step, because the fault it sets would drop any later request to the same path.
  EXPECT_EQ(Admin("/admin/fault", FaultBody(path, R"("kind":"drop","count":2147483647)")), 200);
}

// Only a caller holding the token may use the interface, and a browser page cannot reach it:
// its requests carry a foreign Origin, or (rebound to loopback) a foreign Host.
TEST_F(AdminTest, EveryAdminRequestNeedsTheTokenAndALoopbackOriginAndHost) {
  Session s = Start();
  SetPlayer(s, R"({"coin":77})");
  struct Call {
    const char* method;
    std::string path;
    std::string body;
  };
  // The first call must stay the player update, because it is reused below as calls[0]. Had it got
  // through, the coins would read 999999 instead of 77; had the fault call got through, the
  // userInfo request after the loops would get no reply.
  const std::vector<Call> calls = {
      {"POST", "/admin/player", "{\"uid\":" + Uid(s) + ",\"coin\":999999}"},
      {"POST", "/admin/fault", FaultBody("/userCenter/userInfo", R"("kind":"drop")")},
      {"POST", "/admin/clock", R"({"advanceSeconds":86400})"},
      {"POST", "/admin/reset", "{}"},
      {"GET", "/admin/state", ""},
      {"GET", "/admin/player?uid=" + Uid(s), ""},
  };
  const std::string token = running_->server().admin_token();
  const std::string own_host = "127.0.0.1:" + std::to_string(port_);
  struct Caller {
    const char* what;
    httplib::Headers headers;
    int status;
  };
  // The first three callers lack valid credentials and get 401. The other three send the right
  // token and get 403 for their Origin or Host alone. The wrong token is as long as the real one,
  // so its length cannot be what gives it away.
  const std::vector<Caller> refused = {
      {"no token", {}, 401},
      {"a wrong token", {{"Authorization", "Bearer " + std::string(token.size(), '0')}}, 401},
      {"the token without its scheme", {{"Authorization", token}}, 401},
      {"a foreign Origin",
       {{"Authorization", "Bearer " + token}, {"Origin", "http://evil.example"}},
       403},
      {"a foreign Host", {{"Authorization", "Bearer " + token}, {"Host", "evil.example"}}, 403},
      {"a foreign Host on the right port",
       {{"Authorization", "Bearer " + token}, {"Host", "evil.example:" + std::to_string(port_)}},
       403},
  };
  // With an empty token, the "wrong token" header would be the same text as the right one, and the
  // table would prove nothing.
  ASSERT_FALSE(token.empty());
  for (const Caller& caller : refused) {
    for (const Call& call : calls) {
      SCOPED_TRACE(std::string(caller.what) + " " + call.path);
      httplib::Client client("127.0.0.1", port_);
      // The body goes out as text/plain, a type that a browser page can post to another origin
      // without a preflight request.
      auto res = std::string(call.method) == "GET"
                     ? client.Get(call.path, caller.headers)
                     : client.Post(call.path, caller.headers, call.body, "text/plain");
      ASSERT_TRUE(res);
      EXPECT_EQ(res->status, caller.status);
      EXPECT_EQ(res->body.find("clockOffset"), std::string::npos) << res->body;
    }
  }
  Answer info = UserInfo(s);
  EXPECT_EQ(info.code, 1) << "no fault was set";
  EXPECT_EQ(info.UserInt("coin"), 77);
  EXPECT_EQ(info.UserInt("heartNum"), 5);

  httplib::Client own("127.0.0.1", port_);
  const httplib::Headers allowed = {{"Authorization", "Bearer " + token},
                                    {"Origin", "http://" + own_host}};
  // The body is the one refused in the loops, so its success here shows that the caller was
  // refused there, not the content.
  auto res = own.Post("/admin/player", allowed, calls[0].body, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200) << res->body;
  EXPECT_EQ(UserInfo(s).UserInt("coin"), 999999);
}

// What a check from outside the game compares the game's counters with: the figures the game
// itself is answered.
TEST_F(AdminTest, ThePlayerReadGivesTheFiguresOfThePlayerRecord) {
  Session s = Start();
  SetPlayer(s, R"({"coin":77,"balance":12,"heartNum":3})");
  httplib::Client client("127.0.0.1", port_);
  const httplib::Headers auth = {{"Authorization", "Bearer " + running_->server().admin_token()}};
  auto res = client.Get("/admin/player?uid=" + Uid(s), auth);
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200) << res->body;
  rapidjson::Document doc;
  doc.Parse(res->body.c_str());
  ASSERT_TRUE(doc.IsObject()) << res->body;
  const Answer info = UserInfo(s);
  // gameNode is not set above, so it is compared at whatever value the new player starts with.
  for (const char* figure : {"coin", "balance", "heartNum", "gameNode"}) {
    // The type is asserted first, because GetInt64 may only be called on a member that exists and
    // holds such a number.
    ASSERT_TRUE(doc.HasMember(figure) && doc[figure].IsInt64()) << figure;
    EXPECT_EQ(doc[figure].GetInt64(), info.UserInt(figure)) << figure;
  }
  // Comparing with the literal as well catches both answers being wrong in the same way.
  EXPECT_EQ(doc["coin"].GetInt64(), 77);
  // An unknown uid, an empty one, one with trailing letters and a negative one all count as a
  // missing player.
  for (const std::string uid : {"424242", "", "12x", "-1"}) {
    auto missing = client.Get("/admin/player?uid=" + uid, auth);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404) << uid;
  }
}

TEST(AdminOff, WithoutTheOptionThereIsNoAdminInterface) {
  char pattern[] = "/tmp/tb-server-admin-XXXXXX";
  // mkdtemp writes the final name over the X's, so the pattern has to be a writable array and not
  // a string literal.
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  {
    ServerConfig config = ServerConfig::Load(ServerConfig::DefaultPath());
    // The last argument is the admin option, off here. The server lives in an inner block so that
    // it is gone before its folder is removed.
    GameServer server(config, dir + "/s.sqlite", false);
    // Port 0 lets the system choose a free port, and Bind returns the one chosen.
    int port = server.Bind("127.0.0.1", 0);
    std::thread runner([&] { server.Run(); });
    server.WaitUntilReady();
    httplib::Client client("127.0.0.1", port);
    auto res = client.Post("/admin/fault", R"({"path":"/props/goodsView","kind":"drop"})",
                           "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    // Stop comes before join, since the thread only ends when Run returns.
    server.Stop();
    runner.join();
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tb::server::testing
