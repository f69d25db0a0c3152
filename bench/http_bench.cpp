// Keep-alive round trip on loopback: the game's HTTP client (POST of a small form, a 1 KB reply,
// polled like the frame loop does) against bare libcurl doing the same exchange with one reused
// easy handle. The client should stay within 1.15x of bare libcurl.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bare_curl.h"
#include "engine/http_curl.h"
#include "testing/http_test_server.h"

namespace tb {
namespace {

const HttpFields kForm = {{"param", std::string(96, 'a') + "0123456789abcdef"}};
const HttpFields kHeaders = {
    {"APP", "2"}, {"Token", "f3b2c1d0e9a8b7c6"}, {"languageCode", "1"}, {"appVersion", "0.1.0"}};

testing::LoopbackServer& Server() {
  static testing::LoopbackServer server([](httplib::Server& s) {
    s.Post("/ping", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(std::string(1024, 'x'), "application/json");
    });
  });
  return server;
}

void BM_ClientRoundTrip(benchmark::State& state) {
  const std::string url = Server().Url("/ping");
  auto client = MakeCurlHttpClient();
  size_t bytes = 0;
  bool failed = false;
  for (auto _ : state) {
    bool done = false;
    client->PostForm(url, kForm, kHeaders, [&](const HttpResponse& response) {
      done = true;
      failed |= !response.ok();
      bytes += response.body.size();
    });
    while (!done) client->Poll();
  }
  if (failed) state.SkipWithError("a request failed");
  state.counters["reply_bytes"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ClientRoundTrip)->UseRealTime();

void BM_BareCurlRoundTrip(benchmark::State& state) {
  BareCurlRoundTrips(state, Server().Url("/ping"), EncodeForm(kForm), kHeaders);
}
BENCHMARK(BM_BareCurlRoundTrip)->UseRealTime();

}  // namespace
}  // namespace tb
