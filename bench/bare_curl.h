/*
 * Builds one request on a single easy handle, performs it once per benchmark iteration and reports
 * the mean reply size. Setup and cleanup stay outside the timed loop, so only the transfers are
 * measured.
 */
#pragma once

// The yardstick of the round-trip benchmarks: bare libcurl, one reused easy handle (so the
// connection is kept alive), posting a ready-made body with the given headers.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <string>

#include "engine/http_client.h"

namespace tb {

inline void BareCurlRoundTrips(benchmark::State& state, const std::string& url,
                               const std::string& body, const HttpFields& header_fields) {
  curl_slist* headers = nullptr;
  for (const auto& [name, value] : header_fields)
    headers = curl_slist_append(headers, (name + ": " + value).c_str());
  // A header name with no value makes libcurl leave that header out, so a larger body never waits
  // for a "100 Continue" answer.
  headers = curl_slist_append(headers, "Expect:");
  CURL* easy = curl_easy_init();
  std::string reply;
  // The unary plus turns the lambda into a plain function pointer, which the variadic
  // curl_easy_setopt needs.
  auto append = +[](char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
  };
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  // libcurl keeps this pointer without copying, so body must outlive the loop.
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, append);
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

}  // namespace tb
