// Request bodies from outside: the first byte picks the message, the second says whether the
// rest is sent as a JSON body (encrypted, with a valid session for player 1) or as a raw "param".
// Every input must end in a JSON reply with a "code"; nothing may crash or throw.
#include <rapidjson/document.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "net/aes_encryption.h"
#include "server/database.h"
#include "server/game_clock.h"
#include "server/message_service.h"
#include "server/server_config.h"

namespace {

struct World {
  tb::server::ServerConfig config;
  std::unique_ptr<tb::server::Database> db;
  tb::server::GameClock clock;
  std::unique_ptr<tb::server::MessageService> service;
  std::vector<std::string> paths;
  std::string token;

  World() {
    config = tb::server::ServerConfig::Load(tb::server::ServerConfig::DefaultPath());
    char dir[] = "/tmp/tb-server-fuzz-XXXXXX";
    if (!mkdtemp(dir)) abort();
    db = std::make_unique<tb::server::Database>(std::string(dir) + "/fuzz.sqlite");
    service = std::make_unique<tb::server::MessageService>(config, *db, clock);
    for (const auto& [path, def] : service->table()) paths.push_back(path);
    tb::server::Incoming start;
    start.path = "/comm/appstart";
    start.param = tb::AESEncryption::Encrypt(config.aes_key, "{}");
    start.device = "fuzz-device";
    start.app_version = "9.9.9";
    rapidjson::Document reply;
    std::string body = service->Handle(start).body;
    reply.Parse(body.c_str());
    token = reply["data"]["userInfo"]["token"].GetString();  // player 1
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  if (size < 2) return 0;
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
  in.app_version = "9.9.9";
  in.base_url = "http://127.0.0.1:1";
  tb::server::MessageService::Outcome outcome = world.service->Handle(in);
  rapidjson::Document reply;
  reply.Parse(outcome.body.c_str());
  if (!reply.IsObject() || !reply.HasMember("code") || !reply["code"].IsInt()) {
    std::fprintf(stderr, "not a protocol reply: %s\n", outcome.body.c_str());
    abort();
  }
  return 0;
}
