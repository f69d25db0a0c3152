/*
 * Holds the settings stores to their contract: first the behaviour shared by the memory and SQLite
 * stores, then what the file store owes its file on disk. The file tests bring a file into some
 * state (killed writer, overwritten pages, foreign tables, no write access), open it through
 * OpenSettingsFile and compare values, log lines and the bytes left in the folder. Damage is
 * expected to end in a copy named settings.db.damaged-* and a fresh store, while a file that
 * merely cannot be written stays as it was and the run goes on in memory. Many checks read the
 * main file directly, so the store has to be closed first for its log to be folded in.
 */
#include "engine/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include "engine/log.h"
#include "tests/harness/temp_dir.h"

namespace tb {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps each byte as stored, which the comparisons need. A file that cannot be opened
// reads as an empty string.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // Replaces the whole content, and the temporary stream closes at the end of the statement, so
  // the bytes are in the file before the next line opens it. Folders are not created here, so
  // callers make them first.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Files in `dir` whose name starts with `prefix`.
std::vector<std::string> FilesStartingWith(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // Matches at position 0 only; an empty prefix therefore matches every entry in the folder.
    if (name.rfind(prefix, 0) == 0) found.push_back(entry.path().string());
  }
  // A directory is listed in no fixed order; sorting lets two listings be compared with ==.
  std::sort(found.begin(), found.end());
  return found;
}

// The typed contract holds for both stores.
struct StoreKind {
  const char* name;
  std::function<std::unique_ptr<Settings>(const std::string& dir)> open;
};
// GoogleTest picks this up to show a failing parameter by its name instead of as raw bytes.
void PrintTo(const StoreKind& kind, std::ostream* out) { *out << kind.name; }

class SettingsContract : public ::testing::TestWithParam<StoreKind> {
 protected:
  // Must stay above `store_`: the folder has to exist before the store opens in it, and members
  // are destroyed in reverse, so the store closes before the folder goes.
  testing::TempDir dir_;
  std::unique_ptr<Settings> store_ = GetParam().open(dir_.path());
};

TEST_P(SettingsContract, ReadsBackEachTypeAndFallsBackOnOtherTypes) {
  store_->SetInt("Sound", -80);
  store_->SetFloat("Volume", 0.25f);
  store_->SetString("Language", "中文");

  EXPECT_EQ(store_->GetInt("Sound"), -80);
  EXPECT_FLOAT_EQ(store_->GetFloat("Volume"), 0.25f);
  EXPECT_EQ(store_->GetString("Language"), "中文");
  // Read as another type than written: the fallback, not a conversion.
  EXPECT_EQ(store_->GetInt("Volume", 7), 7);
  EXPECT_EQ(store_->GetInt("Language", 7), 7);
  EXPECT_FLOAT_EQ(store_->GetFloat("Sound", 1.5f), 1.5f);
  EXPECT_EQ(store_->GetString("Sound", "none"), "none");
  EXPECT_EQ(store_->GetInt("missing", 3), 3);
  EXPECT_EQ(store_->GetString("missing"), "");
}

TEST_P(SettingsContract, OverwriteChangesTypeAndDeleteForgets) {
  store_->SetInt("TTtime", 5);
  store_->SetString("TTtime", "2026-01-01");
  // The earlier 5 must not shine through: a key holds one value of one type, and the last write
  // decides both.
  EXPECT_EQ(store_->GetInt("TTtime", -1), -1);
  EXPECT_EQ(store_->GetString("TTtime"), "2026-01-01");

  store_->SetInt("Rated", 1);
  EXPECT_TRUE(store_->HasKey("Rated"));
  store_->DeleteKey("Rated");
  EXPECT_FALSE(store_->HasKey("Rated"));
  store_->DeleteKey("never there");  // no effect, no error

  store_->SetInt("Music", 1);
  store_->DeleteAll();
  EXPECT_FALSE(store_->HasKey("Music"));
  EXPECT_FALSE(store_->HasKey("TTtime"));
  store_->SetInt("Music", 2);  // usable after clearing
  EXPECT_EQ(store_->GetInt("Music"), 2);
}

TEST_P(SettingsContract, KeysAndTextsAreDataNeverSql) {
  const std::string key = "k'); DROP TABLE settings; --";
  // The explicit length of 5 keeps the zero byte, giving a, NUL, b and two quotes. With "%s\n"
  // added the text has 8 bytes, so a store that stopped at the zero byte would return just "a".
  const std::string text = std::string("a\0b'\"", 5) + "%s\n";
  store_->SetString(key, text);
  store_->SetInt("other", 4);
  EXPECT_EQ(store_->GetString(key), text);
  EXPECT_EQ(store_->GetInt("other"), 4);
  // The key was stored whole and not cut off at its quote.
  EXPECT_FALSE(store_->HasKey("k"));
  store_->SetString("", "empty key");
  EXPECT_EQ(store_->GetString(""), "empty key");
}

INSTANTIATE_TEST_SUITE_P(
    Stores, SettingsContract,
    ::testing::Values(StoreKind{"Memory", [](const std::string&) { return MakeMemorySettings(); }},
                      StoreKind{"Sqlite",
                                [](const std::string& dir) {
                                  return OpenSettingsFile(dir + "/prefs.db");
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

class SettingsFile : public ::testing::Test {
 protected:
  testing::TempDir dir_;
  // Neither data nor tilebloom exists at the start. Opening the store creates them; a test that
  // puts its own file there first has to create them itself.
  std::string path_ = dir_ / "data/tilebloom/settings.db";
};

TEST_F(SettingsFile, CreatesItsFolderAndKeepsValuesAcrossOpens) {
  {
    auto store = OpenSettingsFile(path_);
    store->SetInt("Sound", 1);
    store->SetFloat("f", -3.5f);
    store->SetString("payLoad", "{\"id\":1}");
    store->SetInt("gone", 9);
    store->DeleteKey("gone");
  }
  // The first store was closed by the end of its block, so these values can come from nowhere but
  // the file.
  auto store = OpenSettingsFile(path_);
  EXPECT_EQ(store->GetInt("Sound"), 1);
  EXPECT_FLOAT_EQ(store->GetFloat("f"), -3.5f);
  EXPECT_EQ(store->GetString("payLoad"), "{\"id\":1}");
  EXPECT_FALSE(store->HasKey("gone"));
  EXPECT_TRUE(FilesStartingWith(dir_ / "data/tilebloom", "settings.db.damaged").empty());
}

// The pipe sets the order: the child reports one byte after both writes have returned, and the
// parent kills it only after its read comes back. No time is left for a later flush or a proper
// close to do the saving.
TEST_F(SettingsFile, WriteSurvivesKillNineRightAfterItReturns) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(report[0]);
    auto store = OpenSettingsFile(path_);
    store->SetInt("Sound", -80);
    store->SetString("TTtime", "20261223");
    const char done = 'w';
    // _exit leaves the child without running the test program's own cleanup, which belongs to the
    // parent.
    if (write(report[1], &done, 1) != 1) _exit(2);
    for (;;) pause();  // killed here, with the store still open
  }
  // Without closing its copy of the write end, the parent would wait for ever if the child died
  // before reporting; now the read returns 0 instead.
  close(report[1]);
  char done = 0;
  const ssize_t got = read(report[0], &done, 1);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(report[0]);
  ASSERT_EQ(got, 1) << "the child did not report its write";
  // Confirms that the child ended by the signal and did not leave through an _exit.
  ASSERT_TRUE(WIFSIGNALED(status));

  auto store = OpenSettingsFile(path_);
  EXPECT_EQ(store->GetInt("Sound"), -80);
  EXPECT_EQ(store->GetString("TTtime"), "20261223");
}

// The machine's file system with every file sync counted: a VFS over the default one, made the
// default while it lives.
class SyncCountingVfs {
 public:
  SyncCountingVfs() {
    // Has to be looked up before the registration below, after which the default is this object
    // itself.
    base_ = sqlite3_vfs_find(nullptr);
    // Starts as a copy of the base, so the entries not replaced below, such as deleting or looking
    // up a file, remain the base's own functions.
    vfs_ = *base_;
    vfs_.zName = "sync-counting";
    // SQLite allocates this many bytes for each open file: our header first, then the base's own
    // file structure.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &Open;
    // SQLite keeps this address in its list of file systems, so all fields are set before and the
    // object cannot be copied or moved. The 1 makes it the default.
    sqlite3_vfs_register(&vfs_, 1);
  }
  // Every database opened through this VFS must be closed by now, since its files still point to
  // `owner` and `kMethods`. The base then becomes the default again for the tests that follow.
  ~SyncCountingVfs() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(base_, 1);
  }
  SyncCountingVfs(const SyncCountingVfs&) = delete;
  SyncCountingVfs& operator=(const SyncCountingVfs&) = delete;

  int syncs() const { return syncs_; }

 private:
  // The base file lives right behind this header, in the room SQLite gives (szOsFile).
  struct File {
    // Must be the first member: SQLite handles the file as an sqlite3_file*, and Of() casts that
    // same address back to File*.
    sqlite3_file header;
    SyncCountingVfs* owner;
    // One File past `this` is the first byte behind the header, where the base's structure begins.
    sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  static File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
  static sqlite3_file* Real(sqlite3_file* f) { return Of(f)->Real(); }

  static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                  int* out_flags) {
    auto* self = static_cast<SyncCountingVfs*>(vfs->pAppData);
    File* wrapped = Of(file);
    // SQLite calls xClose on a file whose pMethods is set, even if opening it failed, so this
    // stays null until the base has opened its own file.
    wrapped->header.pMethods = nullptr;
    wrapped->owner = self;
    // The base gets its own `base_`, not `vfs`, because pAppData in our copy now points to this
    // object.
    const int rc = self->base_->xOpen(self->base_, name, wrapped->Real(), flags, out_flags);
    if (rc == SQLITE_OK && wrapped->Real()->pMethods) wrapped->header.pMethods = &kMethods;
    return rc;
  }
  static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
  static int Sync(sqlite3_file* f, int flags) {
    // Counts the request before passing it on, so the number tells how often SQLite asked for a
    // sync, whatever the base returned.
    ++Of(f)->owner->syncs_;
    return Real(f)->pMethods->xSync(Real(f), flags);
  }

  // Each entry passes the call on with the base's file in place of ours; only xSync adds
  // something. Version 3 tells SQLite that the shared memory calls, which its write-ahead log
  // uses, and the fetch calls are present, so the base's files have to offer them too.
  static constexpr sqlite3_io_methods kMethods = {
      .iVersion = 3,
      .xClose = &Close,
      .xRead = [](sqlite3_file* f, void* p, int n,
                  sqlite3_int64 at) { return Real(f)->pMethods->xRead(Real(f), p, n, at); },
      .xWrite = [](sqlite3_file* f, const void* p, int n,
                   sqlite3_int64 at) { return Real(f)->pMethods->xWrite(Real(f), p, n, at); },
      .xTruncate = [](sqlite3_file* f,
                      sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); },
      .xSync = &Sync,
      .xFileSize = [](sqlite3_file* f,
                      sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); },
      .xLock = [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); },
      .xUnlock = [](sqlite3_file* f,
                    int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); },
      .xCheckReservedLock =
          [](sqlite3_file* f, int* out) {
            return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
          },
      .xFileControl = [](sqlite3_file* f, int op,
                         void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); },
      .xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
      .xDeviceCharacteristics =
          [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
      .xShmMap =
          [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
            return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
          },
      .xShmLock = [](sqlite3_file* f, int offset, int n,
                     int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); },
      .xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); },
      .xShmUnmap = [](sqlite3_file* f,
                      int remove) { return Real(f)->pMethods->xShmUnmap(Real(f), remove); },
      .xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n,
                   void** out) { return Real(f)->pMethods->xFetch(Real(f), at, n, out); },
      .xUnfetch = [](sqlite3_file* f, sqlite3_int64 at,
                     void* p) { return Real(f)->pMethods->xUnfetch(Real(f), at, p); },
  };

  sqlite3_vfs* base_ = nullptr;
  sqlite3_vfs vfs_{};
  int syncs_ = 0;
};

// Surviving a killed process is not enough: each write reaches the disk, a sync, before the call
// returns, so a loss of power right after it loses nothing either.
TEST_F(SettingsFile, EveryWriteIsSyncedToDiskBeforeItReturns) {
  // Declared before the store, so it is the default when the store opens its file and is still
  // there when the store closes it.
  SyncCountingVfs vfs;
  auto store = OpenSettingsFile(path_);
  // The order gives each call something to change: DeleteKey removes the Sound that SetInt wrote,
  // and DeleteAll still finds Volume and TTtime. A delete that changes nothing might have no
  // reason to sync.
  const std::pair<const char*, std::function<void()>> writes[] = {
      {"SetInt", [&] { store->SetInt("Sound", 1); }},
      {"SetFloat", [&] { store->SetFloat("Volume", 0.5f); }},
      {"SetString", [&] { store->SetString("TTtime", "20261223"); }},
      {"DeleteKey", [&] { store->DeleteKey("Sound"); }},
      {"DeleteAll", [&] { store->DeleteAll(); }},
  };
  for (const auto& [name, write] : writes) {
    SCOPED_TRACE(name);
    // Taken anew for each write, so syncs from opening the store or from an earlier entry do not
    // count.
    const int before = vfs.syncs();
    write();
    EXPECT_GT(vfs.syncs(), before) << "the write returned before any sync";
  }
}

TEST_F(SettingsFile, GarbageFileIsKeptAsideAndReplacedByAnEmptyStore) {
  fs::create_directories(dir_ / "data/tilebloom");
  std::string garbage;
  // Gives a repeatable pattern of byte values from 0 to 250: i = 0 gives 0, i = 1 gives 138, i = 2
  // gives 25. It does not begin like a SQLite file.
  for (int i = 0; i < 3000; ++i) garbage += static_cast<char>((i * 7919) % 251);
  WriteBytes(path_, garbage);

  LogCapture log;
  auto store = OpenSettingsFile(path_);
  const auto aside = FilesStartingWith(dir_ / "data/tilebloom", "settings.db.damaged-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadBytes(aside[0]), garbage);
  EXPECT_TRUE(log.Contains("is damaged"));
  EXPECT_TRUE(log.Contains(aside[0]));
  ASSERT_EQ(log.lines().back().level, LogLevel::kError);

  EXPECT_FALSE(store->HasKey("Sound"));
  store->SetInt("Sound", 1);
  // Opens the file a second time while `store` is still open, which shows that the value is in the
  // file and not just in the first store.
  EXPECT_EQ(OpenSettingsFile(path_)->GetInt("Sound"), 1);
}

// The fuzz target's way in: the bytes of a file, opened in memory through the same checks.
TEST_F(SettingsFile, ImageOfTheFileOpensInMemoryAndTouchesNoFile) {
  {
    auto store = OpenSettingsFile(path_);
    store->SetInt("Sound", -80);
    store->SetString("payLoad", "{\"id\":1}");
  }
  // Read after the store has closed, when the main file alone holds both values.
  const std::string image = ReadBytes(path_);
  // The empty prefix lists the whole folder, so a journal or log left beside the file would show
  // up in the comparison at the end.
  const auto before = FilesStartingWith(dir_ / "data/tilebloom", "");

  auto store = OpenSettingsImage(image);
  EXPECT_EQ(store->GetInt("Sound"), -80);
  EXPECT_EQ(store->GetString("payLoad"), "{\"id\":1}");
  store->SetInt("Sound", 3);
  store->DeleteKey("payLoad");
  EXPECT_EQ(store->GetInt("Sound"), 3);
  EXPECT_FALSE(store->HasKey("payLoad"));
  store->Save();

  EXPECT_EQ(ReadBytes(path_), image);
  EXPECT_EQ(FilesStartingWith(dir_ / "data/tilebloom", ""), before);
}

TEST_F(SettingsFile, DamagedOrEmptyImageGivesAnEmptyUsableStore) {
  // The sizes are 0, 3000 and 100. The last image begins with SQLite's 16 identifying bytes and
  // fills the rest of the 100-byte header with 0xff, so looking at the first bytes alone would
  // accept it.
  for (const std::string& image :
       {std::string(), std::string(3000, 'x'),
        std::string("SQLite format 3\0", 16) + std::string(84, '\xff')}) {
    SCOPED_TRACE(image.size());
    auto store = OpenSettingsImage(image);
    EXPECT_FALSE(store->HasKey("Sound"));
    store->SetInt("Sound", 1);
    EXPECT_EQ(store->GetInt("Sound"), 1);
  }
}

TEST_F(SettingsFile, SecondDamageInTheSameSecondKeepsBothCopies) {
  fs::create_directories(dir_ / "data/tilebloom");
  WriteBytes(path_, std::string(600, 'A'));
  // The returned store is dropped at once, so the fresh file is closed before the next line
  // overwrites it with the second damage.
  OpenSettingsFile(path_);
  WriteBytes(path_, std::string(600, 'B'));
  OpenSettingsFile(path_);
  const auto aside = FilesStartingWith(dir_ / "data/tilebloom", "settings.db.damaged-");
  ASSERT_EQ(aside.size(), 2u);
  std::vector<std::string> contents = {ReadBytes(aside[0]), ReadBytes(aside[1])};
  // The names of the copies are not relied on to tell which came first, so the contents are sorted
  // before comparing.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents[0], std::string(600, 'A'));
  EXPECT_EQ(contents[1], std::string(600, 'B'));
}

// The file is a sound database and even has a table called settings, but with other columns.
// Recognising it must therefore rest on more than the table's name, and the foreign data has to
// survive byte for byte in the copy.
TEST_F(SettingsFile, DatabaseOfAnotherProgramIsNotTakenOver) {
  fs::create_directories(dir_ / "data/tilebloom");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE settings(name TEXT, data BLOB); INSERT INTO settings "
                         "VALUES('x', 'y');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const std::string original = ReadBytes(path_);

  LogCapture log;
  auto store = OpenSettingsFile(path_);
  const auto aside = FilesStartingWith(dir_ / "data/tilebloom", "settings.db.damaged-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadBytes(aside[0]), original);
  EXPECT_TRUE(log.Contains("not a settings store"));
  store->SetString("Language", "English");
  EXPECT_EQ(store->GetString("Language"), "English");
}

// Damage that shows only while the game runs is handled as at opening, and the write that found
// it lands in the fresh store.
TEST_F(SettingsFile, DamageFoundWhileRunningIsKeptAsideAndTheWriteIsKept) {
  auto store = OpenSettingsFile(path_);
  store->SetInt("Sound", 1);
  {
    // Another connection changes the file and folds its log back, so our store's cached pages
    // are dropped; then the table's pages are overwritten.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO settings VALUES('other', 0, 2);"
                           "PRAGMA wal_checkpoint(TRUNCATE);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
    // Skips the first page, which holds the file header and the schema, and overwrites bytes 4096
    // to 12287, two pages of 4096 bytes. The file still looks like a settings store until a table
    // page is read.
    file.seekp(4096);
    const std::string garbage(8192, '\xff');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }

  LogCapture log;
  store->SetInt("Music", 3);
  EXPECT_TRUE(log.Contains("is damaged"));
  EXPECT_EQ(FilesStartingWith(dir_ / "data/tilebloom", "settings.db.damaged-").size(), 1u);
  EXPECT_EQ(store->GetInt("Music"), 3);
  // Its page was overwritten, so the old value is gone, while Music, whose write ran into the
  // damage, is there.
  EXPECT_FALSE(store->HasKey("Sound"));
  // Closes the store so that the next open shows what really reached the fresh file.
  store.reset();
  EXPECT_EQ(OpenSettingsFile(path_)->GetInt("Music"), 3);
}

// A file SQLite may read but not write (here: a format version from the future) is not damage.
TEST_F(SettingsFile, UnwritableFileStaysAsItWasAndTheRunContinuesInMemory) {
  {
    auto store = OpenSettingsFile(path_);
    store->SetInt("Sound", -80);
    store->SetString("Language", "English");
    store->Save();
  }
  {
    std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
    // The read version is the next byte, at offset 19, and stays as it was, which is why SQLite
    // can still read the file.
    file.seekp(18);
    file.put('\x03');  // write version: newer than this SQLite knows
  }
  const std::string before = ReadBytes(path_);

  LogCapture log;
  auto store = OpenSettingsFile(path_);
  EXPECT_EQ(store->GetInt("Sound"), -80);
  // The first write is where the store finds out that it cannot save. The values read from the
  // file have to move to memory with it, as the checks for Sound and Language below show.
  store->SetInt("Music", 3);
  EXPECT_TRUE(log.Contains("memory only"));
  EXPECT_EQ(store->GetInt("Music"), 3);
  EXPECT_EQ(store->GetInt("Sound"), -80);
  EXPECT_EQ(store->GetString("Language"), "English");
  store->DeleteKey("Sound");
  EXPECT_FALSE(store->HasKey("Sound"));
  // Closing must not write the changes back either, so the bytes are compared after it.
  store.reset();
  EXPECT_EQ(ReadBytes(path_), before);
  EXPECT_TRUE(FilesStartingWith(dir_ / "data/tilebloom", "settings.db.damaged").empty());
}

// Damaged pages cost only the values stored on them: every value on a page that can still be
// read comes into the fresh store, and the damaged file is kept aside as it was.
TEST_F(SettingsFile, DamagedPagesCostOnlyTheirOwnValues) {
  auto key_of = [](int i) {
    char name[16];
    // The fixed width, as in key0007, keeps one key from being part of another. With plain numbers
    // a search for key1 would also find key10.
    std::snprintf(name, sizeof(name), "key%04d", i);
    return std::string(name);
  };
  constexpr int kKeys = 300;
  {
    auto store = OpenSettingsFile(path_);
    // 300 values of 90 bytes are 27000 bytes, more than six pages of 4096 can hold, so the table
    // spreads over enough leaves for the damage below.
    for (int i = 0; i < kKeys; ++i) store->SetString(key_of(i), std::string(90, 'a' + i % 26));
    store->SetInt("Sound", -80);
    store->Save();
  }
  // Two leaf pages of the table (type byte 13), neither the first nor the last, overwritten.
  std::string bytes = ReadBytes(path_);
  constexpr size_t kPage = 4096;
  std::vector<size_t> leaves;
  // Starts at 1 because page 0 begins with the file header instead of a type byte.
  for (size_t page = 1; page * kPage < bytes.size(); ++page) {
    if (bytes[page * kPage] == 13) leaves.push_back(page);
  }
  // With six or more leaves, the indexes 1 and 4 used below are neither the first nor the last.
  ASSERT_GE(leaves.size(), 6u);
  std::set<std::string> lost;
  for (const size_t page : {leaves[1], leaves[4]}) {
    // The keys are collected from the page before it is overwritten; they are the exact loss
    // expected later.
    const std::string content = bytes.substr(page * kPage, kPage);
    for (int i = 0; i < kKeys; ++i) {
      if (content.find(key_of(i)) != std::string::npos) lost.insert(key_of(i));
    }
    bytes.replace(page * kPage, kPage, std::string(kPage, '\x5a'));
  }
  ASSERT_FALSE(lost.empty());
  WriteBytes(path_, bytes);

  LogCapture log;
  auto store = OpenSettingsFile(path_);
  const auto aside = FilesStartingWith(dir_ / "data/tilebloom", "settings.db.damaged-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadBytes(aside[0]), bytes);
  std::set<std::string> missing;
  for (int i = 0; i < kKeys; ++i) {
    if (!store->HasKey(key_of(i))) {
      missing.insert(key_of(i));
    } else {
      EXPECT_EQ(store->GetString(key_of(i)), std::string(90, 'a' + i % 26)) << key_of(i);
    }
  }
  // Equality works both ways: no key outside the two pages may be missing, and none from them may
  // turn up.
  EXPECT_EQ(missing, lost);
  EXPECT_EQ(store->GetInt("Sound"), -80);
  // The 1 stands for Sound, stored beside the 300 keys. If 80 keys were lost, the log would have
  // to say 221.
  EXPECT_TRUE(log.Contains("starting with the " + std::to_string(kKeys + 1 - lost.size()) +
                           " values that could still be read"))
      << log.Joined();
  store.reset();
  EXPECT_EQ(OpenSettingsFile(path_)->GetString(key_of(kKeys - 1)), std::string(90, 'a' + 299 % 26));
}

// Runs `body` in a child process that may read but not write anything under `root`: as another
// user when the tests run as root (for whom permissions do not hold), else with the folders and
// files made read-only for the time of the call. What the child writes to its pipe comes back.
std::string RunWithoutWriteAccess(const std::string& root,
                                  const std::function<std::string()>& body) {
  const bool as_other_user = geteuid() == 0;
  // Listed once, before any permission changes, and used again at the end to restore the same
  // entries.
  std::vector<fs::path> entries = {root};
  for (const auto& entry : fs::recursive_directory_iterator(root)) entries.push_back(entry.path());
  for (const fs::path& entry : entries) {
    if (as_other_user) {
      fs::permissions(entry, fs::perms::others_read | fs::perms::others_exec,
                      fs::perm_options::add);
    } else {
      // On a folder this also stops new files from being created in it, including the ones SQLite
      // would put beside the database.
      fs::permissions(entry, fs::perms::owner_write, fs::perm_options::remove);
    }
  }
  int report[2];
  if (pipe(report) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    // The group goes first: once the user is no longer root, the process may not change its group.
    if (as_other_user && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    // Runs in the child's copy of the memory, so changes to captured variables do not reach the
    // caller; the returned text is the one way back.
    const std::string out = body();
    const bool written = write(report[1], out.data(), out.size()) == ssize_t(out.size());
    _exit(written ? 0 : 2);
  }
  // The loop below ends only when no write end is open any more, so the parent's own has to go.
  close(report[1]);
  std::string out;
  char buffer[4096];
  // Reads everything before waiting for the child. The other way round, a text larger than the
  // pipe's buffer would block the child in write and the parent in waitpid.
  for (ssize_t n; (n = read(report[0], buffer, sizeof(buffer))) > 0;) out.append(buffer, n);
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // Gives write access back, without which the temporary folder could not be emptied afterwards.
  if (!as_other_user) {
    for (const fs::path& entry : entries) {
      fs::permissions(entry, fs::perms::owner_write, fs::perm_options::add);
    }
  }
  // The prefix makes a failed child visible in the caller's comparison, along with whatever it
  // managed to send.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "child failed: " + out;
}

// A store the game may read but not write (a folder of another user, a read-only copy) starts
// with every saved value, says so once, and keeps this run's changes in memory; the file is left
// as it was. The same when the last run was killed with its writes still in the log.
TEST_F(SettingsFile, ReadOnlyStoreStartsWithEveryValueAndSaysSoOnce) {
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed, log kept beside" : "closed");
    testing::TempDir dir;
    const std::string path = dir / "tilebloom/settings.db";
    // Returns the store still open, so the caller decides how it ends: dropped at once for a
    // proper close, or held until the kill so that the log stays behind.
    auto write_values = [&] {
      auto store = OpenSettingsFile(path);
      store->SetInt("Sound", -80);
      store->SetString("Language", "English");
      store->SetString("payLoad", "{\"orderId\":\"GPA.1\"}");
      store->SetFloat("Volume", 0.5f);
      return store;
    };
    if (!killed) {
      write_values();
    } else {
      const pid_t writer = fork();
      if (writer == 0) {
        auto store = write_values();
        kill(getpid(), SIGKILL);
      }
      int status = 0;
      waitpid(writer, &status, 0);
      ASSERT_TRUE(WIFSIGNALED(status));
      // Makes sure that this round really starts with a log beside the file; otherwise it would
      // repeat the closed case.
      ASSERT_TRUE(fs::exists(path + "-wal"));
    }
    std::map<std::string, std::string> before;
    for (const auto& entry : fs::directory_iterator(dir / "tilebloom")) {
      before[entry.path().string()] = ReadBytes(entry.path().string());
    }

    const std::string seen = RunWithoutWriteAccess(dir.path(), [&] {
      LogCapture log;
      auto store = OpenSettingsFile(path);
      std::string out = std::to_string(store->GetInt("Sound")) + "|" +
                        store->GetString("Language") + "|" + store->GetString("payLoad") + "|" +
                        std::to_string(store->GetFloat("Volume"));
      store->SetInt("Music", 3);
      store->DeleteKey("Sound");
      out += "|" + std::to_string(store->GetInt("Music")) + "|" +
             std::to_string(store->HasKey("Sound"));
      int lines = 0;
      // Counts the lines at warning level or above. The expected 1 covers opening, reading and
      // both changes together, so a second complaint at the first write would fail the test.
      for (const auto& line : log.lines()) lines += line.level >= LogLevel::kWarn ? 1 : 0;
      return out + "|" + std::to_string(lines) + "|" + log.Joined();
    });
    // The fields are the four saved values, then Music as 3, HasKey("Sound") as 0 after the
    // delete, and the one warning. std::to_string prints 0.5 with six decimals.
    EXPECT_THAT(seen, ::testing::StartsWith("-80|English|{\"orderId\":\"GPA.1\"}|0.500000|3|0|1|"));
    EXPECT_THAT(seen, ::testing::HasSubstr("cannot be written"));
    EXPECT_THAT(seen, ::testing::HasSubstr("memory only"));
    for (const auto& [file, bytes] : before) EXPECT_EQ(ReadBytes(file), bytes) << file;
  }
}

// A path the store cannot use is not damage: nothing is renamed and the game still runs.
TEST_F(SettingsFile, UnusablePathKeepsEverythingAndFallsBackToMemory) {
  // Creates the last part of the path as a folder too, so SQLite cannot open a file there.
  fs::create_directories(path_);  // a folder where the file should be
  LogCapture log;
  auto store = OpenSettingsFile(path_);
  EXPECT_TRUE(fs::is_directory(path_));
  EXPECT_TRUE(FilesStartingWith(dir_ / "data/tilebloom", "settings.db.damaged").empty());
  EXPECT_TRUE(log.Contains("memory only"));
  store->SetInt("Sound", 1);
  EXPECT_EQ(store->GetInt("Sound"), 1);
}

}  // namespace
}  // namespace tb
