#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clock.h"
#include "engine/http_client.h"

namespace tb {

// Fields of a URL-encoded form body ("+" and "%20" read as a space); nullopt when the body is
// not a well-formed form (a bad or truncated "%" escape).
std::optional<HttpFields> DecodeForm(std::string_view body);

// An HttpClient for tests: it sends nothing, records every request, and lets the test answer a
// request, fail it, or leave it hanging. Answers are delivered at the next Poll(), as the real
// client delivers them, and an answer with status 400 or above arrives as the real client's
// error (the status line, no body).
class FakeHttpClient final : public HttpClient {
 public:
  struct Request {
    uint64_t id = 0;
    std::string method;  // "POST" or "GET"
    std::string url;
    HttpFields form;                // in the order given (empty for a GET)
    std::string body;               // the form as the real client encodes it
    HttpFields headers;             // in the order given
    std::optional<double> sent_at;  // the clock's time when sent, when a clock was given
    bool answered = false;          // Respond or Fail was called
    bool delivered = false;         // its callback has run

    // The URL without scheme, host and query ("/game/gameStart").
    std::string path() const;
    // First field / header of that name; nullopt when absent (an empty header is present).
    std::optional<std::string> Field(std::string_view name) const;
    std::optional<std::string> Header(std::string_view name) const;
  };

  // `clock`, when given, must outlive the client.
  explicit FakeHttpClient(const Clock* clock = nullptr) : clock_(clock) {}

  uint64_t PostForm(const std::string& url, const HttpFields& form, const HttpFields& headers,
                    HttpCallback done) override;
  uint64_t Get(const std::string& url, const HttpFields& headers, HttpCallback done) override;
  void Poll() override;
  size_t in_flight() const override;

  // Every request ever sent, oldest first. Entries stay where they are while requests are added.
  const std::deque<Request>& requests() const { return requests_; }
  // The newest request; throws std::logic_error when none was sent.
  const Request& last() const;
  const Request& request(uint64_t id) const;  // throws std::logic_error for an unknown id
  // The oldest unanswered request whose path ends with `path_suffix`; nullptr when none.
  const Request* Pending(std::string_view path_suffix) const;

  // Answer (delivered at the next Poll). `status` is 100..999. Each throws std::logic_error for an
  // unknown id or a request that was already answered.
  void Respond(uint64_t id, int status, std::string body);
  void Fail(uint64_t id, std::string error = "Couldn't connect to server");
  // Answers Pending(path_suffix); throws std::logic_error when nothing is pending there.
  uint64_t RespondPending(std::string_view path_suffix, int status, std::string body);

 private:
  struct Answer {
    uint64_t id;
    HttpResponse response;
  };
  uint64_t Record(std::string method, const std::string& url, const HttpFields& form,
                  const HttpFields& headers, HttpCallback done);
  Request& Unanswered(uint64_t id);

  const Clock* clock_;
  std::deque<Request> requests_;
  std::vector<HttpCallback> callbacks_;  // by id - 1
  std::vector<Answer> answers_;          // waiting for the next Poll
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace tb
