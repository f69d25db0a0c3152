#include "server/database.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <map>
#include <thread>
#include <vector>

#include "server/secrets.h"

namespace tb::server {
namespace {

const char* const kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS players(
  uid INTEGER PRIMARY KEY,
  token_hash BLOB,
  invite_code TEXT NOT NULL UNIQUE,
  tpid TEXT, tpname TEXT NOT NULL DEFAULT '', tpicon TEXT NOT NULL DEFAULT '',
  login_state INTEGER NOT NULL DEFAULT 0,
  heart_num INTEGER NOT NULL, heart_since INTEGER NOT NULL,
  coin INTEGER NOT NULL, balance INTEGER NOT NULL,
  extra_moves INTEGER NOT NULL, packages INTEGER NOT NULL, extra_time INTEGER NOT NULL,
  bomb INTEGER NOT NULL, free_move INTEGER NOT NULL, explode_area INTEGER NOT NULL,
  multicolor_candy INTEGER NOT NULL, stripes INTEGER NOT NULL, marmalade INTEGER NOT NULL,
  game_node INTEGER NOT NULL,
  wechat_qr TEXT NOT NULL DEFAULT '',
  invited_by INTEGER,
  created_at INTEGER NOT NULL,
  last_device TEXT NOT NULL DEFAULT '',
  sign_streak INTEGER NOT NULL DEFAULT 0, sign_last_day INTEGER NOT NULL DEFAULT -1,
  review_due_at INTEGER NOT NULL DEFAULT 0);
CREATE UNIQUE INDEX IF NOT EXISTS players_tpid ON players(tpid) WHERE tpid IS NOT NULL;
CREATE TABLE IF NOT EXISTS devices(device_key TEXT PRIMARY KEY, uid INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS daily(uid INTEGER, day INTEGER, key TEXT, value INTEGER NOT NULL,
  PRIMARY KEY(uid, day, key)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS levels(uid INTEGER, level INTEGER, passed_at INTEGER NOT NULL,
  reward_claimed INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(uid, level)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS attempts(uid INTEGER PRIMARY KEY, level INTEGER NOT NULL,
  continues INTEGER NOT NULL, open INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS answers(uid INTEGER, path TEXT, uuid TEXT, reply TEXT NOT NULL,
  PRIMARY KEY(uid, path, uuid)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS orders(order_id TEXT PRIMARY KEY, uid INTEGER NOT NULL,
  product_id TEXT NOT NULL, credited_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS cash_log(id INTEGER PRIMARY KEY, uid INTEGER NOT NULL,
  reward_num INTEGER NOT NULL, reward_name TEXT NOT NULL, remark TEXT NOT NULL,
  time INTEGER NOT NULL, type INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS cash_log_uid ON cash_log(uid, time);
CREATE TABLE IF NOT EXISTS exchanges(id INTEGER PRIMARY KEY, uid INTEGER NOT NULL,
  way_id INTEGER NOT NULL, card_id INTEGER NOT NULL, item_id TEXT NOT NULL,
  point INTEGER NOT NULL, price TEXT NOT NULL, coins INTEGER NOT NULL,
  account TEXT NOT NULL, status INTEGER NOT NULL,
  created_at INTEGER NOT NULL, due_at INTEGER NOT NULL, settled_at INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS exchanges_uid ON exchanges(uid, status, due_at);
CREATE TABLE IF NOT EXISTS device_invites(device_key TEXT PRIMARY KEY, accepted INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS uploads(name TEXT PRIMARY KEY, uid INTEGER NOT NULL,
  mime TEXT NOT NULL, bytes BLOB NOT NULL);
)SQL";

std::atomic<uint64_t> next_database_id{1};
constexpr int kBusyTimeoutMs = 5000;

// Log frames (pages) that make a checkpoint worth starting at once; smaller logs are copied back
// at the next quiet moment.
constexpr int kCheckpointFrames = 1000;
constexpr std::chrono::milliseconds kCheckpointQuietInterval{500};
// How long the writer waits for readers to let the log be copied in full before it goes on.
constexpr std::chrono::milliseconds kLogOverWait{1000};

struct ConnRegistry {
  std::mutex mutex;
  std::map<uint64_t, std::map<std::thread::id, std::unique_ptr<Conn>>> by_db;
};

ConnRegistry& Registry() {
  static ConnRegistry* registry = new ConnRegistry();  // outlives every thread's last use
  return *registry;
}

struct CachedConn {
  uint64_t db_id = 0;
  Conn* conn = nullptr;
};
thread_local CachedConn cached_conn;

}  // namespace

Stmt::~Stmt() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

Stmt& Stmt::Bind(int index, int64_t value) {
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

Stmt& Stmt::Bind(int index, std::string_view value) {
  sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  return *this;
}

Stmt& Stmt::BindKept(int index, const std::string& value) {
  sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
  return *this;
}

Stmt& Stmt::BindBlob(int index, const void* data, size_t size) {
  sqlite3_bind_blob(stmt_, index, data, static_cast<int>(size), SQLITE_TRANSIENT);
  return *this;
}

Stmt& Stmt::BindNull(int index) {
  sqlite3_bind_null(stmt_, index);
  return *this;
}

bool Stmt::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw DbError(std::string("SQLite: ") + sqlite3_errmsg(sqlite3_db_handle(stmt_)));
}

void Stmt::Run() {
  while (Step()) {
  }
}

std::string Stmt::Text(int column) const {
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  if (!text) return {};
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::string Stmt::Blob(int column) const {
  const void* data = sqlite3_column_blob(stmt_, column);
  if (!data) return {};
  return std::string(static_cast<const char*>(data),
                     static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

Conn::Conn(const std::string& path, bool create_schema) {
  int rc =
      sqlite3_open_v2(path.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw DbError("cannot open the database " + path + ": " + message);
  }
  // Writers never wait on each other (one at a time in this process); the time-out only covers
  // checkpoints and another process holding the file.
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  Exec("PRAGMA journal_mode=WAL");
  // Committed transactions survive the process being killed; only a power loss may lose the
  // last ones, which a development server accepts for its speed.
  Exec("PRAGMA synchronous=NORMAL");
  Exec("PRAGMA foreign_keys=OFF");
  // A checkpoint on a committing connection would hold up every answer waiting on the writer;
  // the store's own checkpoint thread does them instead (Database::CheckpointLoop).
  Exec("PRAGMA wal_autocheckpoint=0");
  // The log file is cut back to this size whenever it starts over.
  Exec("PRAGMA journal_size_limit=16777216");
  if (create_schema) Exec(kSchema);
}

Conn::~Conn() {
  for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

Stmt Conn::Prepare(const char* sql) {
  auto it = cache_.find(sql);
  if (it != cache_.end()) return Stmt(it->second);
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
    throw DbError(std::string("SQLite cannot prepare a statement: ") + sqlite3_errmsg(db_));
  }
  cache_.emplace(sql, stmt);
  return Stmt(stmt);
}

void Conn::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw DbError("SQLite: " + message);
  }
}

Database::Database(std::string path, size_t log_limit_bytes)
    : path_(std::move(path)), id_(next_database_id++), log_limit_bytes_(log_limit_bytes) {
  Conn schema(path_, true);  // fails early, with the file's name, if the file is unusable
  {
    Stmt page = schema.Prepare("PRAGMA page_size");
    page.Step();
    // A frame is a page and its 24-byte header; half the limit leaves room for the batch on top.
    restart_frames_ = static_cast<int>(log_limit_bytes_ / 2 / (page.Int(0) + 24));
  }
  Stmt s = schema.Prepare("INSERT OR IGNORE INTO meta(key, value) VALUES('page_secret', ?)");
  s.Bind(1, ToHex(RandomBytes(32)));
  s.Run();
  writer_ = std::thread([this] { WriterLoop(); });
  checkpointer_ = std::thread([this] { CheckpointLoop(); });
}

Database::~Database() {
  {
    std::lock_guard<std::mutex> lock(queue_mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  writer_.join();
  {
    std::lock_guard<std::mutex> lock(checkpoint_mutex_);
    checkpoint_stopping_ = true;
  }
  checkpoint_due_.notify_all();
  checkpointer_.join();
  ConnRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  registry.by_db.erase(id_);
}

Conn& Database::Reader() {
  if (cached_conn.db_id == id_) return *cached_conn.conn;
  ConnRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  std::unique_ptr<Conn>& slot = registry.by_db[id_][std::this_thread::get_id()];
  if (!slot) slot = std::make_unique<Conn>(path_, false);
  cached_conn = {id_, slot.get()};
  return *slot;
}

struct Database::Job {
  const std::function<void(Conn&)>* fn;
  std::promise<void> finished;
};

void Database::Write(const std::function<void(Conn&)>& fn) {
  Job job{&fn, {}};
  std::future<void> finished = job.finished.get_future();
  {
    std::lock_guard<std::mutex> lock(queue_mutex_);
    queue_.push_back(&job);
  }
  work_.notify_one();
  finished.get();  // rethrows what the job threw, or the COMMIT's failure
}

void Database::WriterLoop() {
  std::unique_lock<std::mutex> lock(queue_mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, with nothing left to write
    std::vector<Job*> batch;
    batch.swap(queue_);
    lock.unlock();
    RunBatch(batch);
    if (log_frames_.load() >= restart_frames_) StartLogOver(Reader());
    lock.lock();
  }
}

int Database::OnCommit(void* self, sqlite3*, const char*, int log_frames) {
  auto* db = static_cast<Database*>(self);
  const int before = db->log_frames_.exchange(log_frames);
  if (log_frames >= kCheckpointFrames && before < kCheckpointFrames) {
    {
      std::lock_guard<std::mutex> lock(db->checkpoint_mutex_);
      db->checkpoint_wanted_ = true;
    }
    db->checkpoint_due_.notify_one();
  }
  return SQLITE_OK;
}

void Database::CheckpointLoop() {
  Conn conn(path_, false);
  int checkpointed_at = 0;  // the log's frame count when the last checkpoint began
  std::unique_lock<std::mutex> lock(checkpoint_mutex_);
  for (;;) {
    checkpoint_due_.wait_for(lock, kCheckpointQuietInterval,
                             [this] { return checkpoint_stopping_ || checkpoint_wanted_; });
    if (checkpoint_stopping_) return;
    const int frames = log_frames_.load();
    const bool due = checkpoint_wanted_ || frames != checkpointed_at;
    checkpoint_wanted_ = false;
    if (!due) continue;
    checkpointed_at = frames;
    lock.unlock();
    // PASSIVE copies what no reader still needs and never waits for the writer or the readers;
    // what it leaves is taken by the next round.
    int rc = sqlite3_wal_checkpoint_v2(conn.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                       nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
      std::fprintf(stderr, "error: checkpoint of %s failed: %s\n", path_.c_str(),
                   sqlite3_errmsg(conn.handle()));
    }
    lock.lock();
  }
}

void Database::StartLogOver(Conn& conn) {
  // Nothing is written meanwhile (this is the writer). RESTART copies every frame, then waits
  // for the readers still reading frames of the log; readers that begin after the copy read the
  // database file alone, so they never keep it waiting. It is asked without the busy time-out,
  // again and again, rather than left to the time-out's growing sleeps. Every committed frame is
  // copied before the log is reused, so nothing that was answered can be lost.
  sqlite3_busy_timeout(conn.handle(), 0);
  const auto give_up = std::chrono::steady_clock::now() + kLogOverWait;
  for (;;) {
    const int rc = sqlite3_wal_checkpoint_v2(conn.handle(), nullptr, SQLITE_CHECKPOINT_RESTART,
                                             nullptr, nullptr);
    if (rc == SQLITE_OK) break;
    if (rc != SQLITE_BUSY) {
      std::fprintf(stderr, "error: starting the log of %s over failed: %s\n", path_.c_str(),
                   sqlite3_errmsg(conn.handle()));
      break;
    }
    if (std::chrono::steady_clock::now() >= give_up) break;  // tried again after the next batch
    std::this_thread::yield();
  }
  sqlite3_busy_timeout(conn.handle(), kBusyTimeoutMs);
}

void Database::RunBatch(const std::vector<Job*>& batch) {
  Conn& conn = Reader();
  if (!wal_hooked_) {
    sqlite3_wal_hook(conn.handle(), &Database::OnCommit, this);
    wal_hooked_ = true;
  }
  auto commit_each = [&](const std::vector<Job*>& jobs) -> std::exception_ptr {
    try {
      conn.Exec("BEGIN IMMEDIATE");
      for (Job* j : jobs) (*j->fn)(conn);
      conn.Exec("COMMIT");
      return nullptr;
    } catch (...) {
      std::exception_ptr failed = std::current_exception();
      try {
        conn.Exec("ROLLBACK");
      } catch (const DbError&) {
        // The failure already ended the transaction.
      }
      return failed;
    }
  };
  // The whole batch in one transaction; if any job fails, every job runs again in a
  // transaction of its own, so only the failing one is refused. A job only reads and writes the
  // database and its own result, so running it again gives the answer it would have given.
  if (!commit_each(batch)) {
    for (Job* j : batch) j->finished.set_value();
    return;
  }
  for (Job* j : batch) {
    if (std::exception_ptr failed = commit_each({j})) {
      j->finished.set_exception(failed);
    } else {
      j->finished.set_value();
    }
  }
}

}  // namespace tb::server
