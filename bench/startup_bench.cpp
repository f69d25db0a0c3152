// From Play to the scene "game" against the development server on loopback: the start-up's one
// second of waiting, its seven round trips, and our own work. Each iteration is a fresh game
// (new world, new connections) whose player already exists on the server, as on a second
// launch. Counters, in milliseconds:
//   play_to_scene  Play pressed to the scene "game" built;
//   round_trips    the same seven requests sent right afterwards by the game's HTTP client
//                  alone, one after another (the network and the server's part);
//   own_work       play_to_scene - 1000 - round_trips: what the frame loop, the hub, the
//                  screens and the data model add;
//   main_cpu       CPU time of the game's thread from Play to the scene (frames included).
// The frame loop is paced by `range(0)` microseconds between frames: 200 for the work alone,
// 16667 for what a player at 60 frames a second sees (each reply then waits for its frame).
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "data/user_data.h"
#include "engine/clock.h"
#include "engine/config.h"
#include "engine/http_client.h"
#include "engine/http_curl.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "engine/world.h"
#include "net/aes_encryption.h"
#include "net/messages.h"
#include "net/network_communication.h"
#include "net/network_communication_url.h"
#include "scenes/game_layer.h"
#include "scenes/start.h"
#include "server/game_server.h"
#include "server/server_config.h"
#include "startup/gui_events.h"

namespace tb {
namespace {

constexpr char kKey[] = "TbDev2026Key0001";

class Server {
 public:
  Server()
      : dir_(std::filesystem::temp_directory_path() /
             ("tilebloom-startup-bench-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
    server_ = std::make_unique<server::GameServer>(
        server::ServerConfig::Load(server::ServerConfig::DefaultPath()),
        (dir_ / "server.sqlite").string(), false);
    port_ = server_->Bind("127.0.0.1", 0);
    runner_ = std::thread([this] { server_->Run(); });
    server_->WaitUntilReady();
  }
  ~Server() {
    server_->Stop();
    runner_.join();
    std::filesystem::remove_all(dir_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<server::GameServer> server_;
  int port_ = 0;
  std::thread runner_;
};

Server& TheServer() {
  static Server server;
  return server;
}

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The seven start-up requests through the game's HTTP client alone, one after another, in the
// current world (whose UserData holds the player): milliseconds for all seven.
double SevenRoundTrips(World& world) {
  const Message road[] = {
      Message::kAppStart, Message::kGoodsView,     Message::kSignView, Message::kGameLevelRewadView,
      Message::kGetGoods, Message::kAppActivities, Message::kUserInfo};
  HttpClient& http = world.http();
  const auto start = std::chrono::steady_clock::now();
  for (Message message : road) {
    const MessageDef& def = MessageFor(message);
    HttpFields form;
    if (message == Message::kAppStart)
      form.emplace_back("device", UserData::AndroidDeviceInfo().value_or(""));
    form.emplace_back("param", AESEncryption::Encrypt(kKey, def.body({})));
    std::string reply;
    bool done = false;
    http.PostForm(NetworkCommunicationURL::Url(def.path), form, NetworkCommunication::Headers(),
                  [&](const HttpResponse& r) {
                    reply = r.body;
                    done = true;
                  });
    while (!done) http.Poll();
    if (message == Message::kAppStart) {
      // Each appstart gives the player a new token; the next requests carry it.
      rapidjson::Document doc;
      doc.Parse(reply.c_str());
      if (doc.IsObject() && doc.HasMember("data") && doc["data"].HasMember("userInfo"))
        UserData::SetSessionToken(doc["data"]["userInfo"]["token"].GetString());
    }
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

void BM_PlayToGameScene(benchmark::State& state) {
  SetLogToStderr(false);
  SetMinLogLevel(LogLevel::kWarn);
  const auto pace = std::chrono::microseconds(state.range(0));
  const std::string url = TheServer().Url();
  double total = 0, trips = 0, cpu = 0;
  bool failed = false;
  for (auto _ : state) {
    state.PauseTiming();
    SystemClock clock;
    World world(clock);
    world.set_http(MakeCurlHttpClient());
    world.set_settings(MakeMemorySettings());
    world.set_platform(MakePlatform(/*headless=*/true));
    InstallGameLayer(world, Config({{"server_base_url", url}, {"aes_key", kKey}}));
    world.scenes().Register("start", BuildStartScene);
    world.scenes().Register("game", [](World& w) { w.CreateNode("GameStandIn"); });
    world.scenes().Load("start");
    while (!UserData::AndroidDeviceInfo() || !world.Find("StartCanvas")) world.Step();
    state.ResumeTiming();

    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = ThreadCpuMs();
    world.Get("StartCanvas").Require<GUIEvents>().Play();
    while (!world.Find("GameStandIn")) {
      std::this_thread::sleep_for(pace);
      world.Step();
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(30)) {
        failed = true;
        break;
      }
    }
    cpu += ThreadCpuMs() - cpu_start;
    total +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    state.PauseTiming();
    trips += SevenRoundTrips(world);
    world.set_http(nullptr);
    state.ResumeTiming();
  }
  if (failed) state.SkipWithError("the scene \"game\" did not open");
  const double n = static_cast<double>(state.iterations());
  state.counters["play_to_scene"] = total / n;
  state.counters["round_trips"] = trips / n;
  state.counters["own_work"] = (total - trips) / n - 1000;
  state.counters["main_cpu"] = cpu / n;
}
BENCHMARK(BM_PlayToGameScene)->Arg(200)->Arg(16667)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tb
