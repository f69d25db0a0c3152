// Keep-alive round trip on loopback: the game's HTTP client (POST of a small form, a 1 KB reply,
// polled like the frame loop does) against bare libcurl doing the same exchange with one reused
// easy handle. The client should stay within 1.15x of bare libcurl.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <memory>
#include <string>

#include "engine/http_curl.h"
#include "tests/engine/http_test_server.h"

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

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

void BM_BareCurlRoundTrip(benchmark::State& state) {
  const std::string url = Server().Url("/ping");
  const std::string body = EncodeForm(kForm);
  curl_slist* headers = nullptr;
  for (const auto& [name, value] : kHeaders) {
    headers = curl_slist_append(headers, (name + ": " + value).c_str());
  }
  headers = curl_slist_append(headers, "Expect:");
  CURL* easy = curl_easy_init();
  std::string reply;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  size_t bytes = 0;
  bool failed = false;
  for (auto _ : state) {
    reply.clear();
    failed |= curl_easy_perform(easy) != CURLE_OK;
    bytes += reply.size();
  }
  if (failed) state.SkipWithError("a request failed");
  state.counters["reply_bytes"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
  curl_easy_cleanup(easy);
  curl_slist_free_all(headers);
}
BENCHMARK(BM_BareCurlRoundTrip)->UseRealTime();

}  // namespace
}  // namespace tb
