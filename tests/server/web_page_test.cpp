// The browser build's page as the development server serves it: its own files with the types the
// browser needs, nothing else from the folder, and a clear answer before the page is built.
#include "server/web_page.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace tb::server {
namespace {

class WebPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("web-page-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // A file beside the page that must stay out of reach.
    Write("secret.txt", "not for the browser");
  }
  void TearDown() override {
    http_.stop();  // each test has been answered, so the server is running by now
    if (runner_.joinable()) runner_.join();
    std::filesystem::remove_all(folder_);
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  httplib::Client Serve() {
    AddWebPageRoutes(http_, folder_.string());
    const int port = http_.bind_to_any_port("127.0.0.1");
    runner_ = std::thread([this] { http_.listen_after_bind(); });
    return httplib::Client("127.0.0.1", port);
  }

  std::filesystem::path folder_;
  httplib::Server http_;
  std::thread runner_;
};

TEST_F(WebPageTest, ServesThePagesOwnFilesWithTheirTypes) {
  Write("tilebloom.html", "<html>page</html>");
  Write("tilebloom.js", "var code;");
  Write("tilebloom.wasm", std::string("\0asm\1\0\0\0", 8));
  Write("tilebloom.data", "packed files");
  httplib::Client client = Serve();
  struct Case {
    std::string path;
    std::string type;
    std::string body;
  };
  const Case cases[] = {
      {"/play/", "text/html; charset=utf-8", "<html>page</html>"},
      {"/play/tilebloom.html", "text/html; charset=utf-8", "<html>page</html>"},
      {"/play/tilebloom.js", "text/javascript; charset=utf-8", "var code;"},
      {"/play/tilebloom.wasm", "application/wasm", std::string("\0asm\1\0\0\0", 8)},
      {"/play/tilebloom.data", "application/octet-stream", "packed files"},
  };
  for (const Case& c : cases) {
    const auto res = client.Get(c.path);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, 200) << c.path;
    EXPECT_EQ(res->get_header_value("Content-Type"), c.type) << c.path;
    EXPECT_EQ(res->body, c.body) << c.path;
    // A rebuilt page must be taken at the next reload.
    EXPECT_EQ(res->get_header_value("Cache-Control"), "no-cache") << c.path;
  }
  const auto bare = client.Get("/play");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->status, 302);
  EXPECT_EQ(bare->get_header_value("Location"), "/play/");
}

TEST_F(WebPageTest, ReachesNothingButThePagesFiles) {
  Write("tilebloom.html", "<html>page</html>");
  httplib::Client client = Serve();
  for (const std::string path :
       {"/play/secret.txt", "/play/../secret.txt", "/play/%2e%2e/secret.txt",
        "/play/tilebloomXhtml", "/play/tilebloom.html.bak", "/play/sub/tilebloom.html",
        "/secret.txt"}) {
    const auto res = client.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
    EXPECT_EQ(res->body.find("not for the browser"), std::string::npos) << path;
  }
}

TEST_F(WebPageTest, APageNotBuiltYetSaysHowToBuildIt) {
  httplib::Client client = Serve();
  const auto res = client.Get("/play/tilebloom.wasm");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
  EXPECT_NE(res->body.find("scripts/web-build"), std::string::npos) << res->body;
}

}  // namespace
}  // namespace tb::server
