// Soak of the development game server under slow clients, on loopback only: SLOW connections
// (from ADDRESSES loopback addresses, so each stays within its address's share) send one byte
// every 2 s, half of them in their headers and half in their body, and are opened again as soon
// as the server cuts them; meanwhile a normal player asks for its record over a fresh connection
// every 50 ms. Prints how many slow connections were open and how fast the player was answered.
// Stops by itself after SECONDS.
// usage: tb_slow_clients [SLOW=2000] [SECONDS=30] [ADDRESSES=40]
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <rapidjson/document.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "net/aes_encryption.h"
#include "server/game_server.h"
#include "server/server_config.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Slow {
  int fd = -1;
  std::string from;
  bool in_body = false;
};

// Opens a slow connection and sends the start of its request.
void Open(Slow& s, int port) {
  s.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  ::inet_pton(AF_INET, s.from.c_str(), &local.sin_addr);
  ::bind(s.fd, reinterpret_cast<sockaddr*>(&local), sizeof(local));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::connect(s.fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));  // completes in the loop
  const std::string start =
      s.in_body ? "POST /userCenter/userInfo HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                      "\r\nContent-Length: 4000\r\n\r\nparam="
                : "POST /userCenter/userInfo HTTP/1.1\r\nHo";
  ::send(s.fd, start.data(), start.size(), MSG_NOSIGNAL);
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(p * values.size()))];
}

}  // namespace

int main(int argc, char** argv) {
  const int slow_count = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 30;
  const int addresses = argc > 3 ? std::atoi(argv[3]) : 40;

  const std::string dir = (std::filesystem::temp_directory_path() / "tb-slow-clients").string() +
                          std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  tb::server::ServerConfig config =
      tb::server::ServerConfig::Load(tb::server::ServerConfig::DefaultPath());
  std::atomic<int> cut{0};
  int port = 0;
  {
    tb::server::GameServer server(config, dir + "/soak.sqlite", false);
    port = server.Bind("127.0.0.1", 0);
    std::thread runner([&] { server.Run(); });
    server.WaitUntilReady();

    // The normal player.
    httplib::Client start_client("127.0.0.1", port);
    httplib::Params form = {{"device", "soak-device"},
                            {"deviceSecret", "soak-device-secret-0123456789"},
                            {"param", tb::AESEncryption::Encrypt(config.aes_key, "{}")}};
    auto started = start_client.Post("/comm/appstart", {{"appVersion", "9.9.9"}}, form);
    rapidjson::Document reply;
    reply.Parse(started ? started->body.c_str() : "{}");
    if (!reply.IsObject() || !reply.HasMember("data")) {
      std::fprintf(stderr, "the player could not start\n");
      return 1;
    }
    const int64_t uid = reply["data"]["userInfo"]["uid"].GetInt64();
    const std::string token = reply["data"]["userInfo"]["token"].GetString();
    const std::string info_param = tb::AESEncryption::Encrypt(
        config.aes_key, "{\"uid\":" + std::to_string(uid) + ",\"languageCode\":0}");

    std::vector<Slow> slow(static_cast<size_t>(slow_count));
    for (size_t i = 0; i < slow.size(); ++i) {
      slow[i].from = "127.0.0." + std::to_string(2 + i % static_cast<size_t>(addresses));
      slow[i].in_body = i % 2 == 1;
      Open(slow[i], port);
    }
    std::atomic<bool> soaking{true};
    // One byte every 2 s on each slow connection; a connection the server has ended is opened
    // again at once.
    std::thread trickler([&] {
      while (soaking) {
        for (Slow& s : slow) {
          char answer[512];
          const ssize_t got = ::recv(s.fd, answer, sizeof(answer), MSG_DONTWAIT);
          if (got >= 0) {  // the server answered (408) or closed: the connection is over
            ::close(s.fd);
            ++cut;
            Open(s, port);
            continue;
          }
          ::send(s.fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        for (int i = 0; i < 20 && soaking; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });

    std::vector<double> latencies;
    std::vector<size_t> open_counts;
    int failed = 0;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
      const tb::server::ConnectionFront::Counts counts = server.ConnectionCounts();
      open_counts.push_back(counts.reading_head + counts.reading_body);
      httplib::Client client("127.0.0.1", port);
      client.set_read_timeout(10, 0);
      const auto asked = Clock::now();
      auto res = client.Post("/userCenter/userInfo", {{"Token", token}, {"appVersion", "9.9.9"}},
                             httplib::Params{{"param", info_param}});
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - asked).count();
      if (res && res->status == 200 && res->body.find("\"code\":1") != std::string::npos) {
        latencies.push_back(ms);
      } else {
        ++failed;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    soaking = false;
    trickler.join();
    for (Slow& s : slow) ::close(s.fd);

    std::printf("slow connections held open by the soak: %d (from %d addresses)\n", slow_count,
                addresses);
    std::printf("slow connections the server was reading: min %zu, median %zu\n",
                *std::min_element(open_counts.begin(), open_counts.end()), [&] {
                  std::vector<size_t> sorted = open_counts;
                  std::sort(sorted.begin(), sorted.end());
                  return sorted[sorted.size() / 2];
                }());
    std::printf("slow connections cut by the server's time limits: %d in %d s\n", cut.load(),
                seconds);
    std::printf(
        "normal requests: %zu answered, %d failed; latency p50 %.2f ms, p99 %.2f ms, "
        "max %.2f ms (target: each under 100 ms)\n",
        latencies.size(), failed, Percentile(latencies, 0.5), Percentile(latencies, 0.99),
        latencies.empty() ? 0.0 : *std::max_element(latencies.begin(), latencies.end()));
    server.Stop();
    runner.join();
  }
  std::filesystem::remove_all(dir);
  return 0;
}
