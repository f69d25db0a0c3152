// The server link's costs: building, encrypting and form-encoding one message (with the split
// between JSON, AES and hex), reading a 2 KB player-record reply into UserData, and the hub's
// whole round trip on loopback beside bare libcurl doing the same exchange.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <rapidjson/document.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/bare_curl.h"
#include "data/user_data.h"
#include "engine/clock.h"
#include "engine/config.h"
#include "engine/http_curl.h"
#include "engine/http_fake.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "engine/world.h"
#include "net/aes_encryption.h"
#include "net/communication_center.h"
#include "net/messages.h"
#include "net/network_communication.h"
#include "scenes/game_layer.h"
#include "testing/http_test_server.h"

namespace tb {
namespace {

constexpr char kKey[] = "BenchKey01234567";

// A game world with the game layer, a player record and the boost catalogue, as after the
// start-up.
struct BenchWorld {
  ManualClock clock;
  World world{clock};
  CommunicationCenter* hub = nullptr;

  explicit BenchWorld(std::unique_ptr<HttpClient> http = nullptr,
                      const std::string& base_url = "http://bench.test") {
    SetLogToStderr(false);
    SetLogFile("");
    SetMinLogLevel(LogLevel::kWarn);
    if (http) world.set_http(std::move(http));
    world.set_settings(MakeMemorySettings());
    world.set_platform(MakePlatform(true));
    hub = InstallGameLayer(world, Config({{"server_base_url", base_url}, {"aes_key", kKey}}));
    userInfo record;
    record.uid = 1234567;
    record.gameNode = 321;
    UserData::userinfo() = record;
    std::vector<PropInformation> catalogue;
    for (int k = 1; k <= 9; ++k) catalogue.push_back({k, "boost", 10 * k, 1});
    UserData::propinformation() = catalogue;
  }
};

RequestArgs ExchangeArgs() {
  RequestArgs args;
  args.receiveAccounts = "player.name@example.com";
  args.cardId = 3;
  args.itemId = "item-0001";
  args.uuid = "0f0e0d0c-0b0a-4908-8706-050403020100";
  return args;
}

// The six-key body of "/userCenter/exchange" (the largest request the game sends).
void BM_MessageJson(benchmark::State& state) {
  BenchWorld w;
  const MessageDef& def = MessageFor(Message::kExchange);
  const RequestArgs args = ExchangeArgs();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string body = def.body(args);
    bytes = body.size();
    benchmark::DoNotOptimize(body);
  }
  state.counters["body_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MessageJson);

std::string SampleBody() {
  BenchWorld w;
  return MessageFor(Message::kExchange).body(ExchangeArgs());
}

void BM_MessageAes(benchmark::State& state) {
  const std::string body = SampleBody();
  for (auto _ : state) benchmark::DoNotOptimize(AESEncryption::EncryptToBytes(kKey, body));
}
BENCHMARK(BM_MessageAes);

// The same with a new OpenSSL context per call, to show what reusing one saves.
void BM_MessageAesNewContext(benchmark::State& state) {
  const std::string body = SampleBody();
  std::string out(body.size() + 16, '\0');
  for (auto _ : state) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0, m = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr,
                       reinterpret_cast<const unsigned char*>(kKey), nullptr);
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                      reinterpret_cast<const unsigned char*>(body.data()),
                      static_cast<int>(body.size()));
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &m);
    EVP_CIPHER_CTX_free(ctx);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_MessageAesNewContext);

void BM_MessageHex(benchmark::State& state) {
  const std::string cipher = AESEncryption::EncryptToBytes(kKey, SampleBody());
  for (auto _ : state) {
    std::string hex;
    AESEncryption::AppendHex(reinterpret_cast<const uint8_t*>(cipher.data()), cipher.size(), hex);
    benchmark::DoNotOptimize(hex);
  }
}
BENCHMARK(BM_MessageHex);

// The URL-encoding of the form (the HTTP client's), on its own.
void BM_MessageFormEncode(benchmark::State& state) {
  const HttpFields form = {{"param", AESEncryption::Encrypt(kKey, SampleBody())}};
  for (auto _ : state) benchmark::DoNotOptimize(EncodeForm(form));
}
BENCHMARK(BM_MessageFormEncode);

// What a send does before the transport: body, cipher, hex, and the URL-encoded form.
void BM_MessageBuildEncryptEncode(benchmark::State& state) {
  BenchWorld w;
  const MessageDef& def = MessageFor(Message::kExchange);
  const RequestArgs args = ExchangeArgs();
  for (auto _ : state) {
    const HttpFields form = {{"param", AESEncryption::Encrypt(kKey, def.body(args))}};
    benchmark::DoNotOptimize(EncodeForm(form));
  }
}
BENCHMARK(BM_MessageBuildEncryptEncode);

// A "/userCenter/userInfo" reply of about 2 KB: the player record with its long links, and the
// members a server adds that the client does not read.
std::string PlayerRecordReply() {
  std::string record =
      R"({"uid":1234567,"tpid":"10223344556677889","tpicon":"https://graph.example.com/10223344556677889/picture?type=large&width=200&height=200",)"
      R"("tpname":"Player Name","inviteCode":"AB12CD","heartNum":3,"heartContainer":5,"balance":12345,)"
      R"("coin":678,"tlCountDown":1200,"extraMoves":1,"multicolorCandy":2,"extraTime":3,"bomb":4,)"
      R"("freeMove":5,"explodeArea":6,"stripes":7,"marmalade":8,)"
      R"("weChatQrCode":"https://cdn.example.com/qr/1234567/0123456789abcdef0123456789abcdef.png",)"
      R"("loginState":1,"token":"6f1c2b3a4d5e6f708192a3b4c5d6e7f8091a2b3c4d5e6f708192a3b4c5d6e7f8",)"
      R"("gameNode":321,"recoverTime":1800)";
  std::string extra;
  for (int i = 0; extra.size() + record.size() < 1900; ++i)
    extra += ",\"serverField" + std::to_string(i) + "\":\"" + std::string(40, 'a' + i % 26) + "\"";
  return R"({"code":1,"msg":"success","data":{"userInfo":)" + record + extra +
         R"(},"invite":true}})";
}

void BM_PlayerRecordReplyIntoUserData(benchmark::State& state) {
  BenchWorld w;
  const std::string body = PlayerRecordReply();
  const MessageDef& def = MessageFor(Message::kUserInfo);
  for (auto _ : state) {
    rapidjson::Document doc;
    doc.Parse(body.data(), body.size());
    Reply reply;
    reply.root = &doc;
    reply.code = doc["code"].GetInt();
    reply.msg = doc["msg"].GetString();
    reply.data = &doc["data"];
    def.handle(*w.hub, reply, {});
  }
  state.counters["reply_bytes"] = static_cast<double>(body.size());
  if (UserData::userinfo()->recoverTime != 1800) state.SkipWithError("record not read");
}
BENCHMARK(BM_PlayerRecordReplyIntoUserData);

testing::LoopbackServer& Server() {
  static testing::LoopbackServer server([](httplib::Server& s) {
    s.Post("/userCenter/userInfo", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(PlayerRecordReply(), "application/json");
    });
  });
  return server;
}

// The whole exchange of GetUserInfo through the hub: body, cipher, transport with its headers,
// the frame loop's polling, reply parsing and UserData.
void BM_HubRoundTrip(benchmark::State& state) {
  BenchWorld w(MakeCurlHttpClient(), Server().Url(""));
  UserData::SetSessionToken("6f1c2b3a4d5e6f708192a3b4c5d6e7f8");
  // The world's clock follows real time, so the hub's request time-out means what it says
  // however busy the machine; an exchange that does not pass within the bound ends the run.
  using Steady = std::chrono::steady_clock;
  constexpr auto kBound = std::chrono::seconds(30);
  auto last = Steady::now();
  for (auto _ : state) {
    w.hub->GetUserInfo();
    const auto sent = Steady::now();
    while (w.hub->GetUserInfoState == CommunicateState::Communicating) {
      const auto now = Steady::now();
      w.clock.Advance(std::chrono::duration<double>(now - last).count());
      last = now;
      w.world.Step();
      if (now - sent > kBound) break;
    }
    if (w.hub->GetUserInfoState != CommunicateState::Passed) {
      state.SkipWithError("an exchange did not pass");
      break;
    }
  }
}
BENCHMARK(BM_HubRoundTrip)->UseRealTime();

// The game's HTTP client alone with the same form, headers and reply, polled in a loop: the part
// of the hub's round trip that is the transport's.
void BM_ClientRoundTrip(benchmark::State& state) {
  HttpFields form;
  HttpFields headers;
  {
    BenchWorld w;
    UserData::SetSessionToken("6f1c2b3a4d5e6f708192a3b4c5d6e7f8");
    form = {{"param", AESEncryption::Encrypt(kKey, MessageFor(Message::kUserInfo).body({}))}};
    headers = NetworkCommunication::Headers();
  }
  const std::string url = Server().Url("/userCenter/userInfo");
  auto client = MakeCurlHttpClient();
  bool failed = false;
  for (auto _ : state) {
    bool done = false;
    client->PostForm(url, form, headers, [&](const HttpResponse& r) {
      done = true;
      failed |= !r.ok();
    });
    while (!done) client->Poll();
  }
  if (failed) state.SkipWithError("a request failed");
}
BENCHMARK(BM_ClientRoundTrip)->UseRealTime();

// The hub's own work for one exchange, without a network: send, answer from the recording fake,
// one frame to deliver it.
void BM_HubExchangeWithoutNetwork(benchmark::State& state) {
  auto http = std::make_unique<FakeHttpClient>();
  FakeHttpClient* fake = http.get();
  BenchWorld w(std::move(http));
  const std::string reply = PlayerRecordReply();
  for (auto _ : state) {
    w.hub->GetUserInfo();
    fake->Respond(fake->last().id, 200, reply);
    w.clock.Advance(0.001);
    w.world.Step();
  }
  if (w.hub->GetUserInfoState != CommunicateState::Passed) state.SkipWithError("not passed");
}
BENCHMARK(BM_HubExchangeWithoutNetwork);

// The send path alone: a request made, its body built, encrypted and handed to the transport with
// its time-out guard. Its answer and the frame that delivers it are not timed.
void BM_HubSend(benchmark::State& state) {
  auto http = std::make_unique<FakeHttpClient>();
  FakeHttpClient* fake = http.get();
  BenchWorld w(std::move(http));
  const std::string reply = PlayerRecordReply();
  for (auto _ : state) {
    Request request = w.hub->Send(nullptr, Message::kUserInfo);
    benchmark::DoNotOptimize(request);
    state.PauseTiming();
    fake->Respond(fake->last().id, 200, reply);
    w.clock.Advance(0.001);
    w.world.Step();
    state.ResumeTiming();
  }
  if (w.hub->GetUserInfoState != CommunicateState::Passed) state.SkipWithError("not passed");
}
BENCHMARK(BM_HubSend);

// One frame of the same world with nothing in flight: the polling cost of the loop above.
void BM_IdleFrameWithHub(benchmark::State& state) {
  BenchWorld w(MakeCurlHttpClient());
  for (auto _ : state) {
    w.clock.Advance(0.001);
    w.world.Step();
  }
}
BENCHMARK(BM_IdleFrameWithHub);

// Bare libcurl, one reused easy handle, the same form and headers, the same reply.
void BM_BareCurlRoundTrip(benchmark::State& state) {
  std::string body;
  HttpFields headers;
  {
    BenchWorld w;
    UserData::SetSessionToken("6f1c2b3a4d5e6f708192a3b4c5d6e7f8");
    body = EncodeForm(
        {{"param", AESEncryption::Encrypt(kKey, MessageFor(Message::kUserInfo).body({}))}});
    headers = NetworkCommunication::Headers();
  }
  BareCurlRoundTrips(state, Server().Url("/userCenter/userInfo"), body, headers);
}
BENCHMARK(BM_BareCurlRoundTrip)->UseRealTime();

}  // namespace
}  // namespace tb
