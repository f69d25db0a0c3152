#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tb {

using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
  std::string url;
  int status = 0;     // HTTP status; 0 when no response arrived
  std::string body;   // bytes of the reply body (read only when status < 400)
  std::string error;  // empty on success; else "HTTP/1.1 500 Internal Server Error", a
                      // connection failure text, ...
  bool ok() const { return error.empty(); }
};

using HttpCallback = std::function<void(const HttpResponse&)>;

// The game's HTTP client. Callbacks are delivered on the main thread, at the start of a frame,
// from Poll(). A callback must hold only weak references to engine objects.
class HttpClient {
 public:
  virtual ~HttpClient() = default;

  // POST of a URL-encoded form with extra headers (sent in the given order; an empty value is
  // sent as a present, empty header). Returns a request number.
  virtual uint64_t PostForm(const std::string& url, const HttpFields& form,
                            const HttpFields& headers, HttpCallback done) = 0;
  // GET of bytes.
  virtual uint64_t Get(const std::string& url, const HttpFields& headers, HttpCallback done) = 0;
  // Drives transfers and delivers finished ones.
  virtual void Poll() = 0;
  virtual size_t in_flight() const = 0;
};

}  // namespace tb
