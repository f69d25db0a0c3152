// Faults on request: each kind, for the next N requests of one path, and the admin's own checks.
#include "tests/server/server_fixture.h"

namespace tb::server::testing {
namespace {

using AdminTest = ServerTest;

std::string FaultBody(const std::string& path, const std::string& rest) {
  return "{\"path\":\"" + path + "\"," + rest + "}";
}

TEST_F(AdminTest, EachFaultKindReplacesTheAnswerForTheNextRequestsOnly) {
  Session s = Start();
  const std::string path = "/userCenter/userInfo";
  struct Case {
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
    EXPECT_EQ(UserInfo(s).code, 1) << "the fault was for two requests";
  }
}

TEST_F(AdminTest, ADelayedRequestIsStillAnsweredNormally) {
  Session s = Start();
  ASSERT_EQ(
      Admin("/admin/fault", FaultBody("/userCenter/userInfo", R"("kind":"delay","delayMs":1500)")),
      200);
  client_->set_read_timeout(0, 300000);
  EXPECT_EQ(UserInfo(s).http_status, 0) << "the reply comes later than the client waits";
  client_->set_read_timeout(30, 0);
  EXPECT_EQ(UserInfo(s).code, 1);
}

TEST_F(AdminTest, AFaultHitsOnlyItsPathAndResetClearsIt) {
  Session s = Start();
  ASSERT_EQ(Admin("/admin/fault", FaultBody("/props/goodsView", R"("kind":"status","count":5)")),
            200);
  EXPECT_EQ(UserInfo(s).code, 1);
  EXPECT_EQ(Post("/props/goodsView", "{}", "").http_status, 500);
  ASSERT_EQ(Admin("/admin/reset", "{}"), 200);
  EXPECT_EQ(Post("/props/goodsView", "{}", "").code, 1);
}

TEST_F(AdminTest, BadFaultRequestsAreRefused) {
  EXPECT_EQ(Admin("/admin/fault", FaultBody("/no/such/path", R"("kind":"drop")")), 400);
  EXPECT_EQ(Admin("/admin/fault", FaultBody("/props/goodsView", R"("kind":"explode")")), 400);
  EXPECT_EQ(Admin("/admin/fault", FaultBody("/props/goodsView", R"("kind":"status","status":200)")),
            400);
  EXPECT_EQ(Admin("/admin/fault", "not json"), 400);
  EXPECT_EQ(Admin("/admin/clock", "{}"), 400);
  EXPECT_EQ(Admin("/admin/player", R"({"uid":424242,"coin":1})"), 404);
}

TEST(AdminOff, WithoutTheOptionThereIsNoAdminInterface) {
  char pattern[] = "/tmp/tb-server-admin-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  {
    ServerConfig config = ServerConfig::Load(ServerConfig::DefaultPath());
    GameServer server(config, dir + "/s.sqlite", false);
    int port = server.Bind("127.0.0.1", 0);
    std::thread runner([&] { server.Run(); });
    server.WaitUntilReady();
    httplib::Client client("127.0.0.1", port);
    auto res = client.Post("/admin/fault", R"({"path":"/props/goodsView","kind":"drop"})",
                           "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
    server.Stop();
    runner.join();
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tb::server::testing
