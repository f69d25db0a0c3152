#pragma once

// Loopback HTTP servers for the HTTP client's tests and benchmark.

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tb::testing {

// A cpp-httplib server on 127.0.0.1 and a free port, listening on its own thread. Routes are
// set up before it starts, since the server's threads read them unguarded.
class LoopbackServer {
 public:
  static constexpr size_t kThreads = 64;

  explicit LoopbackServer(const std::function<void(httplib::Server&)>& routes)
      : server_(std::make_unique<httplib::Server>()) {
    Start(routes);
  }
  // Over TLS with this certificate and key (the server keeps its own references).
  LoopbackServer(const std::function<void(httplib::Server&)>& routes, X509* cert, EVP_PKEY* key)
      : server_(std::make_unique<httplib::SSLServer>(cert, key)), scheme_("https") {
    Start(routes);
  }
  ~LoopbackServer() {
    server_->stop();
    if (thread_.joinable()) thread_.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  std::string Url(std::string_view path) const {
    return scheme_ + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }

 private:
  void Start(const std::function<void(httplib::Server&)>& routes) {
    httplib::Server& server = *server_;
    server.set_keep_alive_max_count(100000);
    // Replies go out in two writes; with Nagle on, the client's delayed ACK adds ~40 ms to each.
    server.set_tcp_nodelay(true);
    // A kept-alive connection holds a worker thread; enough of them for many open connections.
    server.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    routes(server);
    port_ = server.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return;
    thread_ = std::thread([&server] { server.listen_after_bind(); });
    // stop() is a no-op until the accept loop runs, so do not hand out a server before then.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
  }

  std::unique_ptr<httplib::Server> server_;
  std::string scheme_ = "http";
  int port_ = -1;
  std::thread thread_;
};

// Accepts one connection and keeps the bytes of the one request on it exactly as they arrived
// (header order and spelling are lost by any parsing server), then answers 200 "ok".
class RawRequestCapture {
 public:
  RawRequestCapture() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 4) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~RawRequestCapture() {
    if (listener_ >= 0) {
      shutdown(listener_, SHUT_RDWR);  // wakes a pending accept
      if (thread_.joinable()) thread_.join();
      close(listener_);
    }
  }
  RawRequestCapture(const RawRequestCapture&) = delete;
  RawRequestCapture& operator=(const RawRequestCapture&) = delete;

  int port() const { return port_; }
  std::string Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }
  std::string request() const {
    std::lock_guard lock(mutex_);
    return request_;
  }

 private:
  void Serve() {
    const int connection = accept(listener_, nullptr, nullptr);
    if (connection < 0) return;
    std::string received;
    char buffer[4096];
    size_t wanted = std::string::npos;  // total size once the headers are in
    while (wanted == std::string::npos || received.size() < wanted) {
      const ssize_t count = recv(connection, buffer, sizeof(buffer), 0);
      if (count <= 0) break;
      received.append(buffer, static_cast<size_t>(count));
      const size_t end = received.find("\r\n\r\n");
      if (wanted == std::string::npos && end != std::string::npos) {
        size_t body = 0;
        const size_t field = received.find("Content-Length: ");
        if (field != std::string::npos && field < end)
          body = std::stoul(received.substr(field + 16));
        wanted = end + 4 + body;
      }
    }
    {
      std::lock_guard lock(mutex_);
      request_ = received;
    }
    const std::string_view reply =
        "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
    send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
    close(connection);
  }

  int listener_ = -1;
  int port_ = -1;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::string request_;
};

// A raw HTTP/1.1 server on 127.0.0.1 that keeps connections alive and answers every request
// with 200 "ok", except requests for `drop_path`: such a request is read whole, counted, and its
// connection closed without a reply (a server that acted on it and died, or a connection lost on
// the way back). Connections are served one after the other, each until the client closes it.
class DroppingServer {
 public:
  explicit DroppingServer(std::string drop_path) : drop_path_(std::move(drop_path)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~DroppingServer() {
    if (listener_ < 0) return;
    stopping_ = true;
    shutdown(listener_, SHUT_RDWR);  // wakes a pending accept
    {
      std::lock_guard lock(mutex_);
      if (connection_ >= 0) shutdown(connection_, SHUT_RDWR);  // and a pending read
    }
    if (thread_.joinable()) thread_.join();
    close(listener_);
  }
  DroppingServer(const DroppingServer&) = delete;
  DroppingServer& operator=(const DroppingServer&) = delete;

  int port() const { return port_; }
  std::string Url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }
  // Whole requests seen for `path`, on every connection.
  int count(const std::string& path) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const std::string& seen : paths_) n += seen == path ? 1 : 0;
    return n;
  }
  int connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
  }

 private:
  void Serve() {
    while (!stopping_) {
      const int connection = accept(listener_, nullptr, nullptr);
      if (connection < 0) return;
      {
        std::lock_guard lock(mutex_);
        connection_ = connection;
        ++connections_;
      }
      ServeConnection(connection);
      {
        std::lock_guard lock(mutex_);
        connection_ = -1;
      }
      close(connection);
    }
  }

  void ServeConnection(int connection) {
    std::string received;
    char buffer[4096];
    for (;;) {
      size_t end;
      while ((end = received.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t count = recv(connection, buffer, sizeof(buffer), 0);
        if (count <= 0) return;
        received.append(buffer, static_cast<size_t>(count));
      }
      size_t body = 0;
      for (const char* field : {"Content-Length: ", "content-length: "}) {
        const size_t at = received.find(field);
        if (at != std::string::npos && at < end) body = std::stoul(received.substr(at + 16));
      }
      while (received.size() < end + 4 + body) {
        const ssize_t count = recv(connection, buffer, sizeof(buffer), 0);
        if (count <= 0) return;  // not a whole request: never counted
        received.append(buffer, static_cast<size_t>(count));
      }
      const size_t path_start = received.find(' ') + 1;
      const std::string path =
          received.substr(path_start, received.find(' ', path_start) - path_start);
      received.erase(0, end + 4 + body);
      {
        std::lock_guard lock(mutex_);
        paths_.push_back(path);
      }
      if (path == drop_path_) return;
      const std::string_view reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
      if (send(connection, reply.data(), reply.size(), MSG_NOSIGNAL) < 0) return;
    }
  }

  std::string drop_path_;
  int listener_ = -1;
  int port_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  int connection_ = -1;
  int connections_ = 0;
  std::vector<std::string> paths_;
};

// A port on 127.0.0.1 with nothing listening on it.
inline int ClosedLoopbackPort() {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  bind(probe, reinterpret_cast<sockaddr*>(&address), length);
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  close(probe);
  return ntohs(address.sin_port);
}

}  // namespace tb::testing
