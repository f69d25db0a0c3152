#pragma once

// Loopback HTTP servers for the HTTP client's tests and benchmark.

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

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
