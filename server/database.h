#pragma once

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tb::server {

class DbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One prepared statement, reset for reuse when it goes out of scope. Values are only ever bound,
// never pasted into the SQL text.
class Stmt {
 public:
  explicit Stmt(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~Stmt();
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  Stmt& Bind(int index, int64_t value);
  Stmt& Bind(int index, std::string_view value);
  // For text that outlives the statement's step (no copy is made).
  Stmt& BindKept(int index, const std::string& value);
  Stmt& BindBlob(int index, const void* data, size_t size);
  Stmt& BindNull(int index);

  // True while a row is available.
  bool Step();
  // Runs a statement that returns no rows.
  void Run();

  int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string Text(int column) const;
  std::string Blob(int column) const;
  bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

 private:
  sqlite3_stmt* stmt_;
};

// One SQLite connection with its cache of prepared statements. Not shared between threads.
class Conn {
 public:
  Conn(const std::string& path, bool create_schema);
  ~Conn();
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;

  // The statement for this SQL text, prepared once per connection.
  Stmt Prepare(const char* sql);
  void Exec(const char* sql);
  int64_t LastInsertId() const { return sqlite3_last_insert_rowid(db_); }
  sqlite3* handle() const { return db_; }
  int Changes() const { return sqlite3_changes(db_); }

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<const char*, sqlite3_stmt*> cache_;
};

// The server's store: WAL mode, one connection per thread. All writes run on one writer thread,
// and writes that arrive together are committed together (group commit); when one of them fails,
// the others are committed one by one without it. Write() returns only after the
// COMMIT, so an answer built from it is never sent for data that a crash could lose.
// Checkpoints (copying the log into the database file and flushing it to disk) run on a thread
// of their own with its own connection, so no write waits for the disk. Under writes that never
// pause those checkpoints cannot start the log over; once it reaches half of `log_limit_bytes`
// the writer copies it back itself between two batches and starts it over, so the log file stays
// below that limit under any steady load.
class Database {
 public:
  static constexpr size_t kDefaultLogLimitBytes = 64 * 1024 * 1024;
  explicit Database(std::string path, size_t log_limit_bytes = kDefaultLogLimitBytes);
  ~Database();

  const std::string& path() const { return path_; }

  // This thread's connection, for reads outside a write transaction.
  Conn& Reader();
  // Runs fn in a write transaction; an exception undoes fn's changes and propagates. fn may run
  // more than once (see RunBatch), so it must act only through the connection and its own result.
  void Write(const std::function<void(Conn&)>& fn);

 private:
  struct Job;
  void WriterLoop();
  void RunBatch(const std::vector<Job*>& batch);
  void CheckpointLoop();
  void StartLogOver(Conn& conn);
  static int OnCommit(void* self, sqlite3* db, const char* name, int log_frames);

  std::string path_;
  uint64_t id_;
  size_t log_limit_bytes_;
  int restart_frames_ = 0;  // log frames at which the writer starts the log over
  std::mutex queue_mutex_;
  std::condition_variable work_;
  std::vector<Job*> queue_;
  bool stopping_ = false;
  std::thread writer_;

  std::mutex checkpoint_mutex_;
  std::condition_variable checkpoint_due_;
  bool checkpoint_wanted_ = false;
  bool checkpoint_stopping_ = false;
  std::atomic<int> log_frames_{0};  // frames in the log after the last commit
  bool wal_hooked_ = false;         // writer thread only
  std::thread checkpointer_;
};

}  // namespace tb::server
