// Arbitrary reply bodies for every message of the request hub: no crash, no sanitizer report,
// and no message reads as passed after a body that is not a JSON object.
//
// Input: the first byte picks the message, the rest is the reply body (HTTP status 200).

#include <rapidjson/document.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/user_data.h"
#include "engine/clock.h"
#include "engine/config.h"
#include "engine/http_fake.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "engine/world.h"
#include "net/communication_center.h"
#include "net/messages.h"
#include "scenes/game_layer.h"

namespace {

void Check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "reply_fuzz: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tb;
  static const bool quiet = [] {
    SetLogToStderr(false);
    SetLogFile("");
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  const auto message = static_cast<Message>(data[0] % static_cast<uint8_t>(Message::kCount));
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);

  ManualClock clock;
  World world(clock);
  auto http = std::make_unique<FakeHttpClient>(&clock);
  FakeHttpClient* fake = http.get();
  world.set_http(std::move(http));
  world.set_settings(MakeMemorySettings());
  world.set_platform(MakePlatform(/*headless=*/true));
  CommunicationCenter* hub = InstallGameLayer(
      world, Config({{"server_base_url", "http://fuzz.test"}, {"aes_key", "FuzzKey123456789"}}));
  userInfo record;
  record.uid = 1;
  UserData::userinfo() = record;
  UserData::propinformation() = std::vector<PropInformation>(9);

  RequestArgs args;
  args.num = 1;
  args.type = 2;
  args.uuid = CommunicationCenter::uuid();
  hub->Send(message, args);
  if (fake->requests().empty()) return 0;
  fake->Respond(fake->last().id, 200, body);
  clock.Advance(1.0 / 60);
  world.Step();

  rapidjson::Document doc;
  doc.Parse(body.data(), body.size());
  const bool is_object = !doc.HasParseError() && doc.IsObject();
  const MessageDef& def = MessageFor(message);
  if (!is_object) Check(hub->*def.state != CommunicateState::Passed, "passed on a non-object body");

  // Time runs on: notices close, the timer's removal happens, nothing else is sent.
  for (int i = 0; i < 40; ++i) {
    clock.Advance(0.05);
    world.Step();
  }
  // Each input's tokens would otherwise pile up in the log's list of secrets.
  ClearLogSecrets();
  return 0;
}
