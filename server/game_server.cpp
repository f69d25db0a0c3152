/*
 * Serves the game over HTTP: messages, generated and uploaded pictures, the upload page and a
 * loopback admin interface, with cpp-httplib used for parsing and routing. The constructor wires
 * up the connection front, the worker pool and the routes; Bind must then come before Run, because
 * it fixes the port, the link address and the host names that requests are checked against. An
 * accepted socket goes to the front, which asks CheckHead about the headers before the body is
 * read and then passes the complete request back through Serve to a route handler. Handlers run on
 * several threads at once and share the database, the clock, the fault list and the picture cache,
 * which has its own mutex. Shutting down stops the listener first and the front after it.
 */
#include "server/game_server.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <regex>
#include <thread>

#include "common/log_text.h"
#include "server/connection_front.h"
#include "server/form.h"
#include "server/json_out.h"
#include "server/pages.h"
#include "server/picture.h"
#include "server/secrets.h"
#include "server/web_page.h"

namespace tb::server {

// cpp-httplib's listen backlog of 5 is compiled into Debian's library; with it, bursts of
// simultaneous connects get dropped and each retry costs the client a second. The listening
// socket is only reachable from a subclass, so the backlog is raised here after binding.
// cpp-httplib would also serve each connection on one thread for as long as it stays open, reading
// a request as slowly as the client sends it: every accepted socket goes to the connection front
// instead, which hands the library only requests it has read in full.
class TunedHttpServer : public httplib::Server {
 public:
  // A second listen() on a socket that is already listening just changes its backlog, so this must
  // follow a successful bind, when svr_sock_ is valid.
  void RaiseBacklog(int backlog) { ::listen(svr_sock_, backlog); }
  // Must be set before the server starts to accept: process_and_close_socket uses the pointer
  // without a check. The front is owned by GameServer, not by this class.
  void set_front(ConnectionFront* front) { front_ = front; }
  // Opens the library's protected request handling to the front, which supplies its own stream.
  // With `last` set, the library tells the client that the connection ends after this reply;
  // `close` reports back whether it has to end.
  bool Serve(httplib::Stream& stream, bool last, bool& close) {
    return process_request(stream, last, close, nullptr);
  }

 private:
  // Despite the library's name for it, nothing is processed or closed here: the socket now belongs
  // to the front, so this thread must not touch it again.
  bool process_and_close_socket(socket_t sock) override {
    front_->Adopt(sock);
    return true;
  }

  ConnectionFront* front_ = nullptr;
};

namespace {

// An upper bound: Linux cuts it down to net.core.somaxconn where that is lower.
constexpr int kListenBacklog = 1024;

// The workers that answer requests the connection front has read. A request may take long (an
// injected delay holds its worker), so this pool keeps `ready` threads and starts another
// whenever a request arrives while none is free, up to `most`; threads beyond `ready` end after a
// while without work.
class GrowingThreadPool : public httplib::TaskQueue {
 public:
  // A `most` below `ready` is raised to it: with ready 8 and most 4, the pool still starts and
  // keeps 8 threads. The lock is held because StartThread expects it.
  GrowingThreadPool(size_t ready, size_t most) : ready_(ready), most_(std::max(ready, most)) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < ready_; ++i) StartThread();
  }
  // Harmless after an earlier shutdown(): the thread count is then already zero and the wait ends
  // at once.
  ~GrowingThreadPool() override { shutdown(); }

  void enqueue(std::function<void()> fn) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(std::move(fn));
      // Waiting threads are compared with the queue's length, not with zero, because a thread that
      // was notified but has not woken yet still counts as waiting. With 2 waiting and 2 jobs
      // queued, a third job gives 2 < 3 and starts a thread. At the cap the job stays queued until
      // a worker comes free.
      if (waiting_ < jobs_.size() && threads_ < most_) StartThread();
    }
    // Notified after the lock is released, so the woken thread does not run straight into a held
    // mutex.
    work_.notify_one();
  }

  // The threads are detached and cannot be joined, so their count is awaited instead. Jobs already
  // queued are still run, since a worker leaves only when the queue is empty.
  void shutdown() override {
    std::unique_lock<std::mutex> lock(mutex_);
    stopping_ = true;
    work_.notify_all();
    ended_.wait(lock, [this] { return threads_ == 0; });
  }

 private:
  static constexpr std::chrono::seconds kSpareLinger{30};

  // Called with mutex_ held.
  void StartThread() {
    // Counted here rather than in the new thread, so shutdown() cannot see zero while a thread is
    // still on its way up.
    ++threads_;
    std::thread([this] { Work(); }).detach();
  }

  // The mutex is held throughout, except during the wait and while a job runs, so the counters and
  // the queue are read together consistently.
  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      ++waiting_;
      bool has_job =
          work_.wait_for(lock, kSpareLinger, [this] { return stopping_ || !jobs_.empty(); });
      --waiting_;
      // A worker leaves when stopping with an empty queue, or when it lingered in vain and is a
      // spare. With ready 8 and 9 threads timing out together, one leaves and the next sees 8 > 8
      // fail, because the count drops under the same lock as this test.
      if (jobs_.empty() && (stopping_ || (!has_job && threads_ > ready_))) break;
      // A thread of the ready set that timed out simply waits again.
      if (jobs_.empty()) continue;
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      // Destroys what the job captured before the lock is taken again, so no captured object's
      // destructor runs while the pool is locked.
      job = nullptr;
      lock.lock();
    }
    // The last touch of the pool: shutdown() may destroy it as soon as the lock is released.
    --threads_;
    ended_.notify_all();
  }

  const size_t ready_, most_;
  std::mutex mutex_;
  std::condition_variable work_, ended_;
  std::deque<std::function<void()>> jobs_;
  size_t threads_ = 0, waiting_ = 0;
  bool stopping_ = false;
};

// The accepting thread only hands each socket to the connection front, which is quick.
class HandOverQueue : public httplib::TaskQueue {
 public:
  // Runs the job on the accepting thread itself. Nothing is ever queued, so shutdown() has nothing
  // to wait for.
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override {}
};

const char* const kJson = "application/json; charset=utf-8";
const char* const kUploadPath = "/page/wechatUpload";
const char* const kExpiredLink = "This link has expired. Open it again from the game.";

// Gives the port in host byte order, as the library's request fields hold it. Other address
// families give -1, which equals no real port.
int PortOf(const sockaddr_storage& addr) {
  if (addr.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(addr).sin_port);
  if (addr.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6&>(addr).sin6_port);
  }
  return -1;
}

// The request handler never sees its socket, so a dropped connection is made by finding the
// socket whose two ports are this request's and shutting it: the client gets no reply at all.
void DropConnection(const httplib::Request& req) {
  // On Linux this folder lists the process's open descriptors by number. If it cannot be opened,
  // nothing is dropped.
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    // atoi turns "." and ".." into 0, so they are skipped together with the standard streams.
    int fd = std::atoi(entry->d_name);
    if (fd <= 2) continue;
    sockaddr_storage peer{}, local{};
    socklen_t peer_len = sizeof(peer), local_len = sizeof(local);
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_len) != 0) continue;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_len) != 0) continue;
    if (PortOf(peer) == req.remote_port && PortOf(local) == req.local_port) {
      // The socket is shut down, not closed: its owner still holds the descriptor and closes it
      // later. Closing it here would free the number for a new file while the owner still uses it.
      shutdown(fd, SHUT_RDWR);
      break;
    }
  }
  closedir(dir);
}

bool IsLoopback(const std::string& address) {
  // rfind with position 0 tests for a prefix. The IPv4 loopback range is more than one address,
  // and a dual-stack socket reports it in the "::ffff:" form.
  return address == "127.0.0.1" || address == "::1" || address.rfind("::ffff:127.", 0) == 0 ||
         address.rfind("127.", 0) == 0;
}

// The names a loopback caller reaches this server by. A page in a browser that was rebound to
// loopback still sends its own name, so anything else is refused.
std::string Lower(std::string text) {
  // The cast matters: std::tolower is undefined for negative values, which a plain char above 127
  // can be.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The port is part of the comparison: for port 8080, "LocalHost:8080" matches, while "localhost"
// alone does not.
bool IsOwnHost(const std::string& host, int port) {
  const std::string lower = Lower(host);
  const std::string suffix = ":" + std::to_string(port);
  for (const char* name : {"127.0.0.1", "localhost", "[::1]"}) {
    if (lower == name + suffix) return true;
  }
  return false;
}

void SendJson(httplib::Response& res, const std::string& body, int status = 200) {
  res.status = status;
  res.set_content(body, kJson);
}

void AdminError(httplib::Response& res, const std::string& message, int status = 400) {
  JsonOut out;
  out.Begin().Field("ok", 0).Field("error", message).End();
  SendJson(res, out.Text(), status);
}

}  // namespace

// `config` is moved into config_ first, so the later initialisers and the body read the member and
// not the emptied parameter.
GameServer::GameServer(ServerConfig config, const std::string& db_path, bool admin)
    : config_(std::move(config)),
      db_(db_path, config_.log_limit_bytes),
      service_(config_, db_, clock_),
      admin_(admin),
      http_(std::make_unique<TunedHttpServer>()) {
  if (admin_) {
    admin_token_ = NewToken();
    admin_token_path_ = AdminTokenPath(db_path);
    // Throws out of the constructor if the file cannot be made, so a server with the admin turned
    // on does not start without its token file.
    WriteAdminToken();
  }
  // A client that goes away mid-reply must not take the server with it.
  signal(SIGPIPE, SIG_IGN);
  http_->set_tcp_nodelay(true);
  // The library calls this when it begins to listen and deletes the queue itself.
  http_->new_task_queue = [] { return new HandOverQueue(); };
  http_->set_keep_alive_timeout(config_.keep_alive_seconds);
  const size_t ready = static_cast<size_t>(config_.http_threads);
  const size_t most = static_cast<size_t>(config_.http_max_threads);
  FrontLimits limits{
      .max_header_bytes = config_.max_header_bytes,
      .max_header_lines = config_.max_header_lines,
      .max_body_bytes = MaxBodyBytes(config_),
      .header_seconds = config_.header_seconds,
      .body_seconds = config_.body_seconds,
      .idle_seconds = config_.keep_alive_seconds,
      .max_per_address = config_.max_connections_per_address,
  };
  // The library gets the same overall limit as the front, so the two do not disagree about a body
  // that the front has let through.
  http_->set_payload_max_length(limits.max_body_bytes);
  // The front gets two callbacks, one to judge a request's head and one to answer a complete
  // request, and takes ownership of the worker pool. Both callbacks capture `this`, so the front
  // has to be stopped before the members they use are destroyed; the destructor sees to that.
  front_ = std::make_unique<ConnectionFront>(
      limits, [this](const RequestHead& head) { return CheckHead(head); },
      [this](httplib::Stream& stream, bool last, bool& close) {
        return http_->Serve(stream, last, close);
      },
      std::make_unique<GrowingThreadPool>(ready, most));
  http_->set_front(front_.get());
  // Every admin request, accepted or refused, leaves a line; what it carries (its token, its
  // body) never does.
  http_->set_logger([](const httplib::Request& req, const httplib::Response& res) {
    // The filter looks at the path alone, so a request under /admin is logged even when it matches
    // no route or the admin is turned off.
    if (req.path.rfind("/admin", 0) != 0) return;
    std::fprintf(stderr, "admin %s %s from %s: %d\n", EscapeLogText(req.method).c_str(),
                 EscapeLogText(req.path).c_str(), EscapeLogText(req.remote_addr).c_str(),
                 res.status);
  });
  Routes();
}

GameServer::~GameServer() {
  // The front's workers may still be inside handlers, so they are stopped before the token file
  // and the members go.
  Stop();
  // The path is empty unless the admin is on. A killed process does not get here, which leaves the
  // old file that WriteAdminToken has to deal with.
  if (!admin_token_path_.empty()) std::remove(admin_token_path_.c_str());
}

std::string GameServer::AdminTokenPath(const std::string& db_path) {
  return db_path + ".admin-token";
}

void GameServer::WriteAdminToken() const {
  // The token is what stands between a local page and the admin, so its file must be one this
  // server made itself, in a folder nobody else can write into: a link planted at its name is
  // never followed, and a file somebody else made is never reused.
  const std::string folder =
      std::filesystem::path(admin_token_path_).parent_path().lexically_normal().string();
  struct stat place {};
  // A bare file name has an empty parent, which stands for the current folder. The folder must
  // belong to the effective user and have no write bit for group or others: mode 0755 passes, 0775
  // is refused.
  if (::stat(folder.empty() ? "." : folder.c_str(), &place) != 0 || !S_ISDIR(place.st_mode) ||
      place.st_uid != ::geteuid() || (place.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    throw std::runtime_error("the admin token's folder " + folder +
                             " must be yours and writable by you alone");
  }
  // O_EXCL makes the open fail if the name exists in whatever form, so success means that this
  // call created the file. Mode 0600 keeps other users from reading it.
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(admin_token_path_.c_str(), flags, 0600);
  if (fd < 0 && errno == EEXIST) {
    // Left behind by a server that was killed: only a plain file of this user is taken away.
    struct stat old {};
    // lstat describes a link itself instead of its target, so a link fails the plain-file test.
    // The second open keeps the exclusive flags: if something takes the name in between, it fails
    // too and the error below is thrown.
    if (::lstat(admin_token_path_.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
        old.st_uid == ::geteuid() && ::unlink(admin_token_path_.c_str()) == 0) {
      fd = ::open(admin_token_path_.c_str(), flags, 0600);
    }
  }
  if (fd < 0) {
    throw std::runtime_error("cannot create the admin token file " + admin_token_path_ + ": " +
                             std::strerror(errno));
  }
  const std::string line = admin_token_ + "\n";
  // A short write counts as a failure too, since half a token would be useless.
  bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  // close() stands to the left of && so that it runs even after a failed write; its own failure
  // counts as well.
  ok = ::close(fd) == 0 && ok;
  if (!ok) throw std::runtime_error("cannot write the admin token to " + admin_token_path_);
}

int GameServer::Bind(const std::string& host, int port) {
  bool ok;
  // Port 0 lets the system choose a free port. The chosen number is kept in port_ and returned,
  // because links, host names and admin checks need the real one.
  if (port == 0) {
    port_ = http_->bind_to_any_port(host);
    ok = port_ > 0;
  } else {
    ok = http_->bind_to_port(host, port);
    port_ = port;
  }
  if (!ok) throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
  http_->RaiseBacklog(kListenBacklog);
  // Needs port_, so it comes after the bind.
  SetPublicAddress(host);
  return port_;
}

// Blocks until the server is stopped, so WaitUntilReady and Stop are meant for other threads. Bind
// must have succeeded first.
bool GameServer::Run() { return http_->listen_after_bind(); }

void GameServer::Stop() {
  // The listener is told to stop before the front, which would otherwise be shut while still being
  // fed new sockets. The destructor calls Stop again after an explicit one.
  if (http_) http_->stop();
  if (front_) front_->Stop();
}

// Polls once a millisecond. Run must be called on another thread, or this does not return.
void GameServer::WaitUntilReady() {
  while (!http_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

size_t GameServer::MessageBodyLimit(const ServerConfig& config) {
  // An escape such as %7B spends three bytes on one, hence the factor. A parameter limit of 1000
  // bytes gives 3000 + 65536 = 68536.
  return config.max_param_bytes * 3 + 64 * 1024;  // room for %-escapes and the other fields
}

// One ceiling for both kinds of body. CheckHead applies the narrower limit once the path is known.
size_t GameServer::MaxBodyBytes(const ServerConfig& config) {
  return std::max(MessageBodyLimit(config), config.max_upload_bytes + 64 * 1024);
}

// Judges a request by its head. A returned answer is sent instead of handling the request; nullopt
// lets it go on to its route. The host is checked before anything else, and the routes this
// function does not name pass unexamined.
std::optional<EarlyAnswer> GameServer::CheckHead(const RequestHead& head) {
  // served_hosts_ holds lower-case names, most with their port, so the header is lowered before
  // the lookup. Pictures and pages are not held to this list.
  if (head.method == "POST" && service_.Knows(head.Path()) &&
      served_hosts_.count(Lower(head.Header("Host"))) == 0) {
    return EarlyAnswer{.status = 421, .body = "This server does not answer for that host."};
  }
  if (head.method == "POST" && head.Path() == kUploadPath) {
    // A picture is read only for a link that is still valid, and only up to its limit.
    auto page = [](int status, const std::string& text) {
      return EarlyAnswer{
          .status = status, .content_type = "text/html; charset=utf-8", .body = MessagePage(text)};
    };
    const std::map<std::string, std::string> query = ParseForm(head.Query());
    auto field = [&](const char* name) {
      auto it = query.find(name);
      return it == query.end() ? std::string() : it->second;
    };
    // A missing or non-numeric uid becomes 0, which UploadLinkValid refuses. HandleUpload checks
    // again, because the form has its own uid and ticket fields and time passes while the body
    // arrives.
    if (!UploadLinkValid(std::atoll(field("uid").c_str()), field("ticket"))) {
      return page(403, kExpiredLink);
    }
    // The extra 64 KB allow for the multipart wrapping and the other fields; HandleUpload measures
    // the picture itself against the exact limit.
    if (head.content_length > config_.max_upload_bytes + 64 * 1024) {
      return page(413, "The picture is too large.");
    }
  }
  // Needed besides the front's own ceiling, which may be larger to make room for pictures. The
  // refusal goes out with status 200, as a game reply that the client can read like any other.
  if (head.method == "POST" && service_.Knows(head.Path()) &&
      head.content_length > MessageBodyLimit(config_)) {
    return EarlyAnswer{
        .status = 200,
        .content_type = kJson,
        .body = Reply::Refuse("The request is larger than the server accepts.").Text()};
  }
  return std::nullopt;
}

void GameServer::SetPublicAddress(const std::string& bound_host) {
  // Links in replies name the configured public address, never what a request's Host header
  // claims; without one they name the address the server listens on.
  std::string base = config_.public_url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  const std::string port = ":" + std::to_string(port_);
  if (base.empty()) {
    // A wildcard address says where to listen and cannot be used in a link, so loopback takes its
    // place.
    std::string host = bound_host == "0.0.0.0" || bound_host == "::" || bound_host.empty()
                           ? "127.0.0.1"
                           : bound_host;
    // An IPv6 address needs brackets to keep its colons apart from the port's: ::1 on port 8080
    // becomes [::1]:8080.
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    base = "http://" + host + port;
  }
  // This and served_hosts_ are written during Bind, before requests are accepted, and are then
  // just read, which is why the handlers take no lock for them.
  base_url_ = base;
  // Game messages are answered only for the names the server is reached by: the public
  // address's, the configured ones and, on a loopback or any address, the loopback names.
  served_hosts_.clear();
  // Cuts out what lies between the scheme and the first slash. A public address without a port
  // gives an entry without one, matching clients that leave a default port out of the Host header.
  const std::string authority = base.substr(base.find("://") + 3);
  served_hosts_.insert(Lower(authority.substr(0, authority.find('/'))));
  for (const std::string& name : config_.host_names) {
    // Colons alone do not prove a port: "[::1]" ends in a bracket and gets the port appended,
    // while "[::1]:8080" is kept as it is.
    const bool has_port = name.find(':') != std::string::npos && name.back() != ']';
    served_hosts_.insert(Lower(has_port ? name : name + port));
  }
  if (IsLoopback(bound_host) || bound_host == "0.0.0.0" || bound_host == "::" ||
      bound_host == "localhost") {
    for (const char* name : {"127.0.0.1", "localhost", "[::1]"}) served_hosts_.insert(name + port);
  }
}

// Call this before Run, since the library reads its route lists without a lock while serving.
void GameServer::ServeWebPage(const std::string& folder) { AddWebPageRoutes(*http_, folder); }

void GameServer::Routes() {
  // One POST route for each entry of the service's table. They share a handler, which tells
  // messages apart by the request path.
  for (const auto& [path, def] : service_.table()) {
    // Read through the content reader: the library would refuse a form body over 8 KB itself.
    // Its size was checked before it was read (CheckHead).
    http_->Post(path, [this](const httplib::Request& req, httplib::Response& res,
                             const httplib::ContentReader& content) {
      std::string body;
      content([&](const char* data, size_t size) {
        body.append(data, size);
        // Returning true asks for the next chunk; false would break off the read.
        return true;
      });
      HandleMessage(req, ParseForm(body), res);
    });
  }
  // The pattern bounds the name's length and characters before HandlePicture uses it as a cache
  // key.
  http_->Get(
      R"(/img/([A-Za-z0-9_\-]{1,64})\.png)",
      [this](const httplib::Request& req, httplib::Response& res) { HandlePicture(req, res); });
  // 32 hex digits are what HandleUpload makes from 16 random bytes.
  http_->Get(R"(/upload/([0-9a-f]{32}))",
             [this](const httplib::Request& req, httplib::Response& res) {
               HandleUploadedPicture(req, res);
             });
  http_->Get("/page/privacy", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(PrivacyPage(), "text/html; charset=utf-8");
  });
  http_->Get(kUploadPath, [this](const httplib::Request& req, httplib::Response& res) {
    HandleUploadPage(req, res);
  });
  http_->Post(kUploadPath, [this](const httplib::Request& req, httplib::Response& res) {
    HandleUpload(req, res);
  });
  // Without the admin these routes do not exist at all, so the handler cannot be reached.
  if (admin_) {
    http_->Post(
        R"(/admin/(fault|reset|clock|player))",
        [this](const httplib::Request& req, httplib::Response& res) { HandleAdmin(req, res); });
    http_->Get(
        R"(/admin/(state|player))",
        [this](const httplib::Request& req, httplib::Response& res) { HandleAdmin(req, res); });
  }
}

void GameServer::HandleMessage(const httplib::Request& req,
                               const std::map<std::string, std::string>& form,
                               httplib::Response& res) {
  // Taken before the faults are looked at, so a logged time includes an injected delay.
  const auto start = std::chrono::steady_clock::now();
  auto log = [&](int64_t uid, const std::string& code) {
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "%s uid=%lld code=%s %.2fms\n", req.path.c_str(),
                 static_cast<long long>(uid), code.c_str(), ms);
  };

  // Taking a fault uses up one of its count. A delay falls through to the normal answer; the other
  // kinds reply or disconnect and return without reaching the service.
  if (std::optional<Fault> fault = faults_.Take(req.path)) {
    switch (fault->kind) {
      case FaultKind::kDelay:
        std::this_thread::sleep_for(std::chrono::milliseconds(fault->delay_ms));
        break;
      case FaultKind::kHttpStatus:
        res.status = fault->http_status;
        res.set_content("fault injected: HTTP " + std::to_string(fault->http_status), "text/plain");
        log(0, "http" + std::to_string(fault->http_status) + "(fault)");
        return;
      case FaultKind::kNotJson:
        // The status is left unset, which the library sends as 200: the client sees a successful
        // reply whose body does not parse.
        res.set_content("<html><body>Service temporarily unavailable</body></html>", "text/html");
        log(0, "notJson(fault)");
        return;
      case FaultKind::kCode: {
        Reply r = Reply::Refuse(fault->msg, fault->code);
        SendJson(res, r.Text());
        log(0, std::to_string(fault->code) + "(fault)");
        return;
      }
      case FaultKind::kDrop:
        DropConnection(req);
        log(0, "dropped(fault)");
        return;
    }
  }

  Incoming in;
  in.path = req.path;
  // An absent field reads as an empty string, so the service is the one to judge it.
  auto field = [&](const char* name) {
    auto it = form.find(name);
    return it == form.end() ? std::string() : it->second;
  };
  in.param = field("param");
  in.device = field("device");
  in.device_secret = field("deviceSecret");
  in.token = req.get_header_value("Token");
  in.app_version = req.get_header_value("appVersion");
  in.lang = LangOfCode(req.get_header_value("languageCode"));
  in.base_url = base_url_;
  MessageService::Outcome outcome = service_.Handle(in);
  // Sent with status 200 whatever the outcome's code is, so the client has to read the result from
  // the body.
  SendJson(res, outcome.body);
  log(outcome.uid, std::to_string(outcome.code));
  // Told only about messages that the service handled, so a request answered by an injected fault
  // is not reported.
  if (observer_) observer_(req.path, outcome.code);
}

void GameServer::HandlePicture(const httplib::Request& req, httplib::Response& res) {
  const std::string name = req.matches[1];
  std::string png;
  {
    // The picture is copied out, so the lock is not held while the reply is built.
    std::lock_guard<std::mutex> lock(pictures_mutex_);
    auto it = pictures_.find(name);
    if (it != pictures_.end()) png = it->second;
  }
  if (png.empty()) {
    // Drawn without the lock, so other pictures are not held up. Two requests for one new name may
    // both draw it, and the later one overwrites the entry.
    png = PictureFor(name);
    std::lock_guard<std::mutex> lock(pictures_mutex_);
    // Nothing is evicted: once 4096 names are stored, further ones are drawn anew for each
    // request. This bounds the memory that made-up names can take.
    if (pictures_.size() < 4096) pictures_[name] = png;
  }
  res.set_header("Cache-Control", "max-age=3600");
  res.set_content(png, "image/png");
}

void GameServer::HandleUploadedPicture(const httplib::Request& req, httplib::Response& res) {
  Stmt s = db_.Reader().Prepare("SELECT mime, bytes FROM uploads WHERE name = ?");
  s.Bind(1, std::string(req.matches[1]));
  // The name is the primary key, so a single step is enough. A replaced picture's old name ends up
  // here as well, because HandleUpload deletes its row.
  if (!s.Step()) {
    res.status = 404;
    res.set_content("no such picture", "text/plain");
    return;
  }
  res.set_content(s.Blob(1), s.Text(0).c_str());
}

bool GameServer::UploadLinkValid(int64_t uid, const std::string& ticket) {
  std::optional<Player> player = uid > 0 ? Player::Load(db_.Reader(), uid) : std::nullopt;
  // The ticket is worked out afresh from the stored player and not looked up as such. The
  // constant-time comparison keeps the reply time from telling how much of a guess was right.
  return player && ConstantTimeEqual(UploadTicket(db_.Reader(), *player), ticket);
}

void GameServer::HandleUploadPage(const httplib::Request& req, httplib::Response& res) {
  const std::string uid_text = req.get_param_value("uid");
  const std::string ticket = req.get_param_value("ticket");
  int64_t uid = std::atoll(uid_text.c_str());
  // Loaded here besides the check in UploadLinkValid, because the page also shows whether a
  // picture is already saved.
  std::optional<Player> player = uid > 0 ? Player::Load(db_.Reader(), uid) : std::nullopt;
  if (!player || !UploadLinkValid(uid, ticket)) {
    res.status = 403;
    res.set_content(MessagePage(kExpiredLink), "text/html; charset=utf-8");
    return;
  }
  res.set_content(UploadPage(player->uid, ticket, !player->wechat_qr.empty()),
                  "text/html; charset=utf-8");
}

void GameServer::HandleUpload(const httplib::Request& req, httplib::Response& res) {
  auto field = [&](const char* name) {
    // The library files the parts of a multipart form under files, even plain text ones. Whatever
    // is not there is looked up among the parameters, which include the link's query.
    return req.has_file(name) ? req.get_file_value(name).content : req.get_param_value(name);
  };
  const int64_t uid = std::atoll(field("uid").c_str());
  const std::string ticket = field("ticket");
  auto refuse = [&](int status, const std::string& text) {
    res.status = status;
    res.set_content(MessagePage(text), "text/html; charset=utf-8");
  };
  if (!req.has_file("picture")) return refuse(400, "Please choose a picture of your QR code.");
  const std::string bytes = req.get_file_value("picture").content;
  std::string mime;
  // The type is decided by the file's leading bytes, not by what the client declares, and this
  // value is later served as the picture's content type.
  if (bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0) {
    mime = "image/png";
  } else if (bytes.rfind("\xFF\xD8\xFF", 0) == 0) {
    mime = "image/jpeg";
  } else {
    return refuse(415, "The picture must be a PNG or JPEG file.");
  }
  if (bytes.size() > config_.max_upload_bytes) return refuse(413, "The picture is too large.");

  bool stored = false;
  // The ticket check, the swap of pictures and the player's update share one transaction, so
  // wechat_qr cannot end up naming a row that was not stored. If the writer runs this job again,
  // the first attempt was rolled back and a new name is drawn.
  db_.Write([&](Conn& conn) {
    std::optional<Player> player = uid > 0 ? Player::Load(conn, uid) : std::nullopt;
    if (!player || !ConstantTimeEqual(UploadTicket(conn, *player), ticket)) return;
    const std::string name = ToHex(RandomBytes(16));
    // A player keeps one picture at a time, so the previous row goes before the new one is
    // inserted.
    Stmt drop = conn.Prepare("DELETE FROM uploads WHERE uid = ?");
    drop.Bind(1, player->uid);
    drop.Run();
    Stmt s = conn.Prepare("INSERT INTO uploads(name, uid, mime, bytes) VALUES(?, ?, ?, ?)");
    s.Bind(1, name).Bind(2, player->uid).Bind(3, mime).BindBlob(4, bytes.data(), bytes.size());
    s.Run();
    player->Refill(config_, clock_.Now());
    player->wechat_qr = name;
    player->Save(conn);
    stored = true;
  });
  // Still false when the uid is unknown or the ticket does not match; the transaction then changed
  // nothing.
  if (!stored) return refuse(403, kExpiredLink);
  res.set_content(MessagePage("Your WeChat QR code was saved. You can return to the game."),
                  "text/html; charset=utf-8");
}

void GameServer::HandleAdmin(const httplib::Request& req, httplib::Response& res) {
  // The checks run from the connection inwards: the caller's address, the Host it used, the page
  // it came from, then the token. A request that fails one is answered before its body is parsed.
  if (!IsLoopback(req.remote_addr))
    return AdminError(res, "the admin interface is loopback only", 403);
  if (!IsOwnHost(req.get_header_value("Host"), port_))
    return AdminError(res, "the admin interface answers only to its loopback address", 403);
  // Browsers add Origin to requests from pages, while command-line tools normally leave it out, so
  // a missing header passes. A present one must name this very server.
  if (req.has_header("Origin") &&
      req.get_header_value("Origin") != "http://" + req.get_header_value("Host")) {
    return AdminError(res, "the admin interface refuses requests from web pages", 403);
  }
  const std::string authorization = req.get_header_value("Authorization");
  const std::string scheme = "Bearer ";
  // The prefix test comes first, so substr has at least the scheme's seven characters to skip.
  if (authorization.rfind(scheme, 0) != 0 ||
      !ConstantTimeEqual(authorization.substr(scheme.size()), admin_token_)) {
    return AdminError(
        res, "give the admin token (" + admin_token_path_ + ") as \"Authorization: Bearer TOKEN\"",
        401);
  }
  if (req.path == "/admin/state") {
    JsonOut out;
    out.Begin().Field("ok", 1).Field("clockOffset", clock_.offset()).Key("faults").BeginArray();
    for (const auto& [path, f] : faults_.List()) {
      out.Begin()
          .Field("path", path)
          .Field("kind", FaultKindName(f.kind))
          .Field("count", f.count)
          .End();
    }
    out.EndArray().End();
    return SendJson(res, out.Text());
  }
  if (req.method == "GET" && req.path == "/admin/player") {
    // The figures a player is shown, lives refilled to now, for checks from outside the game.
    const std::string uid_text = req.get_param_value("uid");
    int64_t uid = 0;
    const auto [end, error] =
        std::from_chars(uid_text.data(), uid_text.data() + uid_text.size(), uid);
    std::optional<Player> p;
    // The whole text must be a number: "12x" parses as 12, but `end` stops at the x and it is
    // refused. Zero, negative and overflowing values are refused too.
    if (error == std::errc() && end == uid_text.data() + uid_text.size() && uid > 0)
      p = Player::Load(db_.Reader(), uid);
    if (!p) return AdminError(res, "no player with that \"uid\"", 404);
    // Refills only this loaded copy. It is not saved, so asking for the figures leaves the stored
    // player as it was.
    p->Refill(config_, clock_.Now());
    JsonOut out;
    out.Begin()
        .Field("ok", 1)
        .Field("uid", p->uid)
        .Field("coin", p->coin)
        .Field("balance", p->balance)
        .Field("heartNum", p->heart_num)
        .Field("gameNode", p->game_node)
        .End();
    return SendJson(res, out.Text());
  }
  rapidjson::Document body;
  body.Parse(req.body.c_str(), req.body.size());
  if (req.body.empty()) body.SetObject();
  if (body.HasParseError() || !body.IsObject())
    return AdminError(res, "the body must be a JSON object");

  if (req.path == "/admin/fault") {
    std::string path = BodyText(body, "path").value_or("");
    std::optional<FaultKind> kind = FaultKindByName(BodyText(body, "kind").value_or(""));
    // Faults are taken only by HandleMessage, so one set for another path would never fire.
    if (!service_.Knows(path))
      return AdminError(res, "\"path\" must be one of the 32 message paths");
    if (!kind) return AdminError(res, "\"kind\" must be delay, status, notJson, code or drop");
    Fault f;
    f.kind = *kind;
    f.msg = BodyText(body, "msg").value_or("fault injected");
    // Each figure is refused outside its range, never cut down to something that was not asked.
    struct Figure {
      const char* name;
      // Points into `f`, whose defaults stand for the members the body leaves out: one request, no
      // delay, status 500, code 0.
      int* target;
      int64_t low, high;
      const char* meaning;
    };
    const Figure figures[] = {
        {"count", &f.count, 0, INT32_MAX, "a number of requests (0 to 2147483647)"},
        {"delayMs", &f.delay_ms, 0, 600000, "a delay in milliseconds (0 to 600000)"},
        {"status", &f.http_status, 400, 599, "an HTTP error status (400 to 599)"},
        {"code", &f.code, INT32_MIN, INT32_MAX, "a 32-bit reply code"},
    };
    for (const Figure& figure : figures) {
      if (!body.HasMember(figure.name)) continue;
      std::optional<int64_t> v = BodyInt(body, figure.name);
      // Compared as 64-bit before the cast to int, so a count of 3000000000 is refused instead of
      // wrapping round.
      if (!v || *v < figure.low || *v > figure.high) {
        return AdminError(res, "\"" + std::string(figure.name) + "\" must be " + figure.meaning);
      }
      *figure.target = static_cast<int>(*v);
    }
    // Reached only when the figures given have passed, so a refused request leaves the earlier
    // fault for this path in place.
    faults_.Set(path, f);
  } else if (req.path == "/admin/reset") {
    if (auto path = BodyText(body, "path")) {
      faults_.Reset(*path);
    } else {
      faults_.Reset();
    }
  } else if (req.path == "/admin/clock") {
    // An absolute offset wins if both members are given. An advance adds to the present one: 3600
    // plus 86400 makes 90000. The offset lives in memory and starts from 0 with a new server.
    if (auto offset = BodyInt(body, "offsetSeconds")) {
      clock_.SetOffset(*offset);
    } else if (auto advance = BodyInt(body, "advanceSeconds")) {
      clock_.SetOffset(clock_.offset() + *advance);
    } else {
      return AdminError(res, "give \"offsetSeconds\" or \"advanceSeconds\"");
    }
  } else if (req.path == "/admin/player") {
    std::optional<int64_t> uid = BodyInt(body, "uid");
    bool found = false;
    if (uid) {
      db_.Write([&](Conn& conn) {
        std::optional<Player> p = Player::Load(conn, *uid);
        if (!p) return;
        // Refilled before the overrides, so a heartNum from the body replaces the refilled count
        // instead of being refilled itself.
        p->Refill(config_, clock_.Now());
        const std::pair<const char*, int64_t*> fields[] = {{"coin", &p->coin},
                                                           {"balance", &p->balance},
                                                           {"heartNum", &p->heart_num},
                                                           {"gameNode", &p->game_node},
                                                           {"extraMoves", &p->extra_moves},
                                                           {"bomb", &p->bomb}};
        for (const auto& [name, target] : fields) {
          // Members missing from the body leave their figure untouched.
          if (auto v = BodyInt(body, name)) *target = *v;
        }
        if (auto v = BodyInt(body, "loginState")) p->login_state = static_cast<int>(*v);
        // The heart count counts from this moment, whether or not the body set it.
        p->heart_since = clock_.Now();
        p->Save(conn);
        found = true;
      });
    }
    // A missing uid and an unknown one end here alike, since `found` is set only after a player
    // was saved.
    if (!found) return AdminError(res, "no player with that \"uid\"", 404);
  }
  SendJson(res, "{\"ok\":1}");
}

}  // namespace tb::server
