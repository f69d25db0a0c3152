#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/http_rules.h"

// The game's HTTP client in a page: the browser's own transfers (emscripten's fetch, on
// XMLHttpRequest), with the desktop client's rules so the hub cannot tell them apart: replies
// are delivered from Poll at the start of a frame, only http and https are fetched, a bad header
// fails the request before anything is sent, a reply over its cap or a transfer over its time
// fails, an error status gives its status line, and a transport failure gives status 0. The
// browser never sends a request twice by itself. Where it differs, and cannot do otherwise: it
// follows redirects of a POST too, and a reply over its cap is refused once it has arrived.
namespace tb {
namespace {

using Steady = std::chrono::steady_clock;

bool IsHttpUrl(const std::string& url) {
  return url.starts_with("http://") || url.starts_with("https://");
}

class FetchHttpClient;

struct Request {
  uint64_t id = 0;
  std::string url;
  HttpCallback done;
  int64_t body_limit = 0;
  Steady::time_point started;
  std::string method;
  std::string body;                       // of a POST, kept until the transfer ends
  std::vector<std::string> header_texts;  // name, value, name, value, ...
  std::vector<const char*> header_list;   // into header_texts, ending in nullptr
  emscripten_fetch_t* fetch = nullptr;
  FetchHttpClient* client = nullptr;  // null once the client is going
};

class FetchHttpClient final : public HttpClient {
 public:
  explicit FetchHttpClient(const HttpLimits& limits) : limits_(limits) {}

  ~FetchHttpClient() override {
    // Closing a transfer in flight calls its error handler at once; it finds no client.
    for (auto& [id, request] : active_) {
      request->client = nullptr;
      emscripten_fetch_close(request->fetch);
    }
  }

  uint64_t PostForm(const std::string& url, const HttpFields& form, const HttpFields& headers,
                    HttpCallback done) override {
    HttpFields all = headers;
    all.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    return Start("POST", url, EncodeForm(form), all, limits_.reply_max_bytes, std::move(done));
  }

  uint64_t Get(const std::string& url, const HttpFields& headers, HttpCallback done) override {
    return Start("GET", url, {}, headers, limits_.download_max_bytes, std::move(done));
  }

  void Poll() override {
    std::deque<std::pair<HttpCallback, HttpResponse>> ready = std::move(finished_);
    finished_.clear();
    // A callback may start requests or destroy this client.
    std::weak_ptr<char> alive = alive_;
    while (!ready.empty()) {
      auto [done, response] = std::move(ready.front());
      ready.pop_front();
      --undelivered_;
      if (done) done(response);
      if (alive.expired()) return;
    }
  }

  size_t in_flight() const override { return active_.size() + undelivered_; }

 private:
  uint64_t Start(const char* method, const std::string& url, std::string body,
                 const HttpFields& headers, int64_t body_limit, HttpCallback done) {
    auto request = std::make_unique<Request>();
    request->id = ++last_id_;
    request->url = url;
    request->done = std::move(done);
    request->body_limit = body_limit;
    request->method = method;
    request->body = std::move(body);
    request->client = this;
    const uint64_t id = request->id;
    std::string refused = IsHttpUrl(url) ? "" : "only http and https addresses are fetched";
    for (const auto& [name, value] : headers) {
      if (refused.empty()) refused = CheckRequestHeader(name, value);
      request->header_texts.push_back(name);
      request->header_texts.push_back(value);
    }
    if (!refused.empty()) {
      Deliver(*request, ResponseFailed(url, 0, refused));
      return id;
    }
    for (const std::string& text : request->header_texts)
      request->header_list.push_back(text.c_str());
    request->header_list.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "%s", method);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<uint32_t>(limits_.transfer_max_seconds * 1000);
    attr.requestHeaders = request->header_list.data();
    if (request->method == "POST") {
      attr.requestData = request->body.data();
      attr.requestDataSize = request->body.size();
    }
    attr.userData = request.get();
    attr.onsuccess = OnFinished;
    attr.onerror = OnFinished;
    request->started = Steady::now();
    Request* raw = request.get();
    active_.emplace(id, std::move(request));
    raw->fetch = emscripten_fetch(&attr, url.c_str());
    return id;
  }

  static HttpResponse ResponseFailed(const std::string& url, int status, std::string error) {
    HttpResponse response;
    response.url = url;
    response.status = status;
    response.error = std::move(error);
    return response;
  }

  // Both ends of a transfer come here, from the browser's event loop between frames.
  static void OnFinished(emscripten_fetch_t* fetch) {
    auto* request = static_cast<Request*>(fetch->userData);
    if (request->client == nullptr) return;  // closed by the going client, which frees it
    request->client->Finish(request, fetch);
  }

  void Finish(Request* request, emscripten_fetch_t* fetch) {
    const int status = fetch->status;
    const std::string status_text = fetch->statusText;
    HttpResponse response;
    response.url = request->url;
    response.status = status;
    const double seconds = std::chrono::duration<double>(Steady::now() - request->started).count();
    if (status == 0 && seconds >= limits_.transfer_max_seconds * 0.99) {
      response.error = "the transfer took longer than " +
                       std::to_string(static_cast<int>(limits_.transfer_max_seconds)) + " s";
    } else if (status == 0) {
      response.error = "no HTTP response (the browser could not reach " + request->url + ")";
    } else if (status >= 400) {
      response.error =
          "HTTP/1.1 " + std::to_string(status) + (status_text.empty() ? "" : " " + status_text);
    } else if (static_cast<int64_t>(fetch->numBytes) > request->body_limit) {
      response.error = "reply larger than " + std::to_string(request->body_limit) + " bytes";
    } else {
      response.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    }
    emscripten_fetch_close(fetch);  // done: frees the transfer without another call
    auto owned = active_.extract(request->id);
    Deliver(*request, std::move(response));
  }

  void Deliver(Request& request, HttpResponse response) {
    ++undelivered_;
    finished_.emplace_back(std::move(request.done), std::move(response));
  }

  HttpLimits limits_;
  uint64_t last_id_ = 0;
  std::unordered_map<uint64_t, std::unique_ptr<Request>> active_;
  std::deque<std::pair<HttpCallback, HttpResponse>> finished_;
  size_t undelivered_ = 0;
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace

std::unique_ptr<HttpClient> MakeHttpClient(const HttpLimits& limits) {
  return std::make_unique<FetchHttpClient>(limits);
}

}  // namespace tb
