// What the server answered survives the server being killed right after the answer.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "tests/server/server_fixture.h"

namespace tb::server::testing {
namespace {

// The real program, started with --port 0; the first line it prints names its address.
class ServerProcess {
 public:
  // Starts the server binary with its standard output on a pipe, then waits until the child has
  // printed one line or closed the pipe. Returning with a port above 0 therefore means the server
  // has announced its address; if any step fails, port_ stays 0, which the tests check before they
  // send anything.
  ServerProcess(const std::string& db, const std::string& log, bool admin = false) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      // Appending matters because a second server started on the same log must keep the lines of
      // the first, which the test reads at the end.
      int err = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      dup2(err, STDERR_FILENO);
      // The argument list ends at its first null pointer. Without admin the conditional supplies
      // that null itself and the one after it is ignored.
      execl(TB_SERVER_BINARY, TB_SERVER_BINARY, "--port", "0", "--db", db.c_str(),
            admin ? "--admin" : nullptr, nullptr);
      // Reached only if execl fails. _exit skips the exit handlers and buffered output copied from
      // the test process, and the parent sees the pipe close.
      _exit(127);
    }
    // The parent must drop its copy of the write end, or a child that dies before printing would
    // leave the read below waiting for ever.
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    close(out[0]);
    size_t colon = line.rfind(':');
    if (colon != std::string::npos) port_ = std::atoi(line.c_str() + colon + 1);
  }
  ~ServerProcess() { Kill(); }
  int port() const { return port_; }
  // SIGKILL cannot be caught, so the server runs no shutdown code. Waiting for the child means it
  // is gone, with its files closed, before another server opens the same database. Resetting pid_
  // makes a second call, such as the destructor's, do nothing.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// The code stays -1 when no reply came or the body is not a JSON object, so a check for 1 fails
// instead of reading a missing member.
struct Call {
  int code = -1;
  rapidjson::Document doc;
};

Call PostTo(int port, const std::string& path, const std::string& body, const std::string& token,
            const std::string& device = "") {
  httplib::Client client("127.0.0.1", port);
  httplib::Params form;
  if (!device.empty()) {
    form.emplace("device", device);
    form.emplace("deviceSecret", DeviceSecretOf(device));
  }
  form.emplace("param", Encrypt(body));
  Call call;
  auto res = client.Post(path.c_str(), {{"Token", token}, {"appVersion", "0.1.0"}}, form);
  if (!res) return call;
  call.doc.Parse(res->body.c_str());
  if (call.doc.IsObject()) call.code = call.doc["code"].GetInt();
  return call;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Durability, AGrantSurvivesKillNine) {
  char pattern[] = "/tmp/tb-server-kill-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern, db = dir + "/server.sqlite", log = dir + "/server.log";
  std::string token;
  const std::string start = R"({"languageCode":0})";
  int64_t uid = 0;
  {
    ServerProcess server(db, log);
    ASSERT_GT(server.port(), 0);
    Call started = PostTo(server.port(), "/comm/appstart", start, "", "kill-device");
    ASSERT_EQ(started.code, 1);
    uid = started.doc["data"]["userInfo"]["uid"].GetInt64();
    token = started.doc["data"]["userInfo"]["token"].GetString();
    Call bought = PostTo(
        server.port(), "/props/buyProp",
        "{\"uid\":" + std::to_string(uid) + R"(,"goodsId":4,"goodsNum":2,"uuid":"kill-1"})", token);
    ASSERT_EQ(bought.code, 1);
    server.Kill();  // at once, with no chance to flush anything
  }
  // The same database path is the only state handed over, so the player and the purchase must come
  // from the file.
  ServerProcess again(db, log);
  ASSERT_GT(again.port(), 0);
  // The token is empty here: the device and its secret are what lead back to the same player.
  Call restarted = PostTo(again.port(), "/comm/appstart", start, "", "kill-device");
  ASSERT_EQ(restarted.code, 1);
  const auto& info = restarted.doc["data"]["userInfo"];
  EXPECT_EQ(info["uid"].GetInt64(), uid);
  EXPECT_EQ(info["bomb"].GetInt(), 3);
  // 350 coins shows the purchase was charged exactly once; a lost one would leave 500.
  EXPECT_EQ(info["coin"].GetInt(), 500 - 150);
  // The log is read after the process has ended, so nothing more can be added to it.
  again.Kill();

  // One line per request, with its path, player and code, and never the session token.
  const std::string lines = ReadFile(log);
  EXPECT_NE(lines.find("/props/buyProp uid=" + std::to_string(uid) + " code=1 "), std::string::npos)
      << lines;
  EXPECT_EQ(lines.find(token), std::string::npos);
  EXPECT_EQ(lines.find(restarted.doc["data"]["userInfo"]["token"].GetString()), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(AdminToken, TheProgramWritesItsAdminTokenBesideTheDatabaseForItsUserOnly) {
  char pattern[] = "/tmp/tb-server-token-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern, db = dir + "/server.sqlite";
  const std::string token_file = GameServer::AdminTokenPath(db);
  {
    ServerProcess server(db, dir + "/server.log", /*admin=*/true);
    ASSERT_GT(server.port(), 0);
    // Reading at once is sound only if the program writes the token before it prints its address.
    std::string token = ReadFile(token_file);
    ASSERT_EQ(token.size(), 33u) << "32 hex digits and a line end";
    // The line end has to go, since the token is put into a header value below.
    token.pop_back();
    struct stat info {};
    ASSERT_EQ(stat(token_file.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions, here read and write for the
    // owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600);

    httplib::Client client("127.0.0.1", server.port());
    auto without = client.Get("/admin/state");
    ASSERT_TRUE(without);
    EXPECT_EQ(without->status, 401);
    auto with = client.Get("/admin/state", {{"Authorization", "Bearer " + token}});
    ASSERT_TRUE(with);
    EXPECT_EQ(with->status, 200) << with->body;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tb::server::testing
