// Every admin request leaves a line in the server's log, and no line holds what it carried.
#include "tests/server/server_fixture.h"

namespace tb::server::testing {
namespace {

using AdminLogTest = ServerTest;

// Posts four admin requests while stderr is captured, then searches the captured log for each
// request's line and for both tokens. The capture has to start before the first request, and the
// server has to end before the log is read.
TEST_F(AdminLogTest, EveryAdminRequestIsLoggedWithoutItsToken) {
  const std::string token = server().admin_token();
  // As long as the real token, so its length alone cannot give it away as wrong.
  const std::string forged = std::string(token.size(), 'f');
  struct Case {
    const char* what;
    std::string path;
    std::string authorization;
    const char* line;
  };
  const Case cases[] = {
      {"accepted", "/admin/clock", "Bearer " + token,
       "admin POST /admin/clock from 127.0.0.1: 200"},
      {"a wrong token", "/admin/reset", "Bearer " + forged,
       "admin POST /admin/reset from 127.0.0.1: 401"},
      {"no token", "/admin/fault", "", "admin POST /admin/fault from 127.0.0.1: 401"},
      {"no such request", "/admin/nothing", "Bearer " + token,
       "admin POST /admin/nothing from 127.0.0.1: 404"},
  };
  ::testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    httplib::Headers headers;
    // An empty value sends no Authorization header at all, rather than a blank one.
    if (!c.authorization.empty()) headers.emplace("Authorization", c.authorization);
    // The reply is not looked at; the status is checked through the logged line.
    client_->Post(c.path.c_str(), headers, R"({"advanceSeconds":1})", "application/json");
  }
  running_.reset();  // every line is written once the server has ended
  const std::string log = ::testing::internal::GetCapturedStderr();
  for (const Case& c : cases)
    EXPECT_NE(log.find(c.line), std::string::npos) << c.what << "\n" << log;
  EXPECT_EQ(log.find(token), std::string::npos) << log;
  // A refused token must stay out of the log just as the accepted one does.
  EXPECT_EQ(log.find(forged), std::string::npos) << log;
}

}  // namespace
}  // namespace tb::server::testing
