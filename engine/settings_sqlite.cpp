#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>

#include "engine/log.h"
#include "engine/settings.h"
#include "engine/xdg.h"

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

// Runs a statement without rows to read; the text describes the failure, empty on success.
std::string Execute(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return {};
  std::string error = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return error.empty() ? "failed" : error;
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
  explicit Opener(const std::string& path) : path_(path) {}

  OpenResult Open() {
    OpenResult result;
    const int rc =
        sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return Fail(rc, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    sqlite3_extended_result_codes(db_, 1);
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
    int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &stmt, nullptr);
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
    const std::string error = Execute(db_,
                                      "BEGIN IMMEDIATE;"
                                      "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, "
                                      "type INTEGER NOT NULL, value);"
                                      "PRAGMA user_version=1;"
                                      "COMMIT;");
    if (error.empty()) return std::nullopt;
    Execute(db_, "ROLLBACK");
    return Fail(sqlite3_extended_errcode(db_), "cannot create the settings table: " + error);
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

  std::string path_;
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

class SqliteSettings : public Settings {
 public:
  explicit SqliteSettings(sqlite3* db, std::string path)
      : db_(db),
        path_(std::move(path)),
        select_(db, "SELECT type, value FROM settings WHERE key = ?1"),
        upsert_(db,
                "INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
                "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"),
        has_(db, "SELECT 1 FROM settings WHERE key = ?1"),
        delete_(db, "DELETE FROM settings WHERE key = ?1"),
        delete_all_(db, "DELETE FROM settings"),
        checkpoint_(db, "PRAGMA wal_checkpoint(PASSIVE)") {}

  ~SqliteSettings() override {
    // Statements are finalised by their members first; close_v2 waits for them.
    sqlite3_close_v2(db_);
  }

  bool Prepared(std::string& why) const {
    for (const Statement* statement :
         {&select_, &upsert_, &has_, &delete_, &delete_all_, &checkpoint_}) {
      if (!statement->ok()) {
        why = statement->error();
        return false;
      }
    }
    return true;
  }

  int GetInt(const std::string& key, int fallback) const override {
    Statement::Use use(select_);
    if (!Find(use, key, ValueType::kInt)) return fallback;
    return sqlite3_column_int(use.get(), 1);
  }

  float GetFloat(const std::string& key, float fallback) const override {
    Statement::Use use(select_);
    if (!Find(use, key, ValueType::kFloat)) return fallback;
    return static_cast<float>(sqlite3_column_double(use.get(), 1));
  }

  std::string GetString(const std::string& key, const std::string& fallback) const override {
    Statement::Use use(select_);
    if (!Find(use, key, ValueType::kText)) return fallback;
    const auto* text = static_cast<const char*>(sqlite3_column_blob(use.get(), 1));
    const int size = sqlite3_column_bytes(use.get(), 1);
    return text ? std::string(text, static_cast<size_t>(size)) : std::string();
  }

  void SetInt(const std::string& key, int value) override {
    Statement::Use use(upsert_);
    BindText(use.get(), 1, key);
    sqlite3_bind_int(use.get(), 2, static_cast<int>(ValueType::kInt));
    sqlite3_bind_int(use.get(), 3, value);
    Finish(use, "write", key);
  }

  void SetFloat(const std::string& key, float value) override {
    Statement::Use use(upsert_);
    BindText(use.get(), 1, key);
    sqlite3_bind_int(use.get(), 2, static_cast<int>(ValueType::kFloat));
    sqlite3_bind_double(use.get(), 3, value);
    Finish(use, "write", key);
  }

  void SetString(const std::string& key, const std::string& value) override {
    Statement::Use use(upsert_);
    BindText(use.get(), 1, key);
    sqlite3_bind_int(use.get(), 2, static_cast<int>(ValueType::kText));
    BindText(use.get(), 3, value);
    Finish(use, "write", key);
  }

  bool HasKey(const std::string& key) const override {
    Statement::Use use(has_);
    BindText(use.get(), 1, key);
    const int rc = sqlite3_step(use.get());
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Report("read", key);
    return false;
  }

  void DeleteKey(const std::string& key) override {
    Statement::Use use(delete_);
    BindText(use.get(), 1, key);
    Finish(use, "delete", key);
  }

  void DeleteAll() override {
    Statement::Use use(delete_all_);
    Finish(use, "delete all keys", "");
  }

  // Every write is already committed; this folds the write-ahead log into the main file.
  void Save() override {
    Statement::Use use(checkpoint_);
    while (sqlite3_step(use.get()) == SQLITE_ROW) {
    }
  }

 private:
  bool Find(const Statement::Use& use, const std::string& key, ValueType type) const {
    BindText(use.get(), 1, key);
    const int rc = sqlite3_step(use.get());
    if (rc == SQLITE_ROW) return sqlite3_column_int(use.get(), 0) == static_cast<int>(type);
    if (rc != SQLITE_DONE) Report("read", key);
    return false;
  }

  void Finish(const Statement::Use& use, const char* what, const std::string& key) {
    if (sqlite3_step(use.get()) != SQLITE_DONE) Report(what, key);
  }

  void Report(const char* what, const std::string& key) const {
    LogError(std::string("Settings: cannot ") + what + (key.empty() ? "" : " \"" + key + "\"") +
             " in " + path_ + ": " + sqlite3_errmsg(db_));
  }

  sqlite3* db_;
  std::string path_;
  Statement select_;
  Statement upsert_;
  Statement has_;
  Statement delete_;
  Statement delete_all_;
  Statement checkpoint_;
};

std::unique_ptr<Settings> OpenOnce(const std::string& path, OpenResult& result) {
  result = Opener(path).Open();
  if (result.kind != OpenResult::Kind::kOk) return nullptr;
  auto settings = std::make_unique<SqliteSettings>(result.db, path);
  if (!settings->Prepared(result.why)) {
    result.kind = OpenResult::Kind::kFailed;
    return nullptr;
  }
  return settings;
}

std::unique_ptr<Settings> Unusable(const std::string& path, const std::string& why) {
  LogError("Settings: cannot use " + path + " (" + why +
           "); this run keeps its settings in memory only");
  return MakeMemorySettings();
}

}  // namespace

std::unique_ptr<Settings> OpenSettingsFile(const std::string& path) {
  std::string why;
  if (!MakeParentDirectories(path, &why)) return Unusable(path, why);
  OpenResult result;
  if (auto settings = OpenOnce(path, result)) return settings;
  if (result.kind == OpenResult::Kind::kFailed) return Unusable(path, result.why);

  const std::string aside = MoveAside(path, why);
  if (aside.empty()) return Unusable(path, "it is damaged (" + result.why + ") and " + why);
  LogError("Settings: " + path + " is damaged (" + result.why + "); kept as " + aside +
           ", starting with empty settings");
  if (auto settings = OpenOnce(path, result)) return settings;
  return Unusable(path, result.why);
}

}  // namespace tb
