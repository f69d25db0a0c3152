/*
 * Checks how command-line arguments become server options and the exact text that a refusal gives
 * back. Refused argument lists go through ParseServerOptions one by one and the error string is
 * compared in full; accepted ones have their parsed fields read back. DatabaseFolderProblem is
 * tested apart from parsing: it takes a database path and returns a complaint, or an empty string
 * when the folder will do. That test works on real paths in a temporary folder.
 */
#include "server/server_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/harness/temp_dir.h"

namespace tb::server {
namespace {

struct Refused {
  std::vector<std::string> args;
  std::string message;
};

TEST(ServerOptions, ARefusedArgumentIsNamedWithItsValue) {
  // A missing value and an unusable one get different messages for --port: no value gives "takes a
  // port number", while an empty string is quoted back as not a port. The twenty-digit port is
  // larger than a 64-bit integer holds, and "80x" starts with a valid number, so neither overflow
  // nor trailing characters may slip through.
  const Refused cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"--port", "99999"}, "--port 99999: not a port number (0 to 65535)"},
      {{"--port", "65536"}, "--port 65536: not a port number (0 to 65535)"},
      {{"--port", "abc"}, "--port abc: not a port number (0 to 65535)"},
      {{"--port", "-1"}, "--port -1: not a port number (0 to 65535)"},
      {{"--port", "80x"}, "--port 80x: not a port number (0 to 65535)"},
      {{"--port", ""}, "--port : not a port number (0 to 65535)"},
      {{"--port", "99999999999999999999"},
       "--port 99999999999999999999: not a port number (0 to 65535)"},
      {{"--port"}, "--port takes a port number (0 to 65535)"},
      {{"--db"}, "--db takes a file name"},
      {{"--db", ""}, "--db takes a file name"},
      {{"--config"}, "--config takes a file name"},
      {{"--host"}, "--host takes an address"},
      {{"--web"}, "--web takes a folder"},
      {{"--web", ""}, "--web takes a folder"},
      {{"--port", "8080", "--verbose"}, "unknown option --verbose"},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.message);
    // Declared inside the loop so that each case starts with an empty message and cannot pass on
    // the text of the case before.
    std::string error;
    EXPECT_FALSE(ParseServerOptions(c.args, error));
    EXPECT_EQ(error, c.message);
  }
}

TEST(ServerOptions, ThePortsAtTheEndsOfTheRangeAndEveryOptionAreTaken) {
  std::string error;
  for (const char* port : {"0", "65535"}) {
    auto o = ParseServerOptions({"--port", port}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->port, std::stoi(port));
  }
  // --admin takes no value; placing it before --port shows that it does not swallow the next
  // argument.
  auto o = ParseServerOptions({"--host", "0.0.0.0", "--db", "p.sqlite", "--config", "c.json",
                               "--admin", "--port", "18450", "--web", "build/web/app"},
                              error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->host, "0.0.0.0");
  EXPECT_EQ(o->db, "p.sqlite");
  EXPECT_EQ(o->config, "c.json");
  EXPECT_TRUE(o->admin);
  EXPECT_EQ(o->port, 18450);
  EXPECT_EQ(o->web, "build/web/app");
}

TEST(ServerOptions, TheDatabaseFolderMustExistAndIsNeverMade) {
  const testing::TempDir temp;
  const std::filesystem::path dir = temp.path();
  const std::string missing = (dir / "nonexistent" / "dir" / "x.sqlite").string();
  // The message names the file's immediate parent, not the first folder missing above it.
  EXPECT_EQ(DatabaseFolderProblem(missing), "--db " + missing + ": the folder " +
                                                (dir / "nonexistent" / "dir").string() +
                                                " does not exist");
  EXPECT_FALSE(std::filesystem::exists(dir / "nonexistent"));

  std::ofstream(dir / "file") << "x";
  const std::string under_file = (dir / "file" / "x.sqlite").string();
  EXPECT_EQ(DatabaseFolderProblem(under_file),
            "--db " + under_file + ": the folder " + (dir / "file").string() + " is not a folder");

  EXPECT_EQ(DatabaseFolderProblem((dir / "x.sqlite").string()), "");
  // A bare file name has no parent path, which has to count as the current folder and not as a
  // missing one.
  EXPECT_EQ(DatabaseFolderProblem("x.sqlite"), "") << "the working folder";
}

}  // namespace
}  // namespace tb::server
