// The write-ahead log stays below its limit under writes that never pause, beside readers that
// never pause either, and loses nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "server/database.h"
#include "tests/harness/temp_dir.h"

namespace tb::server {
namespace {

// Pushes inserts from four threads through one Database while two more threads keep counting rows,
// and samples the size of the "-wal" file meanwhile. The largest sample is held against the limit
// and the final row count against the number of inserts. FileSize answers 0 for a file it cannot
// stat, so a look before the log exists does no harm.
off_t FileSize(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_size : 0;
}

TEST(LogLimit, TheLogStaysBelowItsLimitUnderSteadyWritesAndReadsAndKeepsEveryWrite) {
  tb::testing::TempDir dir;
  const std::string path = dir / "server.sqlite";
  constexpr size_t kLimit = 2 * 1024 * 1024;
  constexpr int kWriters = 4, kWritesEach = 500;  // about 8 MB written: four times the limit
  off_t largest = 0;
  {
    Database db(path, kLimit);
    db.Write([](Conn& conn) { conn.Exec("CREATE TABLE filler(id INTEGER PRIMARY KEY, b BLOB)"); });
    std::atomic<bool> writing{true};
    std::vector<std::thread> threads;
    for (int r = 0; r < 2; ++r) {
      threads.emplace_back([&] {
        while (writing) {
          // The statement is made anew in each round, so its read ends there; a read left open
          // would keep SQLite from reusing the log.
          Stmt s = db.Reader().Prepare("SELECT COUNT(*) FROM filler");
          s.Step();
        }
      });
    }
    std::vector<std::thread> writers;
    const std::string blob(4000, 'x');
    for (int w = 0; w < kWriters; ++w) {
      writers.emplace_back([&] {
        for (int i = 0; i < kWritesEach; ++i) {
          db.Write([&](Conn& conn) {
            Stmt s = conn.Prepare("INSERT INTO filler(b) VALUES(?)");
            s.BindBlob(1, blob.data(), blob.size());
            s.Run();
          });
        }
      });
    }
    for (int i = 0; i < kWriters * kWritesEach / 10; ++i) {
      largest = std::max(largest, FileSize(path + "-wal"));
      std::this_thread::yield();
    }
    // Writers are joined before the flag drops, so reads last as long as the writes. Joining the
    // readers first would wait forever.
    for (std::thread& t : writers) t.join();
    writing = false;
    for (std::thread& t : threads) t.join();
    // The 200 samples may be over before the writers finish, so the final size is taken too.
    largest = std::max(largest, FileSize(path + "-wal"));
    Stmt count = db.Reader().Prepare("SELECT COUNT(*) FROM filler");
    ASSERT_TRUE(count.Step());
    EXPECT_EQ(count.Int(0), kWriters * kWritesEach) << "every answered write is kept";
  }
  EXPECT_LE(largest, static_cast<off_t>(kLimit));
  EXPECT_GT(largest, 0) << "the log was looked at while it was written";
}

}  // namespace
}  // namespace tb::server
