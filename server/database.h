#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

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
  int Changes() const { return sqlite3_changes(db_); }

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<const char*, sqlite3_stmt*> cache_;
};

// The server's store: WAL mode, one connection per thread, one writer at a time. A write
// transaction is committed before its function's result reaches the caller, so an answer built
// from it is never sent for data that a crash could lose.
class Database {
 public:
  explicit Database(std::string path);
  ~Database();

  const std::string& path() const { return path_; }

  // This thread's connection, for reads outside a write transaction.
  Conn& Reader();
  // Runs fn inside BEGIN IMMEDIATE ... COMMIT; any exception rolls back and propagates.
  void Write(const std::function<void(Conn&)>& fn);

 private:
  std::string path_;
  uint64_t id_;
  std::mutex write_mutex_;
};

}  // namespace tb::server
