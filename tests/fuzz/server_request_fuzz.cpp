// Request bodies from outside: the first byte picks the message, the second says whether the
// rest is sent as a JSON body (encrypted, with a valid session for player 1) or as a raw "param".
// Every input must end in a JSON reply with a "code"; nothing may crash or throw.
//
// The database lives in SQLite's in-memory file system, so nothing is written to disk, and it
// is put back to the same snapshot (player 1 signed in, nothing else) before every input: what an
// input does never depends on the inputs before it.
#include <rapidjson/document.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/aes_encryption.h"
#include "server/database.h"
#include "server/game_clock.h"
#include "server/message_service.h"
#include "server/server_config.h"

namespace {

// A name starting with "/" is one database shared by every connection of the process.
constexpr char kDatabase[] = "file:/tb-server-fuzz.sqlite?vfs=memdb";

// The service's other connections (its writer thread's, its checkpoint thread's) may hold the
// database's lock for a moment on their own time: a copy that meets it waits its turn (a few
// seconds at most) rather than fail. The error is the copy step's own: neither connection's last
// error says why a step failed.
void Copy(sqlite3* from, sqlite3* to) {
  sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
  if (!backup) {
    std::fprintf(stderr, "server_request_fuzz: cannot start copying the database: %s\n",
                 sqlite3_errmsg(to));
    std::abort();
  }
  int rc = SQLITE_OK;
  for (int attempt = 0; attempt < 5000; ++attempt) {
    rc = sqlite3_backup_step(backup, -1);
    if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
    sqlite3_sleep(1);
  }
  const int finished = sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE || finished != SQLITE_OK) {
    std::fprintf(stderr, "server_request_fuzz: cannot copy the database: %s\n",
                 sqlite3_errstr(rc != SQLITE_DONE ? rc : finished));
    std::abort();
  }
}

sqlite3* OpenOwn(const char* name) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(name, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI,
                      nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "server_request_fuzz: cannot open %s\n", name);
    std::abort();
  }
  return db;
}

struct World {
  tb::server::ServerConfig config;
  std::unique_ptr<tb::server::Database> db;
  tb::server::GameClock clock;
  std::unique_ptr<tb::server::MessageService> service;
  std::vector<std::string> paths;
  std::string token;
  sqlite3* live = nullptr;      // this target's own connection to the service's database
  sqlite3* snapshot = nullptr;  // the state every input starts from

  World() {
    // The service opens its file by name; the name above needs URI names switched on.
    sqlite3_config(SQLITE_CONFIG_URI, 1);
    // Opened first: the in-memory database lasts while a connection to it is open, and the
    // service closes the one it creates the tables with.
    live = OpenOwn(kDatabase);
    config = tb::server::ServerConfig::Load(tb::server::ServerConfig::DefaultPath());
    db = std::make_unique<tb::server::Database>(kDatabase);
    service = std::make_unique<tb::server::MessageService>(config, *db, clock);
    for (const auto& [path, def] : service->table()) paths.push_back(path);
    tb::server::Incoming start;
    start.path = "/comm/appstart";
    start.param = tb::AESEncryption::Encrypt(config.aes_key, "{}");
    start.device = "fuzz-device";
    start.device_secret = "fuzz-device-secret-0123456789";
    start.app_version = "9.9.9";
    rapidjson::Document reply;
    std::string body = service->Handle(start).body;
    reply.Parse(body.c_str());
    token = reply["data"]["userInfo"]["token"].GetString();  // player 1
    snapshot = OpenOwn(":memory:");
    Copy(live, snapshot);
  }

  void Restore() { Copy(snapshot, live); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  if (size < 2) return 0;
  world.Restore();
  tb::server::Incoming in;
  in.path = world.paths[data[0] % world.paths.size()];
  std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
  if (data[1] & 1) {
    in.param = tb::AESEncryption::Encrypt(world.config.aes_key, rest);
  } else {
    in.param = rest;
  }
  in.token = world.token;
  in.device = "fuzz-device";
  in.device_secret = "fuzz-device-secret-0123456789";
  in.app_version = "9.9.9";
  in.base_url = "http://127.0.0.1:1";
  tb::server::MessageService::Outcome outcome = world.service->Handle(in);
  rapidjson::Document reply;
  reply.Parse(outcome.body.c_str());
  if (!reply.IsObject() || !reply.HasMember("code") || !reply["code"].IsInt()) {
    std::fprintf(stderr, "not a protocol reply: %s\n", outcome.body.c_str());
    std::abort();
  }
  return 0;
}
