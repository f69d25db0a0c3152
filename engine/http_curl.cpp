#include "engine/http_curl.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/config.h"

namespace tb {
namespace {

// A safety net beside the configured limits: a connection that never opens or stops moving is
// freed early.
constexpr long kConnectTimeoutSeconds = 30;
constexpr long kStallBytesPerSecond = 1;
constexpr long kStallSeconds = 60;
constexpr long kMaxRedirects = 10;
// Idle connections kept for reuse, and spare transfer handles kept to avoid re-creating them.
constexpr long kMaxIdleConnections = 16;
constexpr size_t kMaxSpareHandles = 8;

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Request {
  uint64_t id = 0;
  std::string url;
  HttpCallback done;
  curl_slist* headers = nullptr;
  std::string post_body;
  int sendings = 0;  // of a POST: times curl was about to send it
  bool resend_refused = false;
  std::string body;
  int64_t body_limit = 0;
  int64_t body_received = 0;  // of the latest response, kept or drained
  bool too_large = false;
  std::string status_line;  // of the latest response (after 100 Continue or redirects)
  int status = 0;
  std::string refused;  // why the request was never sent
  char error_buffer[CURL_ERROR_SIZE] = {};

  Request() = default;
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;
  ~Request() { curl_slist_free_all(headers); }
};

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* request = static_cast<Request*>(user);
  const size_t total = size * count;
  std::string_view line(data, total);
  if (line.starts_with("HTTP/")) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    request->status_line.assign(line);
    request->status = 0;
    const size_t space = line.find(' ');
    if (space != std::string_view::npos) {
      for (size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        request->status = request->status * 10 + (line[i] - '0');
        if (request->status > 999) break;
      }
    }
    request->body.clear();
    request->body_received = 0;
  }
  return total;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* request = static_cast<Request*>(user);
  const size_t total = size * count;
  request->body_received += static_cast<int64_t>(total);
  // Also without a length announced (chunked, or up to the close), where curl's own size limit
  // does not look.
  if (request->body_received > request->body_limit) {
    request->too_large = true;
    request->body.clear();
    return CURL_WRITEFUNC_ERROR;
  }
  // The body of an error reply is never handed on; it is drained (not stored) so the connection
  // stays usable.
  if (request->status < 400) request->body.append(data, total);
  return total;
}

// Called by curl each time it is about to send the request on a connection. A second call for
// one POST is curl resending it by itself after its reused connection died with no reply ("retrying
// a fresh connect"); but the server may have read the first copy and acted on it, so the
// transfer stops there, before anything is written, and fails as a transport error.
int OnAboutToSend(void* user, char*, char*, int, int) {
  auto* request = static_cast<Request*>(user);
  if (++request->sendings == 1) return CURL_PREREQFUNC_OK;
  request->resend_refused = true;
  return CURL_PREREQFUNC_ABORT;
}

class CurlHttpClient final : public HttpClient {
 public:
  explicit CurlHttpClient(const HttpLimits& limits) : limits_(limits) {
    InitCurlOnce();
    multi_ = curl_multi_init();
    if (multi_ != nullptr) curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, kMaxIdleConnections);
  }

  ~CurlHttpClient() override {
    // Requests still in flight are dropped without calling back: their owners are going away.
    for (auto& [easy, request] : active_) {
      curl_multi_remove_handle(multi_, easy);
      curl_easy_cleanup(easy);
    }
    active_.clear();
    for (CURL* easy : spare_handles_) curl_easy_cleanup(easy);
    if (multi_ != nullptr) curl_multi_cleanup(multi_);
  }

  uint64_t PostForm(const std::string& url, const HttpFields& form, const HttpFields& headers,
                    HttpCallback done) override {
    return Start(url, &form, headers, std::move(done));
  }

  uint64_t Get(const std::string& url, const HttpFields& headers, HttpCallback done) override {
    return Start(url, nullptr, headers, std::move(done));
  }

  void Poll() override;

  size_t in_flight() const override { return active_.size() + refused_.size() + undelivered_; }

 private:
  uint64_t Start(const std::string& url, const HttpFields* form, const HttpFields& headers,
                 HttpCallback done);
  std::string Configure(CURL* easy, Request& request, const HttpFields* form,
                        const HttpFields& headers);
  CURL* TakeHandle();
  void ReturnHandle(CURL* easy);
  void Perform() {
    int running = 0;
    curl_multi_perform(multi_, &running);
  }
  static HttpResponse ResponseOf(CURL* easy, Request& request, CURLcode result);

  HttpLimits limits_;
  CURLM* multi_ = nullptr;
  std::unordered_map<CURL*, std::unique_ptr<Request>> active_;
  std::vector<std::unique_ptr<Request>> refused_;  // answered with their error at the next Poll
  std::vector<CURL*> spare_handles_;
  size_t undelivered_ = 0;  // finished in this Poll, callback not yet run
  uint64_t next_id_ = 1;
  // Lets Poll notice that a callback destroyed the client.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

uint64_t CurlHttpClient::Start(const std::string& url, const HttpFields* form,
                               const HttpFields& headers, HttpCallback done) {
  auto request = std::make_unique<Request>();
  request->id = next_id_++;
  request->url = url;
  request->done = std::move(done);
  const uint64_t id = request->id;

  CURL* easy = nullptr;
  if (multi_ == nullptr) {
    request->refused = "the HTTP client could not be initialised";
  } else if ((easy = TakeHandle()) == nullptr) {
    request->refused = "could not create an HTTP transfer";
  } else {
    request->refused = Configure(easy, *request, form, headers);
    if (request->refused.empty()) {
      const CURLMcode added = curl_multi_add_handle(multi_, easy);
      if (added != CURLM_OK) request->refused = curl_multi_strerror(added);
    }
  }
  if (!request->refused.empty()) {
    if (easy != nullptr) ReturnHandle(easy);
    refused_.push_back(std::move(request));
    return id;
  }
  active_.emplace(easy, std::move(request));
  // Started now, in this frame: left to the next Poll it would wait a whole extra frame.
  Perform();
  return id;
}

std::string CurlHttpClient::Configure(CURL* easy, Request& request, const HttpFields* form,
                                      const HttpFields& headers) {
  for (const auto& [name, value] : headers) {
    std::string problem = CheckRequestHeader(name, value);
    if (!problem.empty()) return problem;
    // "Name;" is curl's way of sending a present, empty header; "Name:" would drop it.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    curl_slist* appended = curl_slist_append(request.headers, line.c_str());
    if (appended == nullptr) return "out of memory for request headers";
    request.headers = appended;
  }

  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request.error_buffer);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &request);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &request);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, kStallBytesPerSecond);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                   static_cast<long>(std::ceil(limits_.transfer_max_seconds * 1000)));
  request.body_limit = form != nullptr ? limits_.reply_max_bytes : limits_.download_max_bytes;
  // Refuses at once a reply that announces its size.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.body_limit));

  if (form != nullptr) {
    request.post_body = EncodeForm(*form);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.post_body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.post_body.c_str());
    // At most once on the wire: see OnAboutToSend. A GET may be sent again, it changes nothing.
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &OnAboutToSend);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &request);
    // Without this curl holds bodies over 1 KB back waiting for "100 Continue" from the server.
    curl_slist* appended = curl_slist_append(request.headers, "Expect:");
    if (appended == nullptr) return "out of memory for request headers";
    request.headers = appended;
    // A redirected POST would turn into a GET without its form; the server API does not
    // redirect, so a redirect reply is handed back as it is.
  } else {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    // Downloads (pictures, pages) may sit behind a redirect.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  }
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, request.headers);
  return {};
}

void CurlHttpClient::Poll() {
  if (multi_ != nullptr) Perform();
  std::vector<std::unique_ptr<Request>> finished = std::move(refused_);
  refused_.clear();
  std::vector<HttpResponse> responses;
  for (auto& request : finished) {
    HttpResponse response;
    response.url = request->url;
    response.error = request->refused;
    responses.push_back(std::move(response));
  }
  int queued = 0;
  while (CURLMsg* message = multi_ != nullptr ? curl_multi_info_read(multi_, &queued) : nullptr) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    const CURLcode result = message->data.result;  // `message` dies with the handle's removal
    auto it = active_.find(easy);
    if (it == active_.end()) continue;
    std::unique_ptr<Request> request = std::move(it->second);
    active_.erase(it);
    responses.push_back(ResponseOf(easy, *request, result));
    curl_multi_remove_handle(multi_, easy);
    ReturnHandle(easy);
    finished.push_back(std::move(request));
  }

  // Callbacks run last, once curl is no longer being walked: they may start requests or even
  // destroy this client.
  std::weak_ptr<char> alive = alive_;
  undelivered_ = finished.size();
  for (size_t i = 0; i < finished.size(); ++i) {
    HttpCallback done = std::move(finished[i]->done);
    finished[i].reset();
    --undelivered_;
    if (done) done(responses[i]);
    if (alive.expired()) return;
  }
}

HttpResponse CurlHttpClient::ResponseOf(CURL* easy, Request& request, CURLcode result) {
  HttpResponse response;
  response.url = request.url;
  long code = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
  response.status = static_cast<int>(code);
  const bool too_large = request.too_large || result == CURLE_FILESIZE_EXCEEDED;
  if (too_large && code < 400) {
    response.error = "reply larger than " + std::to_string(request.body_limit) + " bytes";
  } else if (too_large) {
    response.error =
        request.status_line.empty() ? "HTTP status " + std::to_string(code) : request.status_line;
  } else if (request.resend_refused) {
    response.status = 0;
    response.error = "the connection was lost after the request was sent; it was not sent again";
  } else if (result != CURLE_OK) {
    response.error =
        request.error_buffer[0] != '\0' ? request.error_buffer : curl_easy_strerror(result);
  } else if (code >= 400) {
    response.error =
        request.status_line.empty() ? "HTTP status " + std::to_string(code) : request.status_line;
  } else if (code == 0) {
    response.error = "no HTTP response";
  } else {
    response.body = std::move(request.body);
  }
  return response;
}

CURL* CurlHttpClient::TakeHandle() {
  if (spare_handles_.empty()) return curl_easy_init();
  CURL* easy = spare_handles_.back();
  spare_handles_.pop_back();
  return easy;
}

void CurlHttpClient::ReturnHandle(CURL* easy) {
  // The connection itself stays in the multi handle's cache whatever happens to the handle.
  if (spare_handles_.size() >= kMaxSpareHandles) {
    curl_easy_cleanup(easy);
    return;
  }
  curl_easy_reset(easy);
  spare_handles_.push_back(easy);
}

}  // namespace

std::unique_ptr<HttpClient> MakeCurlHttpClient(const HttpLimits& limits) {
  return std::make_unique<CurlHttpClient>(limits);
}

std::unique_ptr<HttpClient> MakeHttpClient(const HttpLimits& limits) {
  return MakeCurlHttpClient(limits);
}

}  // namespace tb
