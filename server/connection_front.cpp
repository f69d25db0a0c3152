/*
 * Gathers HTTP requests from many sockets on one epoll thread and passes complete ones to a pool
 * of workers. Adopt queues a socket, the loop takes it in, and Read, Parse and ReadHead advance it
 * until Act closes it or hands it to Work. A worker answers, may go on with the next request, and
 * gives the connection back through Return. The queues, the connection table and the stop flags
 * are shared under mutex_, and Wake interrupts the loop's wait. Stopping ends the loop first, then
 * the workers.
 */
#include "server/connection_front.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <stdexcept>

#include "server/form.h"

namespace tb::server {
namespace {

// How often deadlines are looked at: they are kept to within this.
constexpr std::chrono::milliseconds kDeadlineTick{200};
// How long a worker that has answered waits for the connection's next request before it hands
// the connection back to the event thread.
constexpr int kNextRequestWaitMs = 2;
// How long one write of an answer may wait for the client to take bytes.
constexpr int kWriteWaitMs = 5000;

// The sizes are compared first because std::equal reads as many characters from b as a has.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The characters HTTP allows in a header name. Space is not among them, so "Content-Length : 5" is
// refused in ReadHead and not read as a differently named header.
bool IsTokenChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// The result is a view into the caller's text and lives no longer than that text.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

const char* Reason(int status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 408:
      return "Request Timeout";
    case 411:
      return "Length Required";
    case 413:
      return "Payload Too Large";
    case 421:
      return "Misdirected Request";
    case 431:
      return "Request Header Fields Too Large";
    case 503:
      return "Service Unavailable";
    case 200:
      return "OK";
    default:
      return "Error";
  }
}

// Builds a complete answer for a connection that is about to end, hence the fixed "Connection:
// close". The length is that of the body in bytes.
std::string AnswerText(int status, const std::string& content_type, std::string_view body) {
  std::string text = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status);
  text += "\r\nContent-Type: " + content_type +
          "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  text.append(body);
  return text;
}

// Writes all of `data`, waiting for the client to take it; false when it does not in time.
bool WriteAll(int fd, const char* data, size_t size) {
  size_t sent = 0;
  while (sent < size) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error; without it, SIGPIPE would
    // by default end the process.
    ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      // The wait starts anew whenever the socket is full, so the limit is on one stall and not on
      // the whole answer: a slow client that keeps taking bytes may need longer in total.
      if (::poll(&p, 1, kWriteWaitMs) > 0) continue;
    }
    return false;
  }
  return true;
}

// Gives the numeric address and port of the peer or of the local end. A failed call or another
// address family gives an empty address and port 0; such connections share one entry in
// per_address_.
std::pair<std::string, int> Address(int fd, bool peer) {
  sockaddr_storage addr{};
  socklen_t size = sizeof(addr);
  int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &size)
                : ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
  if (rc != 0) return {"", 0};
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    const auto& a = reinterpret_cast<const sockaddr_in&>(addr);
    ::inet_ntop(AF_INET, &a.sin_addr, text, sizeof(text));
    return {text, ntohs(a.sin_port)};
  }
  if (addr.ss_family == AF_INET6) {
    const auto& a = reinterpret_cast<const sockaddr_in6&>(addr);
    ::inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof(text));
    return {text, ntohs(a.sin6_port)};
  }
  return {"", 0};
}

// The request as httplib reads it: from what the front has already received; the answer goes
// straight to the socket.
class ReceivedRequest final : public httplib::Stream {
 public:
  // Keeps references to the request and the addresses, so the Connection they come from must
  // outlive the stream. Work ends the stream before it clears the request.
  ReceivedRequest(int fd, const std::string& request, const std::pair<std::string, int>& remote,
                  const std::pair<std::string, int>& local)
      : fd_(fd), request_(request), remote_(remote), local_(local) {}

  bool is_readable() const override { return read_ < request_.size(); }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    // Past the end of the request n is 0, which the reader sees as the end of input, so a read
    // never waits for the network or reaches into the next request.
    size_t n = std::min(size, request_.size() - read_);
    std::copy_n(request_.data() + read_, n, ptr);
    read_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, size_t size) override {
    // Reports the full size or -1, never a partial count, since WriteAll itself repeats short
    // writes.
    return WriteAll(fd_, ptr, size) ? static_cast<ssize_t>(size) : -1;
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = remote_.first;
    port = remote_.second;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = local_.first;
    port = local_.second;
  }
  // The library checks this against select()'s limit; the front's sockets are never given to
  // select(), so their numbers do not matter to it.
  socket_t socket() const override { return INVALID_SOCKET; }

 private:
  int fd_;
  const std::string& request_;
  size_t read_ = 0;
  const std::pair<std::string, int>& remote_;
  const std::pair<std::string, int>& local_;
};

}  // namespace

std::string RequestHead::Query() const {
  const size_t at = target.find('?');
  return at == std::string::npos ? std::string() : target.substr(at + 1);
}

std::string RequestHead::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (SameName(key, name)) return value;
  }
  return {};
}

// One client's socket and its progress. While with_worker is set, the worker reads, parses and
// changes it; otherwise the event thread does. Phase says what the bytes in received are: nothing
// begun, an unfinished head, or an accepted head followed by its body.
struct ConnectionFront::Connection {
  enum class Phase { kIdle, kHead, kBody };
  int fd = -1;
  std::pair<std::string, int> remote, local;
  // Atomic because Connections() reads it under mutex_, while the owner changes it without that
  // lock.
  std::atomic<Phase> phase{Phase::kIdle};  // written by its owner, counted by others
  std::atomic<bool> with_worker{false};    // owned by a worker (else by the event thread)
  Clock::time_point deadline;
  std::string received;  // bytes not yet handed to a worker
  size_t head_size = 0;
  size_t body_size = 0;
  std::string request;  // the request a worker serves: its head as kept, and its body
};

ConnectionFront::ConnectionFront(FrontLimits limits, HeadCheck check, Serve serve,
                                 std::unique_ptr<httplib::TaskQueue> workers,
                                 std::function<Clock::time_point()> now)
    : limits_(limits),
      check_(std::move(check)),
      serve_(std::move(serve)),
      workers_(std::move(workers)),
      now_(std::move(now)) {
  epoll_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (epoll_fd_ < 0 || wake_fd_ < 0) throw std::runtime_error("cannot set up the connection front");
  epoll_event event{};
  event.events = EPOLLIN;
  // A null pointer marks the wake descriptor's event; events of clients carry their Connection.
  event.data.ptr = nullptr;
  ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, wake_fd_, &event);
  // Started last, since the thread uses the descriptors and the callbacks at once.
  loop_ = std::thread([this] { Loop(); });
}

ConnectionFront::~ConnectionFront() {
  Stop();
  ::close(epoll_fd_);
  ::close(wake_fd_);
}

// Ownership of the socket passes to the front in either case: it is queued for the event thread,
// or closed here when the loop has ended and nobody would empty the queue.
void ConnectionFront::Adopt(int fd) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!loop_ended_) {
      incoming_.push_back(fd);
      // Setting it to -1 marks the socket as handed over, so that the close below does not touch
      // it.
      fd = -1;
    }
  }
  if (fd >= 0) {
    ::close(fd);
    return;
  }
  Wake();
}

void ConnectionFront::Stop() {
  // A second caller (the destructor, while a signal's thread stops the server) waits here until
  // the first has ended everything.
  std::call_once(stopped_, [this] { StopOnce(); });
}

void ConnectionFront::StopOnce() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  Wake();
  // The loop is joined before the workers shut down, because it is the loop that enqueues work;
  // the other way round, a request could reach a pool that has already ended.
  loop_.join();
  workers_->shutdown();  // every request being served is answered (and its connection closed)
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& [c, owned] : connections_) ::close(c->fd);
  connections_.clear();
  per_address_.clear();
}

void ConnectionFront::CheckDeadlines() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    deadlines_asked_ = true;
  }
  Wake();
}

// Gives a snapshot: the lock keeps the table from changing, but owners may move a connection to
// another phase during the count.
ConnectionFront::Counts ConnectionFront::Connections() const {
  using Phase = Connection::Phase;
  std::lock_guard<std::mutex> lock(mutex_);
  Counts counts;
  for (const auto& [c, owned] : connections_) {
    if (c->with_worker) {
      ++counts.serving;
      continue;
    }
    switch (c->phase) {
      case Phase::kIdle:
        ++counts.idle;
        break;
      case Phase::kHead:
        ++counts.reading_head;
        break;
      case Phase::kBody:
        ++counts.reading_body;
        break;
    }
  }
  return counts;
}

// Adds one to the eventfd's counter. Several calls before the loop wakes merge into one event,
// which is enough because the loop takes the whole queues each time.
void ConnectionFront::Wake() {
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(wake_fd_, &one, sizeof(one));
}

void ConnectionFront::Loop() {
  Clock::time_point next_tick = now_() + kDeadlineTick;
  epoll_event events[256];
  for (;;) {
    // The timeout equals the tick, so deadlines are looked at even when no socket has anything to
    // say.
    const int n = ::epoll_wait(epoll_fd_, events, 256, static_cast<int>(kDeadlineTick.count()));
    bool woken = false;
    for (int i = 0; i < n; ++i) {
      auto* c = static_cast<Connection*>(events[i].data.ptr);
      if (!c) {
        woken = true;
        continue;
      }
      Read(c);
    }
    if (woken) {
      uint64_t count;
      // Reading resets the counter to zero; left unread, it would make epoll_wait return at once
      // in every round.
      [[maybe_unused]] ssize_t r = ::read(wake_fd_, &count, sizeof(count));
    }
    TakeIncoming();
    // Connections closed in this round are freed only now, after the events and queues that could
    // still point to them have been worked through.
    closed_.clear();
    bool asked = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) break;
      // Takes the request and resets it in one step under the lock, so a later call of
      // CheckDeadlines sets it afresh.
      std::swap(asked, deadlines_asked_);
    }
    if (asked || now_() >= next_tick) {
      next_tick = now_() + kDeadlineTick;
      ExpireDeadlines();
      closed_.clear();
    }
  }
  // Connections between requests end now; those being served end when their answer is out.
  std::lock_guard<std::mutex> lock(mutex_);
  // Set under the same lock that Adopt and Return take: what they queued before is cleaned up
  // below, and what comes after they close themselves.
  loop_ended_ = true;
  for (int fd : incoming_) ::close(fd);
  incoming_.clear();
  // These were given back but not yet taken in. Clearing the mark lets the loop below close them
  // along with the waiting ones.
  for (auto& [c, close] : returned_) c->with_worker = false;
  returned_.clear();
  for (auto it = connections_.begin(); it != connections_.end();) {
    if (it->first->with_worker) {
      ++it;
      continue;
    }
    ::close(it->first->fd);
    it = connections_.erase(it);
  }
}

// The queues are swapped out under the lock and worked through without it, because Close and the
// registration below lock mutex_ themselves and it is not recursive.
void ConnectionFront::TakeIncoming() {
  std::vector<int> incoming;
  std::vector<std::pair<Connection*, bool>> returned;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    incoming.swap(incoming_);
    returned.swap(returned_);
  }
  for (int fd : incoming) {
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    c->remote = Address(fd, true);
    c->local = Address(fd, false);
    Connection* raw = c.get();
    bool over;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The new connection is counted before the comparison: with a limit of 64, the 65th from an
      // address is over. It is entered in the table even then, so that Close can undo the count in
      // the usual way.
      over = ++per_address_[raw->remote.first] > limits_.max_per_address;
      connections_.emplace(raw, std::move(c));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (over) {
      WriteRefusal(raw, 503, "Too many connections from this address.");
      Close(raw);
      continue;
    }
    raw->deadline = now_() + std::chrono::seconds(limits_.idle_seconds);
    Watch(raw);
  }
  for (auto [c, close] : returned) {
    if (close) {
      Close(c);
      continue;
    }
    // It is watched again before its bytes are parsed, since Act may start serving at once, and
    // StartServing takes the socket out of epoll.
    Watch(c);
    Act(c, Parse(c));  // what the worker read without completing a request
  }
}

void ConnectionFront::Watch(Connection* c) {
  epoll_event event{};
  // Level-triggered: bytes left in the socket are reported again in the next round, so none are
  // lost when Read stops early.
  event.events = EPOLLIN | EPOLLRDHUP;
  event.data.ptr = c;
  ::epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, c->fd, &event);
}

// Parses after every chunk and stops at the first complete request or refusal, so received
// outgrows what the limits allow by no more than about one chunk. A client that sends a request
// and then closes its sending side is still served, because the request is found before the end of
// input.
void ConnectionFront::Read(Connection* c) {
  char chunk[16 * 1024];
  for (;;) {
    const ssize_t n = ::recv(c->fd, chunk, sizeof(chunk), 0);
    if (n > 0) {
      c->received.append(chunk, static_cast<size_t>(n));
      const Step step = Parse(c);
      if (step != Step::kMore) return Act(c, step);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    Close(c);  // the client went away (or the socket failed) before a complete request
    return;
  }
}

// Advances through the phases as far as the received bytes reach, possibly through all in one
// call. "GET / HTTP/1.1", "Host: a" and the blank line make 27 bytes: the head is accepted with
// head_size 27 and body_size 0, the body check passes at once, and the result is kRequest.
ConnectionFront::Step ConnectionFront::Parse(Connection* c) {
  using Phase = Connection::Phase;
  if (c->phase == Phase::kIdle && !c->received.empty()) {
    c->phase = Phase::kHead;
    // Runs from the request's first byte and is not extended by later ones, so sending a byte now
    // and then does not keep a connection alive.
    c->deadline = now_() + std::chrono::seconds(limits_.header_seconds);
  }
  if (c->phase == Phase::kHead) {
    const size_t end = c->received.find("\r\n\r\n");
    // Counts the blank line as part of the head: a terminator found at 100 gives 104. Without one,
    // all bytes so far count, so an endless head is refused before it ever ends.
    const size_t seen = end == std::string::npos ? c->received.size() : end + 4;
    // When there is no NUL, find gives npos, which is not below seen. A NUL behind the head
    // belongs to the body and is allowed.
    if (c->received.find('\0') < seen) return WriteRefusal(c, 400, "A header holds a NUL byte.");
    if (seen > limits_.max_header_bytes) {
      return WriteRefusal(c, 431, "The headers are too large.");
    }
    if (end == std::string::npos) return Step::kMore;
    // Here kMore means that the head was accepted; the flow goes on to the body, which may have
    // arrived already.
    if (Step step = ReadHead(c, end + 4); step != Step::kMore) return step;
  }
  if (c->phase == Phase::kBody && c->received.size() >= c->head_size + c->body_size) {
    // Only this request's bytes are moved out. What follows them is the start of the client's next
    // request and stays in received for the next Parse.
    c->request.append(c->received, c->head_size, c->body_size);
    c->received.erase(0, c->head_size + c->body_size);
    c->phase = Phase::kIdle;
    return Step::kRequest;
  }
  return Step::kMore;
}

void ConnectionFront::Act(Connection* c, Step step) {
  if (step == Step::kRefused) return Close(c);
  if (step == Step::kRequest) StartServing(c);
}

// Checks the head line by line and builds two results: parsed for the check callback, and kept,
// the text the worker will read. On acceptance it sets the sizes and the body deadline; otherwise
// the refusal or early answer has been written and the caller must close.
ConnectionFront::Step ConnectionFront::ReadHead(Connection* c, size_t head_end) {
  // The view leaves out the final blank line, so the last header ends at head.size() and not at a
  // line break.
  const std::string_view head(c->received.data(), head_end - 4);
  RequestHead parsed;
  parsed.remote_address = c->remote.first;
  std::string kept;  // the head as the worker sees it
  size_t lines = 0;
  bool expects_continue = false;
  std::optional<size_t> length;
  for (size_t at = 0; at <= head.size();) {
    size_t eol = head.find("\r\n", at);
    if (eol == std::string_view::npos) eol = head.size();
    const std::string_view line = head.substr(at, eol - at);
    at = eol + 2;
    // The request line counts too: a limit of 100 leaves room for 99 headers.
    if (++lines > limits_.max_header_lines) {
      return WriteRefusal(c, 431, "The request has too many header lines.");
    }
    if (lines == 1) {
      const size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
      // Needs two different spaces, with the version behind the last one. rfind with position 0
      // tests only the beginning: it gives 0, meaning false, when the text starts with "HTTP/1.",
      // and npos, meaning true, when it does not.
      if (sp1 == std::string_view::npos || sp1 == sp2 || line.substr(sp2 + 1).rfind("HTTP/1.", 0)) {
        return WriteRefusal(c, 400, "The request line is malformed.");
      }
      parsed.method = std::string(line.substr(0, sp1));
      parsed.target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
      kept.append(line).append("\r\n");
      continue;
    }
    const size_t colon = line.find(':');
    const std::string_view name = line.substr(0, colon);
    // A folded line, which begins with a space or tab, fails here as well, because its name is not
    // made of token characters.
    if (colon == std::string_view::npos || name.empty() ||
        !std::all_of(name.begin(), name.end(), IsTokenChar)) {
      return WriteRefusal(c, 400, "A header line is malformed.");
    }
    const std::string_view value = Trim(line.substr(colon + 1));
    // Refused whatever its value, so Content-Length alone decides where a body ends and the next
    // request begins.
    if (SameName(name, "Transfer-Encoding")) {
      return WriteRefusal(c, 411, "The body must come with a Content-Length.");
    }
    if (SameName(name, "Content-Length")) {
      // Up to 18 digits fit into 64 bits, so stoull cannot overflow. The header may be repeated if
      // the numbers agree: 5 and 05 pass, 5 and 6 do not, as the body's end would be ambiguous.
      if (value.empty() || value.size() > 18 ||
          !std::all_of(value.begin(), value.end(), [](char d) { return d >= '0' && d <= '9'; }) ||
          (length && *length != std::stoull(std::string(value)))) {
        return WriteRefusal(c, 400, "The Content-Length is not valid.");
      }
      length = std::stoull(std::string(value));
    }
    if (SameName(name, "Expect")) {
      // Answered here, before the body comes; the library must not answer it a second time.
      expects_continue = SameName(value, "100-continue");
      // Skipping the rest keeps the header out of both the kept head and the list the check sees.
      continue;
    }
    parsed.headers.emplace_back(std::string(name), std::string(value));
    kept.append(line).append("\r\n");
  }
  // Without a Content-Length the request has no body, and bytes after the head are taken as the
  // next request.
  parsed.content_length = length.value_or(0);
  // The announced length is judged, so an oversized body is refused before it is received.
  if (parsed.content_length > limits_.max_body_bytes) {
    return WriteRefusal(c, 413, "The request is larger than the server accepts.");
  }
  if (check_) {
    if (std::optional<EarlyAnswer> answer = check_(parsed)) {
      const std::string text = AnswerText(answer->status, answer->content_type, answer->body);
      WriteAll(c->fd, text.data(), text.size());
      return Step::kRefused;
    }
  }
  // A client that has already sent its whole body is not waiting for permission, so nothing is
  // written to it.
  if (expects_continue && c->received.size() < head_end + parsed.content_length) {
    static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
    WriteAll(c->fd, kContinue.data(), kContinue.size());
  }
  // Each kept line ends in a line break; this one adds the blank line that ends the head. Parse
  // appends the body behind it.
  c->request = std::move(kept) + "\r\n";
  c->head_size = head_end;
  c->body_size = parsed.content_length;
  c->phase = Connection::Phase::kBody;
  c->deadline = now_() + std::chrono::seconds(limits_.body_seconds);
  return Step::kMore;
}

// The mark and the removal from epoll come before enqueue: from then on a worker may be using the
// connection, and the event thread must not read the same socket.
void ConnectionFront::StartServing(Connection* c) {
  c->with_worker = true;
  ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, c->fd, nullptr);
  workers_->enqueue([this, c] { Work(c); });
}

// Serves the connection's requests one after another for as long as the next one is quick to
// arrive, then gives it back through Return, which must be the last use of c here.
void ConnectionFront::Work(Connection* c) {
  for (;;) {
    bool last;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Read anew for each request, so after Stop a busy client gets one more answer at most from
      // this loop and not an endless series.
      last = stopping_;
    }
    bool close = false;
    bool ok;
    {
      ReceivedRequest stream(c->fd, c->request, c->remote, c->local);
      ok = serve_(stream, last, close);
    }
    c->request.clear();
    // Checked before looking for another request: pipelined bytes still in received are dropped
    // when the connection is to end.
    if (!ok || close || last) return Return(c, true);
    c->deadline = now_() + std::chrono::seconds(limits_.idle_seconds);
    // A client that keeps its connection busy sends its next request at once: it is read here,
    // as a thread of its own would, without a round through the event thread. Anything slower
    // goes back to the event thread, holding no worker.
    Step step = Parse(c);
    // Parse came first because the next request may already lie in received, where polling the
    // socket would not show it.
    if (step == Step::kMore) step = ReadSoon(c);
    if (step == Step::kRefused) return Return(c, true);
    if (step == Step::kMore) return Return(c, false);
  }
}

ConnectionFront::Step ConnectionFront::ReadSoon(Connection* c) {
  pollfd ready{c->fd, POLLIN, 0};
  // A timeout is not an error: the connection goes back to the event thread, which waits for the
  // rest under the usual deadlines.
  if (::poll(&ready, 1, kNextRequestWaitMs) <= 0) return Step::kMore;
  char chunk[16 * 1024];
  for (;;) {
    const ssize_t n = ::recv(c->fd, chunk, sizeof(chunk), 0);
    if (n > 0) {
      c->received.append(chunk, static_cast<size_t>(n));
      if (Step step = Parse(c); step != Step::kMore) return step;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Step::kMore;
    // No answer is written here, but kRefused makes Work end the connection, which is all that is
    // left to do.
    return Step::kRefused;  // the client went away
  }
}

void ConnectionFront::Return(Connection* c, bool close) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!loop_ended_) {
      c->with_worker = false;
      returned_.emplace_back(c, close);
      c = nullptr;
    } else {
      ::close(c->fd);
      // With the loop gone nobody would take the connection from the queue, so the worker ends it
      // itself. The address counts are left alone, as StopOnce clears them all.
      connections_.erase(c);
    }
  }
  // The null pointer says the connection was queued. Waking happens outside the lock, so the event
  // thread does not run straight into it.
  if (!c) Wake();
}

// Tries a single send and ignores how much was taken: a client that does not read must not hold up
// the event thread, and the connection ends anyway.
ConnectionFront::Step ConnectionFront::WriteRefusal(Connection* c, int status,
                                                    std::string_view text) {
  const std::string answer = AnswerText(status, "text/plain; charset=utf-8", text);
  ::send(c->fd, answer.data(), answer.size(), MSG_NOSIGNAL);  // as much as the socket takes now
  return Step::kRefused;
}

// Runs on the event thread only. The socket leaves epoll before it is closed, the address gives up
// one place of its share, and the object moves from the table to closed_.
void ConnectionFront::Close(Connection* c) {
  ::epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, c->fd, nullptr);
  ::close(c->fd);
  c->fd = -1;
  std::lock_guard<std::mutex> lock(mutex_);
  auto count = per_address_.find(c->remote.first);
  // An entry that reaches zero is removed, so the map does not grow with every address ever seen.
  if (count != per_address_.end() && --count->second <= 0) per_address_.erase(count);
  // Freed at the end of the event thread's round: its callers may still look at it.
  auto it = connections_.find(c);
  if (it != connections_.end()) {
    closed_.push_back(std::move(it->second));
    connections_.erase(it);
  }
}

void ConnectionFront::ExpireDeadlines() {
  const Clock::time_point now = now_();
  // Collected first and closed afterwards, because Close locks mutex_ again and erases from the
  // table being walked here.
  std::vector<Connection*> late;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [c, owned] : connections_) {
      if (!c->with_worker && c->fd >= 0 && now >= c->deadline) {
        late.push_back(c);
      }
    }
  }
  for (Connection* c : late) {
    // A connection that has begun a request is told why it ends; one that is merely idle is closed
    // without a word, as no request is waiting for an answer.
    if (c->phase != Connection::Phase::kIdle || !c->received.empty()) {
      WriteRefusal(c, 408, "The request did not arrive in time.");
    }
    Close(c);
  }
}

}  // namespace tb::server
