/*
 * Stands in for the real HTTP client in tests, keeping traffic in memory instead of sending it.
 * Sending a request stores it and its callback under one number. Respond and Fail then queue an
 * answer for that number, and Poll runs the callbacks of the queued answers. A request therefore
 * goes from sent to answered to delivered, and the last step needs a Poll. DecodeForm stands apart
 * from this state and turns a form body back into fields.
 */
#include "engine/http_fake.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "engine/http_curl.h"

namespace tb {
namespace {

// The status line a server would send, so that the fake's errors read like the real client's.
std::string StatusLine(int status) {
  static const std::pair<int, const char*> kReasons[] = {
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {408, "Request Timeout"},
      {409, "Conflict"},
      {413, "Payload Too Large"},
      {429, "Too Many Requests"},
      {500, "Internal Server Error"},
      {501, "Not Implemented"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
  };
  // A code missing from the table yields the line without a reason: 404 gives "HTTP/1.1 404 Not
  // Found", 418 just "HTTP/1.1 418".
  std::string line = "HTTP/1.1 " + std::to_string(status);
  for (const auto& [code, reason] : kReasons) {
    if (code == status) return line + " " + reason;
  }
  return line;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes form encoding: "a%20b+c" becomes "a b c". A "%" without two hex digits after it makes the
// whole text nullopt.
std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%') {
      // Both digits must lie inside the text: at i = 0, "%4" (size 2) is refused and "%41" (size
      // 3) passes.
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = HexDigit(text[i + 1]);
      const int low = HexDigit(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Names are compared exactly, case included, for headers too; the first of several equal names
// wins.
std::optional<std::string> Lookup(const HttpFields& fields, std::string_view name) {
  for (const auto& [key, value] : fields) {
    if (key == name) return value;
  }
  return std::nullopt;
}

}  // namespace

std::optional<HttpFields> DecodeForm(std::string_view body) {
  HttpFields fields;
  // An empty body is a form with no fields; the loop below would make one field with an empty name
  // of it.
  if (body.empty()) return fields;
  size_t start = 0;
  // With "<=", the empty piece after a trailing "&" still counts as a field. The last piece sets
  // start to size + 1, which ends the loop.
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    const std::string_view pair = body.substr(start, end - start);
    const size_t equals = pair.find('=');
    std::optional<std::string> name = Unescape(pair.substr(0, equals));
    // Only the first "=" splits, so "a=b=c" gives the value "b=c"; a piece without "=" is a name
    // with an empty value.
    std::optional<std::string> value =
        equals == std::string_view::npos ? std::string() : Unescape(pair.substr(equals + 1));
    if (!name || !value) return std::nullopt;
    fields.emplace_back(std::move(*name), std::move(*value));
    start = end + 1;
  }
  return fields;
}

std::string FakeHttpClient::Request::path() const {
  std::string_view rest = url;
  const size_t scheme = rest.find("://");
  if (scheme != std::string_view::npos) {
    rest.remove_prefix(scheme + 3);
    const size_t slash = rest.find('/');
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  return std::string(rest.substr(0, rest.find_first_of("?#")));
}

std::optional<std::string> FakeHttpClient::Request::Field(std::string_view name) const {
  return Lookup(form, name);
}

std::optional<std::string> FakeHttpClient::Request::Header(std::string_view name) const {
  return Lookup(headers, name);
}

uint64_t FakeHttpClient::PostForm(const std::string& url, const HttpFields& form,
                                  const HttpFields& headers, HttpCallback done) {
  return Record("POST", url, form, headers, std::move(done));
}

uint64_t FakeHttpClient::Get(const std::string& url, const HttpFields& headers, HttpCallback done) {
  return Record("GET", url, {}, headers, std::move(done));
}

uint64_t FakeHttpClient::Record(std::string method, const std::string& url, const HttpFields& form,
                                const HttpFields& headers, HttpCallback done) {
  Request& request = requests_.emplace_back();
  // Taken after the append, so ids start at 1 and request n sits at index n - 1. The callback must
  // be appended in the same call to keep both containers in step.
  request.id = requests_.size();
  request.method = std::move(method);
  request.url = url;
  request.form = form;
  if (request.method == "POST") request.body = EncodeForm(form);
  request.headers = headers;
  if (clock_ != nullptr) request.sent_at = clock_->Now();
  callbacks_.push_back(std::move(done));
  return request.id;
}

void FakeHttpClient::Poll() {
  // Taking the queue first lets a callback call Respond or Fail: the new answer waits for the next
  // Poll and does not disturb this loop.
  std::vector<Answer> answers = std::move(answers_);
  answers_.clear();
  // A callback may destroy the client (the world dropping its services); stop touching it then.
  std::weak_ptr<char> alive = alive_;
  for (Answer& answer : answers) {
    // Set before the callback runs, so in_flight() called from inside it no longer counts this
    // request.
    requests_[answer.id - 1].delivered = true;
    // Moved out because the callback may send another request, which can reallocate callbacks_
    // while it is still running.
    HttpCallback done = std::move(callbacks_[answer.id - 1]);
    if (done) done(answer.response);
    if (alive.expired()) return;
  }
}

// An answered request still counts until Poll has delivered it.
size_t FakeHttpClient::in_flight() const {
  size_t count = 0;
  for (const Request& request : requests_) count += request.delivered ? 0 : 1;
  return count;
}

const FakeHttpClient::Request& FakeHttpClient::last() const {
  if (requests_.empty()) throw std::logic_error("FakeHttpClient: no request was sent");
  return requests_.back();
}

const FakeHttpClient::Request& FakeHttpClient::request(uint64_t id) const {
  if (id == 0 || id > requests_.size()) {
    throw std::logic_error("FakeHttpClient: no request number " + std::to_string(id));
  }
  return requests_[id - 1];
}

const FakeHttpClient::Request* FakeHttpClient::Pending(std::string_view path_suffix) const {
  for (const Request& request : requests_) {
    if (!request.answered && request.path().ends_with(path_suffix)) return &request;
  }
  return nullptr;
}

// Claims the request for one answer: the mark is set here, so a second answer throws even before
// the next Poll.
FakeHttpClient::Request& FakeHttpClient::Unanswered(uint64_t id) {
  request(id);  // throws for an unknown id
  Request& found = requests_[id - 1];
  if (found.answered) {
    throw std::logic_error("FakeHttpClient: request " + std::to_string(id) + " (" + found.url +
                           ") was already answered");
  }
  found.answered = true;
  return found;
}

void FakeHttpClient::Respond(uint64_t id, int status, std::string body) {
  // Checked before the request is claimed, so a bad status leaves it open for another answer.
  if (status < 100 || status > 999) {
    throw std::logic_error("FakeHttpClient: " + std::to_string(status) + " is no HTTP status");
  }
  Request& request = Unanswered(id);
  HttpResponse response;
  response.url = request.url;
  response.status = status;
  if (status >= 400) {
    response.error = StatusLine(status);
  } else {
    response.body = std::move(body);
  }
  answers_.push_back({id, std::move(response)});
}

void FakeHttpClient::Fail(uint64_t id, std::string error) {
  if (error.empty()) throw std::logic_error("FakeHttpClient: a failure needs an error text");
  Request& request = Unanswered(id);
  HttpResponse response;
  response.url = request.url;
  response.error = std::move(error);
  answers_.push_back({id, std::move(response)});
}

// Picks the oldest match, so repeated calls with one suffix answer its requests in sending order.
// The returned id lets the caller look the request up afterwards.
uint64_t FakeHttpClient::RespondPending(std::string_view path_suffix, int status,
                                        std::string body) {
  const Request* pending = Pending(path_suffix);
  if (pending == nullptr) {
    throw std::logic_error("FakeHttpClient: no request pending on \"" + std::string(path_suffix) +
                           "\"");
  }
  const uint64_t id = pending->id;
  Respond(id, status, std::move(body));
  return id;
}

}  // namespace tb
