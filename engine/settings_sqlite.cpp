#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

#include "common/xdg.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace tb {

namespace {

// Stored beside each value, so a key read with another type than it was written with is told
// apart from a value that happens to convert.
enum class ValueType : int { kInt = 0, kFloat = 1, kText = 2 };

// Marks a file as ours; anything else that is a database is not silently taken over.
constexpr int kSchemaVersion = 1;

// One prepared statement, reset after every use so it holds no lock between calls.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) {
      error_ = sqlite3_errmsg(db);
      stmt_ = nullptr;
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  const std::string& error() const { return error_; }
  sqlite3_stmt* get() const { return stmt_; }

  // Resets the statement when the caller is done with its rows.
  class Use {
   public:
    explicit Use(const Statement& statement) : stmt_(statement.stmt_) {}
    ~Use() {
      sqlite3_reset(stmt_);
      sqlite3_clear_bindings(stmt_);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    sqlite3_stmt* operator->() const { return stmt_; }
    sqlite3_stmt* get() const { return stmt_; }

   private:
    sqlite3_stmt* stmt_;
  };

 private:
  sqlite3_stmt* stmt_ = nullptr;
  std::string error_;
};

void BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

bool IsDamageCode(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Outcome of opening the file: usable, damaged (it must be moved aside), or unusable for a
// reason that is not the file's content (permissions, a full disk, another process's lock),
// which must never cost the player the file.
struct OpenResult {
  enum class Kind { kOk, kDamaged, kFailed } kind = Kind::kFailed;
  sqlite3* db = nullptr;
  std::string why;
};

class Opener {
 public:
  // With an `image`, the store opens from those bytes in memory and `path` only names it.
  explicit Opener(const std::string& path, const std::string* image = nullptr)
      : path_(path), image_(image) {}

  OpenResult Open() {
    OpenResult result;
    const int rc = sqlite3_open_v2(image_ ? ":memory:" : path_.c_str(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    if (image_) {
      if (auto failed = LoadImage()) return *failed;
    }
    sqlite3_extended_result_codes(db_, 1);
    // SQLite falls back to reading a file it may not write; this store must write.
    if (sqlite3_db_readonly(db_, "main") == 1)
      return Fail(SQLITE_READONLY, "the file is read-only");
    // Another instance of the game may hold the write lock for a moment.
    sqlite3_busy_timeout(db_, 2000);

    if (auto failed = CheckIntegrity()) return *failed;
    if (auto failed = CheckSchema()) return *failed;
    // WAL with a full sync: each write is one commit that survives a crash of the process and,
    // with the sync, a loss of power.
    if (auto failed = Run("PRAGMA journal_mode=WAL")) return *failed;
    if (auto failed = Run("PRAGMA synchronous=FULL")) return *failed;
    result.kind = OpenResult::Kind::kOk;
    result.db = db_;
    db_ = nullptr;
    return result;
  }

  ~Opener() { sqlite3_close_v2(db_); }

 private:
  OpenResult Fail(int code, const std::string& why) {
    OpenResult result;
    result.kind = IsDamageCode(code) ? OpenResult::Kind::kDamaged : OpenResult::Kind::kFailed;
    result.why = why;
    return result;
  }
  OpenResult Damaged(const std::string& why) {
    OpenResult result;
    result.kind = OpenResult::Kind::kDamaged;
    result.why = why;
    return result;
  }

  std::optional<OpenResult> Run(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      }
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK) return Fail(rc, sqlite3_errmsg(db_));
    return std::nullopt;
  }

  std::optional<OpenResult> CheckIntegrity() {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &stmt, nullptr);
    std::string verdict;
    if (rc == SQLITE_OK) {
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        if (verdict.empty() && text) verdict = reinterpret_cast<const char*>(text);
      }
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK) return Fail(rc, sqlite3_errmsg(db_));
    if (verdict != "ok") return Damaged("integrity check: " + verdict);
    return std::nullopt;
  }

  std::optional<OpenResult> CheckSchema() {
    int version = -1;
    if (auto failed = ReadInt("PRAGMA user_version", version)) return *failed;
    int objects = -1;
    if (auto failed = ReadInt("SELECT count(*) FROM sqlite_master", objects)) return *failed;
    if (version == 0 && objects == 0) return CreateSchema();
    if (version != kSchemaVersion) {
      return Damaged("not a settings store (schema version " + std::to_string(version) + ")");
    }
    int matching = -1;
    if (auto failed = ReadInt(
            "SELECT count(*) FROM pragma_table_info('settings') WHERE "
            "(cid = 0 AND name = 'key') OR (cid = 1 AND name = 'type') OR (cid = 2 AND name = "
            "'value')",
            matching)) {
      return *failed;
    }
    int columns = -1;
    if (auto failed = ReadInt("SELECT count(*) FROM pragma_table_info('settings')", columns)) {
      return *failed;
    }
    if (matching != 3 || columns != 3) return Damaged("the settings table has the wrong columns");
    return std::nullopt;
  }

  std::optional<OpenResult> CreateSchema() {
    const std::string mark = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
    if (auto failed = Run("BEGIN IMMEDIATE")) return *failed;
    for (const char* sql : {"CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, "
                            "type INTEGER NOT NULL, value)",
                            mark.c_str(), "COMMIT"}) {
      if (auto failed = Run(sql)) {
        Run("ROLLBACK");
        failed->why = "cannot create the settings table: " + failed->why;
        return failed;
      }
    }
    return std::nullopt;
  }

  std::optional<OpenResult> ReadInt(const char* sql, int& out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(stmt);
      if (rc == SQLITE_ROW) {
        out = sqlite3_column_int(stmt, 0);
        rc = SQLITE_OK;
      }
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK) return Fail(rc, sqlite3_errmsg(db_));
    return std::nullopt;
  }

  std::optional<OpenResult> LoadImage() {
    const sqlite3_int64 size = static_cast<sqlite3_int64>(image_->size());
    auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(image_->size() + 1));
    if (!bytes) return Fail(SQLITE_NOMEM, sqlite3_errstr(SQLITE_NOMEM));
    std::memcpy(bytes, image_->data(), image_->size());
    // A file in WAL mode says so in its header (bytes 18 and 19), and memory has no place for
    // a write-ahead log: the image opens in rollback mode, which reads the same pages.
    if (image_->size() >= 20 && bytes[18] == 2 && bytes[19] == 2) bytes[18] = bytes[19] = 1;
    const int rc =
        sqlite3_deserialize(db_, "main", bytes, size, size + 1,
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
    if (rc != SQLITE_OK) return Fail(rc, sqlite3_errmsg(db_));
    return std::nullopt;
  }

  std::string path_;
  const std::string* image_;
  sqlite3* db_ = nullptr;
};

// Gives the damaged file a name of its own, never replacing an earlier one. Empty on failure.
std::string MoveAside(const std::string& path, std::string& why) {
  const std::string stem = path + ".damaged-" + std::to_string(std::time(nullptr));
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string aside = attempt == 0 ? stem : stem + "-" + std::to_string(attempt);
    // link() refuses an existing name where rename() would replace it.
    if (::link(path.c_str(), aside.c_str()) != 0) {
      if (errno == EEXIST) continue;
      why = "cannot keep " + path + " as " + aside + ": " + std::strerror(errno);
      return {};
    }
    if (::unlink(path.c_str()) != 0) {
      why = "cannot remove " + path + " after keeping it as " + aside + ": " + std::strerror(errno);
      ::unlink(aside.c_str());
      return {};
    }
    // A write-ahead log left beside the damaged file belongs to it; a fresh store must not
    // replay it.
    for (const char* suffix : {"-wal", "-journal"}) {
      const std::string side = path + suffix;
      if (::access(side.c_str(), F_OK) == 0) ::rename(side.c_str(), (aside + suffix).c_str());
    }
    ::unlink((path + "-shm").c_str());
    return aside;
  }
  why = "too many damaged copies of " + path + " already";
  return {};
}

// One open file with its prepared statements.
struct Connection {
  explicit Connection(sqlite3* handle)
      : db(handle),
        select(db, "SELECT type, value FROM settings WHERE key = ?1"),
        upsert(db,
               "INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
               "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"),
        has(db, "SELECT 1 FROM settings WHERE key = ?1"),
        erase(db, "DELETE FROM settings WHERE key = ?1"),
        erase_all(db, "DELETE FROM settings"),
        checkpoint(db, "PRAGMA wal_checkpoint(PASSIVE)") {}
  // close_v2 lets the statements, finalised right after, release the file.
  ~Connection() { sqlite3_close_v2(db); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool Prepared(std::string& why) const {
    for (const Statement* statement : {&select, &upsert, &has, &erase, &erase_all, &checkpoint}) {
      if (!statement->ok()) {
        why = statement->error();
        return false;
      }
    }
    return true;
  }

  sqlite3* db;
  Statement select;
  Statement upsert;
  Statement has;
  Statement erase;
  Statement erase_all;
  Statement checkpoint;
};

std::unique_ptr<Connection> OpenOnce(const std::string& path, OpenResult& result,
                                     const std::string* image = nullptr) {
  result = Opener(path, image).Open();
  if (result.kind != OpenResult::Kind::kOk) return nullptr;
  auto connection = std::make_unique<Connection>(result.db);
  if (!connection->Prepared(result.why)) {
    result.kind = OpenResult::Kind::kFailed;
    return nullptr;
  }
  return connection;
}

void LogUnusable(const std::string& path, const std::string& why) {
  LogError("Settings: cannot use " + path + " (" + why +
           "); this run keeps its settings in memory only");
}

// One value as the file holds it.
struct StoredValue {
  std::string key;
  ValueType type = ValueType::kInt;
  int integer = 0;
  double real = 0;
  std::string text;
};

std::string ColumnBytes(sqlite3_stmt* stmt, int column) {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
  return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : "";
}

// The value in columns `first` (key), `first + 1` (type) and `first + 2` (value) of the current
// row; false when they are not a value of ours, as a damaged page can hold anything.
bool ReadStoredValue(sqlite3_stmt* stmt, int first, StoredValue& out) {
  const int key_class = sqlite3_column_type(stmt, first);
  if (key_class != SQLITE_TEXT && key_class != SQLITE_BLOB) return false;
  if (sqlite3_column_type(stmt, first + 1) != SQLITE_INTEGER) return false;
  const int value_class = sqlite3_column_type(stmt, first + 2);
  out.key = ColumnBytes(stmt, first);
  switch (sqlite3_column_int64(stmt, first + 1)) {
    case static_cast<int>(ValueType::kInt): {
      const sqlite3_int64 value = sqlite3_column_int64(stmt, first + 2);
      if (value_class != SQLITE_INTEGER || value < INT32_MIN || value > INT32_MAX) return false;
      out.type = ValueType::kInt;
      out.integer = static_cast<int>(value);
      return true;
    }
    case static_cast<int>(ValueType::kFloat):
      if (value_class != SQLITE_FLOAT && value_class != SQLITE_INTEGER) return false;
      out.type = ValueType::kFloat;
      out.real = sqlite3_column_double(stmt, first + 2);
      return true;
    case static_cast<int>(ValueType::kText):
      if (value_class != SQLITE_TEXT && value_class != SQLITE_BLOB) return false;
      out.type = ValueType::kText;
      out.text = ColumnBytes(stmt, first + 2);
      return true;
    default:
      return false;
  }
}

void Apply(const StoredValue& value, Settings& into) {
  switch (value.type) {
    case ValueType::kInt:
      into.SetInt(value.key, value.integer);
      break;
    case ValueType::kFloat:
      into.SetFloat(value.key, static_cast<float>(value.real));
      break;
    case ValueType::kText:
      into.SetString(value.key, value.text);
      break;
  }
}

// Every value a file still gives, read in one pass; the step's result code (SQLITE_DONE when
// the whole table was read). Rows that are not values of ours are passed over.
int ReadAllValues(sqlite3* db, std::vector<StoredValue>& out) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM settings", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      StoredValue value;
      if (ReadStoredValue(stmt, 0, value)) out.push_back(std::move(value));
    }
  }
  sqlite3_finalize(stmt);
  return rc;
}

// Every value the file still gives, in a memory store.
std::unique_ptr<Settings> CopyToMemory(Connection& connection) {
  auto memory = MakeUnsavedSettings();
  std::vector<StoredValue> values;
  ReadAllValues(connection.db, values);
  for (const StoredValue& value : values) Apply(value, *memory);
  return memory;
}

// The file's name as an SQLite URI path: every byte that could end the path or start a query
// is escaped.
std::string UriPath(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        std::strchr("/-._~", c) != nullptr) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Opens `path` for reading only. `immutable` reads a file whose folder does not let SQLite
// make the side files it needs to read a write-ahead-log store; it sees the main file alone.
sqlite3* OpenForReading(const std::string& path, bool immutable) {
  const std::string uri = "file:" + UriPath(path) + (immutable ? "?immutable=1" : "?mode=ro");
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
      SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 2000);
  return db;
}

// SQLITE_OK when `db` is a store of ours, SQLITE_NOTFOUND when it is another database, else the
// error that kept it from being read.
int CheckOurSchema(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    rc = rc != SQLITE_ROW                                ? rc
         : sqlite3_column_int(stmt, 0) == kSchemaVersion ? SQLITE_OK
                                                         : SQLITE_NOTFOUND;
  }
  sqlite3_finalize(stmt);
  return rc;
}

// Opens a store of ours for reading: as it is, else (when its folder does not let SQLite read
// its log) as an immutable file. Null when it is no store of ours or cannot be read.
sqlite3* OpenStoreForReading(const std::string& path, bool* immutable) {
  for (const bool as_immutable : {false, true}) {
    sqlite3* db = OpenForReading(path, as_immutable);
    const int rc = db != nullptr ? CheckOurSchema(db) : SQLITE_CANTOPEN;
    if (rc == SQLITE_OK) {
      if (immutable) *immutable = as_immutable;
      return db;
    }
    sqlite3_close_v2(db);
    // Damage or another program's database reads no better as immutable.
    if (rc == SQLITE_NOTFOUND || IsDamageCode(rc)) return nullptr;
  }
  return nullptr;
}

// A store this run may read but not write (a folder or file of another user, a read-only
// medium): its values in a memory store, with one line saying so. Null when it cannot be read
// either, or is not a store of ours.
std::unique_ptr<Settings> ReadOnlyCopy(const std::string& path, const std::string& why) {
  if (::access(path.c_str(), F_OK) != 0) return nullptr;
  bool immutable = false;
  sqlite3* db = OpenStoreForReading(path, &immutable);
  if (db == nullptr) return nullptr;
  std::vector<StoredValue> values;
  const int rc = ReadAllValues(db, values);
  sqlite3_close_v2(db);
  if (rc != SQLITE_DONE && values.empty()) return nullptr;
  auto memory = MakeUnsavedSettings();
  for (const StoredValue& value : values) Apply(value, *memory);
  struct stat log {};
  const bool log_unseen =
      immutable && ::stat((path + "-wal").c_str(), &log) == 0 && log.st_size > 0;
  LogWarn("Settings: " + path + " cannot be written (" + why + "); this run starts with its " +
          std::to_string(values.size()) + " saved values" +
          (log_unseen ? " (without the latest ones, kept in its -wal file)" : "") +
          " and keeps its changes in memory only");
  return memory;
}

// The values that can still be read from a damaged file. A scan in rowid order stops at a
// damaged page; the first rowid a seek can reach past it is found (seeks at or below the damage
// fail, seeks past it succeed: doubling, then halving the step) and the scan goes on from there,
// so a damaged page costs only its own rows. The seeks are bounded by the file's size, so any
// file is read in bounded time.
std::vector<StoredValue> SalvageValues(const std::string& path) {
  std::vector<StoredValue> values;
  sqlite3* db = OpenStoreForReading(path, nullptr);
  if (db == nullptr) return values;
  sqlite3_stmt* scan = nullptr;
  sqlite3_stmt* seek = nullptr;
  if (sqlite3_prepare_v2(db,
                         "SELECT rowid, key, type, value FROM settings WHERE rowid >= ?1 "
                         "ORDER BY rowid",
                         -1, &scan, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db, "SELECT rowid FROM settings WHERE rowid >= ?1 ORDER BY rowid LIMIT 1",
                         -1, &seek, nullptr) != SQLITE_OK) {
    sqlite3_finalize(scan);
    sqlite3_finalize(seek);
    sqlite3_close_v2(db);
    return values;
  }
  // Enough for a few stretches of damage in a file of any size (a stretch takes about twice the
  // bits of its rowids), while bytes that are no store at all are given up on quickly.
  int seeks_left = 256;
  sqlite3_stmt* pages = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &pages, nullptr) == SQLITE_OK &&
      sqlite3_step(pages) == SQLITE_ROW) {
    seeks_left +=
        static_cast<int>(std::min<sqlite3_int64>(sqlite3_column_int64(pages, 0), 1 << 16)) * 16;
  }
  sqlite3_finalize(pages);
  // SQLITE_ROW or SQLITE_DONE when a seek to `from` gets past the damage.
  auto seek_from = [&](sqlite3_int64 from) {
    --seeks_left;
    sqlite3_bind_int64(seek, 1, from);
    const int rc = sqlite3_step(seek);
    sqlite3_reset(seek);
    return rc;
  };
  auto passes = [](int rc) { return rc == SQLITE_ROW || rc == SQLITE_DONE; };
  sqlite3_int64 from = INT64_MIN;
  while (seeks_left > 0) {
    sqlite3_bind_int64(scan, 1, from);
    sqlite3_int64 bad = from;  // a scan from here stops at the damage
    int rc;
    while ((rc = sqlite3_step(scan)) == SQLITE_ROW) {
      StoredValue value;
      if (ReadStoredValue(scan, 1, value)) values.push_back(std::move(value));
      const sqlite3_int64 rowid = sqlite3_column_int64(scan, 0);
      if (rowid == INT64_MAX) break;
      bad = std::max(bad, rowid + 1);
    }
    sqlite3_reset(scan);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && IsDamageCode(rc)) {
      // Past the damage: double the step until a seek passes, then halve it down to the first.
      // Distances are unsigned: rowids span the whole 64-bit range.
      auto distance = [](sqlite3_int64 low, sqlite3_int64 high) {
        return static_cast<sqlite3_uint64>(high) - static_cast<sqlite3_uint64>(low);
      };
      auto advance = [](sqlite3_int64 at, sqlite3_uint64 by) {
        return static_cast<sqlite3_int64>(static_cast<sqlite3_uint64>(at) + by);
      };
      sqlite3_int64 good = 0;
      bool found = false;
      for (sqlite3_uint64 step = 1; seeks_left > 0 && !found; step *= 2) {
        if (distance(bad, INT64_MAX) < step) break;
        const sqlite3_int64 at = advance(bad, step);
        if (passes(seek_from(at))) {
          good = at;
          found = true;
        } else {
          bad = at;
        }
      }
      if (!found) break;
      while (distance(bad, good) > 1 && seeks_left > 0) {
        const sqlite3_int64 middle = advance(bad, distance(bad, good) / 2);
        (passes(seek_from(middle)) ? good : bad) = middle;
      }
      from = good;
      continue;
    }
    break;
  }
  sqlite3_finalize(scan);
  sqlite3_finalize(seek);
  sqlite3_close_v2(db);
  return values;
}

// Writes the values into a fresh store, in one transaction.
void WriteValues(Connection& connection, const std::vector<StoredValue>& values) {
  if (values.empty()) return;
  if (sqlite3_exec(connection.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return;
  }
  for (const StoredValue& value : values) {
    Statement::Use use(connection.upsert);
    BindText(use.get(), 1, value.key);
    sqlite3_bind_int(use.get(), 2, static_cast<int>(value.type));
    switch (value.type) {
      case ValueType::kInt:
        sqlite3_bind_int(use.get(), 3, value.integer);
        break;
      case ValueType::kFloat:
        sqlite3_bind_double(use.get(), 3, value.real);
        break;
      case ValueType::kText:
        BindText(use.get(), 3, value.text);
        break;
    }
    sqlite3_step(use.get());
  }
  sqlite3_exec(connection.db, "COMMIT", nullptr, nullptr, nullptr);
}

// Moves the damaged file aside and opens a store in its place with the values that could still
// be read from it; null (logged) when either step fails, and then the damaged file is still
// where it was or kept aside, never overwritten.
std::unique_ptr<Connection> ReplaceDamaged(const std::string& path, const std::string& damage) {
  // Reading may leave an empty log beside the file; one that was not there before is no part of
  // the damaged file.
  const std::string log = path + "-wal";
  const bool had_log = ::access(log.c_str(), F_OK) == 0;
  const std::vector<StoredValue> values = SalvageValues(path);
  struct stat log_state {};
  if (!had_log && ::stat(log.c_str(), &log_state) == 0 && log_state.st_size == 0) {
    ::unlink(log.c_str());
  }
  std::string why;
  if (path.empty()) {  // an image in memory: there is no file to keep
    LogError("Settings: the image is damaged (" + damage + "); starting with empty settings");
    const std::string empty;
    OpenResult result;
    auto connection = OpenOnce(path, result, &empty);
    if (!connection) LogUnusable("the image", result.why);
    return connection;
  }
  const std::string aside = MoveAside(path, why);
  if (aside.empty()) {
    LogUnusable(path, "it is damaged (" + damage + ") and " + why);
    return nullptr;
  }
  LogError("Settings: " + path + " is damaged (" + damage + "); kept as " + aside +
           (values.empty() ? ", starting with empty settings"
                           : ", starting with the " + std::to_string(values.size()) +
                                 " values that could still be read"));
  OpenResult result;
  auto connection = OpenOnce(path, result);
  if (!connection) {
    LogUnusable(path, result.why);
    return nullptr;
  }
  WriteValues(*connection, values);
  return connection;
}

struct Row {
  int type = -1;
  int integer = 0;
  double real = 0;
  std::string text;
};

class SqliteSettings : public Settings {
 public:
  SqliteSettings(std::unique_ptr<Connection> connection, std::string path)
      : connection_(std::move(connection)), path_(std::move(path)) {}

  int GetInt(const std::string& key, int fallback) const override {
    if (memory_) return memory_->GetInt(key, fallback);
    Row row;
    return Lookup(key, row) && row.type == static_cast<int>(ValueType::kInt) ? row.integer
                                                                             : fallback;
  }

  float GetFloat(const std::string& key, float fallback) const override {
    if (memory_) return memory_->GetFloat(key, fallback);
    Row row;
    return Lookup(key, row) && row.type == static_cast<int>(ValueType::kFloat)
               ? static_cast<float>(row.real)
               : fallback;
  }

  std::string GetString(const std::string& key, const std::string& fallback) const override {
    if (memory_) return memory_->GetString(key, fallback);
    Row row;
    return Lookup(key, row) && row.type == static_cast<int>(ValueType::kText) ? row.text : fallback;
  }

  void SetInt(const std::string& key, int value) override {
    Write(key, ValueType::kInt, [value](sqlite3_stmt* stmt) { sqlite3_bind_int(stmt, 3, value); });
    if (memory_) memory_->SetInt(key, value);
  }

  void SetFloat(const std::string& key, float value) override {
    Write(key, ValueType::kFloat,
          [value](sqlite3_stmt* stmt) { sqlite3_bind_double(stmt, 3, value); });
    if (memory_) memory_->SetFloat(key, value);
  }

  void SetString(const std::string& key, const std::string& value) override {
    Write(key, ValueType::kText, [&value](sqlite3_stmt* stmt) { BindText(stmt, 3, value); });
    if (memory_) memory_->SetString(key, value);
  }

  bool HasKey(const std::string& key) const override {
    if (memory_) return memory_->HasKey(key);
    return Run(Kind::kRead, "read", key, [&key](Connection& c) {
             Statement::Use use(c.has);
             BindText(use.get(), 1, key);
             return sqlite3_step(use.get());
           }) == SQLITE_ROW;
  }

  void DeleteKey(const std::string& key) override {
    if (!memory_) {
      Run(Kind::kChange, "delete", key, [&key](Connection& c) {
        Statement::Use use(c.erase);
        BindText(use.get(), 1, key);
        return sqlite3_step(use.get());
      });
    }
    if (memory_) memory_->DeleteKey(key);
  }

  void DeleteAll() override {
    if (!memory_) {
      Run(Kind::kChange, "delete all keys", "", [](Connection& c) {
        Statement::Use use(c.erase_all);
        return sqlite3_step(use.get());
      });
    }
    if (memory_) memory_->DeleteAll();
  }

  // Every write is already committed; this folds the write-ahead log into the main file.
  bool WritesLast() const override {
    return memory_ ? memory_->WritesLast() : connection_ != nullptr;
  }

  void Save() override {
    if (memory_) return;
    Run(Kind::kRead, "save", "", [](Connection& c) {
      Statement::Use use(c.checkpoint);
      int rc;
      while ((rc = sqlite3_step(use.get())) == SQLITE_ROW) {
      }
      return rc;
    });
  }

 private:
  // Runs one statement; the result code of its step. Damage found now (not at opening) is
  // handled like damage found then, and the call is tried once more on the fresh store.
  enum class Kind { kRead, kChange };

  // Runs one statement; the result code of its step. Damage found now (not at opening) is
  // handled like damage found then, and the call is tried once more on the fresh store. A change
  // the file refuses for another reason (read-only file or a newer format, full disk, lasting
  // lock) moves the store into memory, with the file's values, so this run loses nothing.
  template <typename Step>
  int Run(Kind kind, const char* what, const std::string& key, const Step& step) const {
    for (int attempt = 0;; ++attempt) {
      if (!connection_) return SQLITE_CANTOPEN;
      const int rc = step(*connection_);
      if (rc == SQLITE_DONE || rc == SQLITE_ROW) return rc;
      const std::string why = sqlite3_errmsg(connection_->db);
      LogError(std::string("Settings: cannot ") + what + (key.empty() ? "" : " \"" + key + "\"") +
               " in " + path_ + ": " + why);
      if (IsDamageCode(rc) && attempt == 0) {
        connection_.reset();  // the file must be closed before it moves
        connection_ = ReplaceDamaged(path_, why);
        if (!connection_) memory_ = MakeUnsavedSettings();
        continue;
      }
      if (kind == Kind::kChange && !IsDamageCode(rc)) {
        memory_ = CopyToMemory(*connection_);
        connection_.reset();
        LogError("Settings: " + path_ + " is left as it was; this run keeps its settings in " +
                 "memory only");
      }
      return rc;
    }
  }

  bool Lookup(const std::string& key, Row& row) const {
    return Run(Kind::kRead, "read", key, [&key, &row](Connection& c) {
             Statement::Use use(c.select);
             BindText(use.get(), 1, key);
             const int rc = sqlite3_step(use.get());
             if (rc != SQLITE_ROW) return rc;
             row.type = sqlite3_column_int(use.get(), 0);
             row.integer = sqlite3_column_int(use.get(), 1);
             row.real = sqlite3_column_double(use.get(), 1);
             const auto* text = static_cast<const char*>(sqlite3_column_blob(use.get(), 1));
             const int size = sqlite3_column_bytes(use.get(), 1);
             row.text = text ? std::string(text, static_cast<size_t>(size)) : std::string();
             return rc;
           }) == SQLITE_ROW;
  }

  template <typename Bind>
  void Write(const std::string& key, ValueType type, const Bind& bind) {
    if (memory_) return;
    Run(Kind::kChange, "write", key, [&](Connection& c) {
      Statement::Use use(c.upsert);
      BindText(use.get(), 1, key);
      sqlite3_bind_int(use.get(), 2, static_cast<int>(type));
      bind(use.get());
      return sqlite3_step(use.get());
    });
  }

  mutable std::unique_ptr<Connection> connection_;
  // Takes over when the file became unusable while running, so the game keeps its values.
  mutable std::unique_ptr<Settings> memory_;
  std::string path_;
};

}  // namespace

std::unique_ptr<Settings> OpenSettingsFile(const std::string& path) {
  std::string why;
  if (!MakeParentDirectories(path, &why)) {
    LogUnusable(path, why);
    return MakeUnsavedSettings();
  }
  OpenResult result;
  auto connection = OpenOnce(path, result);
  if (!connection && result.kind == OpenResult::Kind::kDamaged) {
    connection = ReplaceDamaged(path, result.why);
  } else if (!connection) {
    if (auto copy = ReadOnlyCopy(path, result.why)) return copy;
    LogUnusable(path, result.why);
  }
  if (!connection) return MakeUnsavedSettings();
  return std::make_unique<SqliteSettings>(std::move(connection), path);
}

std::unique_ptr<Settings> OpenDeviceSettings(const std::string& path) {
  return OpenSettingsFile(path);
}

std::unique_ptr<Settings> OpenSettingsImage(const std::string& image) {
  OpenResult result;
  auto connection = OpenOnce("", result, &image);
  if (!connection && result.kind == OpenResult::Kind::kDamaged) {
    connection = ReplaceDamaged("", result.why);
  } else if (!connection) {
    LogUnusable("the image", result.why);
  }
  if (!connection) return MakeMemorySettings();
  return std::make_unique<SqliteSettings>(std::move(connection), "");
}

}  // namespace tb
