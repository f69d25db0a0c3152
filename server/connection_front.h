#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Stream;
class TaskQueue;
}  // namespace httplib

namespace tb::server {

// What one connection may take from the server while it sends a request.
struct FrontLimits {
  size_t max_header_bytes = 16 * 1024;  // the request line and the headers together
  size_t max_header_lines = 100;        // the request line counts as one
  size_t max_body_bytes = 2 * 1024 * 1024;
  int header_seconds = 10;  // from a request's first byte to the end of its headers
  int body_seconds = 20;    // from the end of the headers to the body's last byte
  int idle_seconds = 5;     // a connection with no request begun
  int max_per_address = 64;
};

// A request whose headers have arrived, before its body is read.
struct RequestHead {
  std::string method;
  std::string target;  // as sent: the path and the query
  std::vector<std::pair<std::string, std::string>> headers;
  size_t content_length = 0;
  std::string remote_address;

  std::string Path() const { return target.substr(0, target.find('?')); }
  std::string Query() const;
  // The first header of that name (names compare without case); empty when there is none.
  std::string Header(std::string_view name) const;
};

// An answer given from the headers alone; the connection is closed after it, body unread.
struct EarlyAnswer {
  int status = 200;
  std::string content_type = "text/plain; charset=utf-8";
  std::string body;
};

// Reads every request in full on one event thread, under FrontLimits, before a worker runs it,
// so connections that are idle or send slowly hold no worker thread and no more memory than
// their limits allow. A request that breaks a limit is answered with an HTTP error and its
// connection closed: headers too large or too many (431), a NUL byte or a malformed line (400),
// a body larger than allowed (413), a chunked body (411), too slow (408); a connection beyond
// its address's share is refused with 503. Thread-safe.
class ConnectionFront {
 public:
  using Clock = std::chrono::steady_clock;
  // Looks at a request's headers before its body is read: an answer ends the request there.
  using HeadCheck = std::function<std::optional<EarlyAnswer>(const RequestHead& head)>;
  // Reads one complete request from `stream` and writes its answer; `last` asks for the
  // connection to be closed after it. Returns false, or sets `close`, when the connection must
  // end.
  using Serve = std::function<bool(httplib::Stream& stream, bool last, bool& close)>;

  ConnectionFront(FrontLimits limits, HeadCheck check, Serve serve,
                  std::unique_ptr<httplib::TaskQueue> workers,
                  std::function<Clock::time_point()> now = Clock::now);
  ~ConnectionFront();
  ConnectionFront(const ConnectionFront&) = delete;
  ConnectionFront& operator=(const ConnectionFront&) = delete;

  // Takes over an accepted socket (and closes it in the end).
  void Adopt(int fd);
  // Closes every connection once the requests being served are answered. Idempotent.
  void Stop();
  // Makes the event thread look at the deadlines now (they are otherwise looked at a few times
  // a second), for a clock that is moved by hand.
  void CheckDeadlines();
  // The connections taken over so far and still open, by what they are doing.
  struct Counts {
    size_t idle = 0, reading_head = 0, reading_body = 0, serving = 0;
  };
  Counts Connections() const;

 private:
  struct Connection;
  // Where a connection's received bytes have brought it.
  enum class Step { kMore, kRequest, kRefused };
  void StopOnce();
  void Loop();
  void TakeIncoming();
  void Read(Connection* c);
  // Reads what the connection has received; may be called by whoever owns it.
  Step Parse(Connection* c);
  Step ReadHead(Connection* c, size_t head_end);
  void Act(Connection* c, Step step);
  void StartServing(Connection* c);
  void Work(Connection* c);
  Step ReadSoon(Connection* c);
  void Return(Connection* c, bool close);
  // Sends the answer to a request that broke a rule; the connection ends after it.
  static Step WriteRefusal(Connection* c, int status, std::string_view text);
  void Close(Connection* c);
  void Watch(Connection* c);
  void ExpireDeadlines();
  void Wake();

  const FrontLimits limits_;
  const HeadCheck check_;
  const Serve serve_;
  const std::unique_ptr<httplib::TaskQueue> workers_;
  const std::function<Clock::time_point()> now_;

  int epoll_fd_ = -1;
  int wake_fd_ = -1;
  std::thread loop_;
  std::once_flag stopped_;

  mutable std::mutex mutex_;  // guards what follows
  std::vector<int> incoming_;
  std::vector<std::pair<Connection*, bool>> returned_;  // a connection and whether to close it
  bool stopping_ = false;
  bool loop_ended_ = false;
  bool deadlines_asked_ = false;
  std::map<Connection*, std::unique_ptr<Connection>> connections_;
  std::map<std::string, int> per_address_;
  std::vector<std::unique_ptr<Connection>> closed_;
};

}  // namespace tb::server
