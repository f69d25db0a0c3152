// The store: writes are answered without waiting for the database file to reach the disk.
#include "server/database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "server/player.h"
#include "server/server_config.h"

namespace tb::server::testing {
namespace {

// A file system over the default one whose syncs of main database files wait while a gate is
// shut: the disk flush that only a checkpoint makes, held for as long as the test wants.
class GatedVfs {
 public:
  // Starts from a copy of the default file system and replaces only what opening a file needs; the
  // remaining entries stay those of the real one. It is registered as the default, so a database
  // opened afterwards goes through the gate without naming it.
  GatedVfs() {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.zName = "tb-gated";
    // SQLite allocates this many bytes for each open file: the File record first, then the room
    // the real file system needs for its own.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &Open;
    sqlite3_vfs_register(&vfs_, /*makeDflt=*/1);
  }
  // The gate is opened first so that a sync still held can go on. The real file system then
  // becomes the default again for later tests.
  ~GatedVfs() {
    SetShut(false);
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
  }

  void SetShut(bool shut) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      shut_ = shut;
    }
    changed_.notify_all();
  }
  // True once a sync is held at the gate (gives up after `bound`).
  bool SyncHeld(std::chrono::seconds bound) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate also covers a sync that reached the gate before this call, so its notification
    // cannot be missed.
    return changed_.wait_for(lock, bound, [this] { return held_ > 0; });
  }

 private:
  // `base` must stay the first member, because SQLite hands back a sqlite3_file pointer that Of
  // casts to a File. The real file's record begins right behind this one, at this + 1.
  struct File {
    sqlite3_file base;
    GatedVfs* vfs;
    bool main_db;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  static File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
  static sqlite3_file* Real(sqlite3_file* f) { return Of(f)->real(); }

  static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out) {
    auto* self = static_cast<GatedVfs*>(vfs->pAppData);
    File* f = Of(file);
    f->vfs = self;
    f->main_db = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    // SQLite calls xClose on a file whose pMethods is set even if opening it failed. The pointer
    // therefore stays null until the real open has succeeded and has methods to forward to.
    f->base.pMethods = nullptr;
    int rc = self->real_->xOpen(self->real_, name, f->real(), flags, out);
    if (rc == SQLITE_OK && f->real()->pMethods) f->base.pMethods = &kMethods;
    return rc;
  }

  // Only syncs of a main database file stop here; those of the log go straight through, as commits
  // may need them. The lock is released before the real sync runs, so a slow disk does not block
  // SetShut or SyncHeld.
  static int Sync(sqlite3_file* file, int flags) {
    File* f = Of(file);
    if (f->main_db) {
      GatedVfs* self = f->vfs;
      std::unique_lock<std::mutex> lock(self->mutex_);
      // Counted before the wait and announced at once, so SyncHeld can return while this thread is
      // still held.
      ++self->held_;
      self->changed_.notify_all();
      self->changed_.wait(lock, [self] { return !self->shut_; });
      --self->held_;
    }
    return f->real()->pMethods->xSync(f->real(), flags);
  }

  static const sqlite3_io_methods kMethods;

  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool shut_ = false;
  int held_ = 0;
};

// Passes a call on to the real file and expects the parameter to be named `f`. The ## drops the
// comma when there are no further arguments, as for xSectorSize.
#define TB_FORWARD(method, ...) Real(f)->pMethods->method(Real(f), ##__VA_ARGS__)
// The entries must follow the member order of sqlite3_io_methods. The leading 3 is the interface
// version, which tells SQLite that the shared-memory and xFetch entries are present; the
// write-ahead log normally needs the shared-memory ones.
const sqlite3_io_methods GatedVfs::kMethods = {
    3,
    [](sqlite3_file* f) {
      int rc = Real(f)->pMethods->xClose(Real(f));
      return rc;
    },
    [](sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return TB_FORWARD(xRead, p, n, o); },
    [](sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
      return TB_FORWARD(xWrite, p, n, o);
    },
    [](sqlite3_file* f, sqlite3_int64 size) { return TB_FORWARD(xTruncate, size); },
    &GatedVfs::Sync,
    [](sqlite3_file* f, sqlite3_int64* size) { return TB_FORWARD(xFileSize, size); },
    [](sqlite3_file* f, int level) { return TB_FORWARD(xLock, level); },
    [](sqlite3_file* f, int level) { return TB_FORWARD(xUnlock, level); },
    [](sqlite3_file* f, int* out) { return TB_FORWARD(xCheckReservedLock, out); },
    [](sqlite3_file* f, int op, void* arg) { return TB_FORWARD(xFileControl, op, arg); },
    [](sqlite3_file* f) { return TB_FORWARD(xSectorSize); },
    [](sqlite3_file* f) { return TB_FORWARD(xDeviceCharacteristics); },
    [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
      return TB_FORWARD(xShmMap, page, size, extend, out);
    },
    [](sqlite3_file* f, int offset, int n, int flags) {
      return TB_FORWARD(xShmLock, offset, n, flags);
    },
    [](sqlite3_file* f) { TB_FORWARD(xShmBarrier); },
    [](sqlite3_file* f, int remove) { return TB_FORWARD(xShmUnmap, remove); },
    [](sqlite3_file* f, sqlite3_int64 o, int n, void** out) {
      return TB_FORWARD(xFetch, o, n, out);
    },
    [](sqlite3_file* f, sqlite3_int64 o, void* p) { return TB_FORWARD(xUnfetch, o, p); },
};
#undef TB_FORWARD

TEST(Database, WritesAreAnsweredWhileACheckpointWaitsForTheDisk) {
  char pattern[] = "/tmp/tb-server-db-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  // Declared outside the block of the database, because the files opened through it use its
  // methods until the database is closed.
  GatedVfs vfs;
  constexpr int kWrites = 3000;  // each a few pages: well past any checkpoint threshold
  {
    // Within the log's limit (past it the writer starts the log over and waits for that).
    Database db(dir + "/server.sqlite", 256 * 1024 * 1024);
    // The table is made while the gate is still open, so the setup itself cannot be held.
    db.Write([](Conn& conn) { conn.Exec("CREATE TABLE filler(id INTEGER PRIMARY KEY, b BLOB)"); });
    vfs.SetShut(true);
    // The writes run on another thread so that this one can time them and open the gate if they
    // get stuck.
    auto writes = std::async(std::launch::async, [&] {
      // 3000 rows of 6000 bytes are 18,000,000 bytes of data, far below the 256 MiB limit given to
      // the database above.
      const std::string blob(6000, 'x');
      for (int i = 0; i < kWrites; ++i) {
        db.Write([&](Conn& conn) {
          Stmt s = conn.Prepare("INSERT INTO filler(b) VALUES(?)");
          s.BindBlob(1, blob.data(), blob.size());
          s.Run();
        });
      }
    });
    // A write that waited for the flush would wait as long as the gate stays shut; this bound
    // only ends the test when that happens.
    const bool answered = writes.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // A failure here must not leave the test, since the gate still has to be opened for the writer
    // to finish.
    EXPECT_TRUE(answered) << "a write waited for the checkpoint's disk flush";
    // Without a sync held at the gate the fast writes would prove nothing, as there would have
    // been no flush to wait for.
    EXPECT_TRUE(vfs.SyncHeld(std::chrono::seconds(20))) << "no checkpoint ran beside the writes";
    // Opened before get, which would otherwise wait forever for a writer stuck behind the gate.
    vfs.SetShut(false);
    writes.get();
    Stmt count = db.Reader().Prepare("SELECT COUNT(*) FROM filler");
    ASSERT_TRUE(count.Step());
    EXPECT_EQ(count.Int(0), kWrites);
  }
  std::filesystem::remove_all(dir);
}

// Every member of a player comes back from the table as it was saved, each from its own column.
TEST(Database, APlayerSavedWithEveryFigureDistinctLoadsTheSame) {
  char pattern[] = "/tmp/tb-server-db-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  {
    Database db(dir + "/server.sqlite");
    ServerConfig config = ServerConfig::Load(ServerConfig::DefaultPath());
    // Other statements read these columns by name, so each must hold its own figure.
    const std::vector<std::pair<const char*, int64_t Player::*>> figures = {
        {"heart_num", &Player::heart_num},
        {"heart_since", &Player::heart_since},
        {"coin", &Player::coin},
        {"balance", &Player::balance},
        {"extra_moves", &Player::extra_moves},
        {"packages", &Player::packages},
        {"extra_time", &Player::extra_time},
        {"bomb", &Player::bomb},
        {"free_move", &Player::free_move},
        {"explode_area", &Player::explode_area},
        {"multicolor_candy", &Player::multicolor_candy},
        {"stripes", &Player::stripes},
        {"marmalade", &Player::marmalade},
        {"game_node", &Player::game_node},
        {"created_at", &Player::created_at},
        {"sign_streak", &Player::sign_streak},
        {"sign_last_day", &Player::sign_last_day},
        {"review_due_at", &Player::review_due_at},
    };
    Player saved;
    db.Write([&](Conn& conn) {
      // The hash has a NUL in the middle and its length is given as 3, so storing it as text that
      // ends at the first NUL would lose two bytes and be noticed.
      Player p = Player::Create(conn, config, 1000, std::string("\x01\x00\x02", 3));
      // The 18 figures get 101 to 118 in the order of the list, so coin is 103 and balance 104.
      // Two columns mixed up can then never look right by chance.
      int64_t next = 101;
      for (const auto& [column, figure] : figures) p.*figure = next++;
      p.login_state = 7;
      p.tpid = "fb-1";
      p.tpname = "Ann";
      p.tpicon = "https://example.com/a.png";
      p.wechat_qr = "qr";
      p.invited_by = 99;
      p.last_device = "dev";
      p.Save(conn);
      // Copied after Save, so `saved` is the player as it stood when written, including the uid
      // that the reads below look up.
      saved = p;
    });
    std::optional<Player> loaded = Player::Load(db.Reader(), saved.uid);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(*loaded == saved);
    EXPECT_EQ(loaded->token_hash, std::string("\x01\x00\x02", 3));
    for (const auto& [column, figure] : figures) {
      // A column name cannot be a bound parameter, so it is joined into the statement; the names
      // come only from the list above. Reading with plain SQL catches a swap that Save and Load
      // both make, which the comparison of whole players would miss.
      const std::string sql = std::string("SELECT ") + column + " FROM players WHERE uid = ?";
      sqlite3_stmt* raw = nullptr;
      sqlite3* handle = db.Reader().handle();
      ASSERT_EQ(sqlite3_prepare_v2(handle, sql.c_str(), -1, &raw, nullptr), SQLITE_OK);
      sqlite3_bind_int64(raw, 1, saved.uid);
      ASSERT_EQ(sqlite3_step(raw), SQLITE_ROW);
      EXPECT_EQ(sqlite3_column_int64(raw, 0), saved.*figure) << column;
      // Finalized in each round, because a statement left open after returning a row keeps its
      // read going and would hinder closing the database.
      sqlite3_finalize(raw);
    }
    // The lookup by account must find the same row as the lookup by uid, with all its members.
    std::optional<Player> by_account = Player::LoadByTpid(db.Reader(), "fb-1");
    ASSERT_TRUE(by_account);
    EXPECT_TRUE(*by_account == saved);

    // Absent parts stay absent.
    db.Write([&](Conn& conn) {
      // The row already holds "fb-1" and 99, so saving again has to clear these columns and not
      // merely skip the absent members.
      saved.tpid.reset();
      saved.invited_by.reset();
      saved.Save(conn);
    });
    loaded = Player::Load(db.Reader(), saved.uid);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->tpid);
    EXPECT_FALSE(loaded->invited_by);
    EXPECT_TRUE(*loaded == saved);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tb::server::testing
