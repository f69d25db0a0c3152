// The admin token's file: made by the server itself, never through a planted link or in a file
// or folder somebody else controls.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "server/game_server.h"
#include "server/server_config.h"
#include "tests/harness/temp_dir.h"

namespace tb::server {
namespace {

// Giving a file to this user takes the privilege to change owners, so the cases that call chown
// need a privileged test run.
constexpr uid_t kSomebodyElse = 65534;

// A file that cannot be opened reads as empty text, just like an empty file, so the callers check
// that it exists first.
std::string Contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct TokenFileCase {
  const char* name;
  // Prepares the folder of the database before the server starts.
  std::function<void(const tb::testing::TempDir& dir, const std::string& token_path)> plant;
  // Whether the GameServer constructor must succeed; where false, it has to throw.
  bool starts;
};

// Each case gets its own temporary folder, plants its obstacle and then constructs a server with
// the admin interface on.
TEST(AdminTokenFile, IsMadeAfreshOnlyWhereNobodyElseCanInterfere) {
  const std::string kVictimText = "somebody else's file\n";
  const TokenFileCase cases[] = {
      {"a fresh folder", [](const auto&, const std::string&) {}, true},
      {"a file left by a killed server of this user",
       [](const auto&, const std::string& token_path) {
         // The leftover has both old text and mode 0644. The checks below want the new token and
         // mode 0600, so neither may survive the start.
         std::ofstream(token_path) << "old token\n";
         ::chmod(token_path.c_str(), 0644);
       },
       true},
      {"a link planted at the token's name",
       [&](const tb::testing::TempDir& dir, const std::string& token_path) {
         std::ofstream(dir / "victim") << kVictimText;
         ASSERT_EQ(::symlink((dir / "victim").c_str(), token_path.c_str()), 0);
       },
       false},
      {"a dangling link planted at the token's name",
       [](const tb::testing::TempDir& dir, const std::string& token_path) {
         // The target does not exist, so a plain create that follows links would make it; the test
         // later checks that it is still absent.
         ASSERT_EQ(::symlink((dir / "made-through-the-link").c_str(), token_path.c_str()), 0);
       },
       false},
      {"a file made by another user",
       [&](const auto&, const std::string& token_path) {
         std::ofstream(token_path) << kVictimText;
         ASSERT_EQ(::chown(token_path.c_str(), kSomebodyElse, kSomebodyElse), 0);
       },
       false},
      {"a folder others may write into",
       [](const tb::testing::TempDir& dir, const std::string&) {
         // This is the mode of /tmp: the sticky bit keeps others from deleting the owner's files,
         // but they can still create names of their own.
         ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);
       },
       false},
      {"a folder of another user",
       [](const tb::testing::TempDir& dir, const std::string&) {
         ASSERT_EQ(::chown(dir.path().c_str(), kSomebodyElse, kSomebodyElse), 0);
       },
       false},
  };
  const ServerConfig config = ServerConfig::Load(ServerConfig::DefaultPath());
  for (const TokenFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    tb::testing::TempDir dir;
    const std::string db = dir / "server.sqlite";
    const std::string token_path = GameServer::AdminTokenPath(db);
    c.plant(dir, token_path);
    std::unique_ptr<GameServer> server;
    try {
      // When the constructor throws, the assignment never happens and `server` stays null, which
      // the refused cases rely on.
      server = std::make_unique<GameServer>(config, db, true);
    } catch (const std::exception& e) {
      EXPECT_FALSE(c.starts) << e.what();
    }
    if (!c.starts) {
      EXPECT_EQ(server, nullptr) << "the admin interface must not start";
      if (::access((dir / "victim").c_str(), F_OK) == 0) {
        EXPECT_EQ(Contents(dir / "victim"), kVictimText) << "a link's target is never written";
      }
      EXPECT_NE(::access((dir / "made-through-the-link").c_str(), F_OK), 0);
      struct stat planted {};
      // lstat looks at the name itself and does not follow a link, so only a regular file of the
      // other user is compared here.
      if (::lstat(token_path.c_str(), &planted) == 0 && S_ISREG(planted.st_mode) &&
          planted.st_uid == kSomebodyElse) {
        EXPECT_EQ(Contents(token_path), kVictimText) << "another user's file is left alone";
      }
      ::chown(dir.path().c_str(), ::geteuid(), ::getegid());  // so the folder can be removed
      continue;
    }
    ASSERT_NE(server, nullptr);
    struct stat made {};
    // lstat would report a link as a link, so the regular-file check below also proves that the
    // name is not one.
    ASSERT_EQ(::lstat(token_path.c_str(), &made), 0);
    EXPECT_TRUE(S_ISREG(made.st_mode));
    EXPECT_EQ(made.st_mode & 0777, 0600u) << "readable by its user only";
    EXPECT_EQ(made.st_uid, ::geteuid());
    EXPECT_EQ(Contents(token_path), server->admin_token() + "\n");
    // Destroying the server must come after its token was compared with the file, because the file
    // goes with it.
    server.reset();
    EXPECT_NE(::access(token_path.c_str(), F_OK), 0) << "removed when the server ends";
  }
}

}  // namespace
}  // namespace tb::server
