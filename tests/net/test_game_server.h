/*
 * Runs an HTTP server on its own thread while the test goes on in another, with the recorded
 * requests shared between them under a mutex. Start binds the port before the thread begins to
 * listen, so the port is known when it returns. Each handler records its request before answering.
 * The start route hands out the token that the user info route then demands, so a client must
 * carry it from the first reply into the second request.
 */
#pragma once

// A small game server on loopback for the server link's integration tests: it decrypts
// "param", keeps what each request carried, and answers two messages the way the game server
// does.

#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/aes_encryption.h"

namespace tb::testing {

class TestGameServer {
 public:
  struct Seen {
    std::string path;
    std::map<std::string, std::string> headers;  // the four game headers, when present
    std::string device;                          // form field "device"
    std::string body;                            // decrypted "param"
  };

  explicit TestGameServer(std::string key) : key_(std::move(key)) {}
  // The thread and the handlers hold `this`, so listening has to end before the members go;
  // destroying a std::thread that is still joinable would also end the program.
  ~TestGameServer() { Stop(); }

  // Listens on `port` (0: any free port); returns the port, or -1.
  int Start(int port = 0) {
    server_ = std::make_unique<httplib::Server>();
    Routes(*server_);
    // bind_to_port reports only success, so the asked port is filled in here; bind_to_any_port
    // returns the number it got. Start(8080) gives 8080, or -1 if the bind fails.
    port_ = port ? (server_->bind_to_port("127.0.0.1", port) ? port : -1)
                 : server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return -1;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A bound port does not yet mean the accept loop runs, so wait for it, for 10 seconds at most.
    while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
    return port_;
  }
  void Stop() {
    if (!server_) return;
    server_->stop();
    // stop() makes listen_after_bind return, which lets the join finish; the server is freed only
    // afterwards because the thread is still using it. After a failed bind there is no thread to
    // join.
    if (thread_.joinable()) thread_.join();
    server_.reset();
  }

  std::vector<Seen> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  void Routes(httplib::Server& server) {
    server.Post("/comm/appstart", [this](const httplib::Request& req, httplib::Response& res) {
      Record(req);
      res.set_content(R"({"code":1,"msg":"ok","data":{"userInfo":{"uid":501,"token":"tok-int-1",)"
                      R"("gameNode":4},"isNewUser":1}})",
                      "application/json");
    });
    server.Post("/userCenter/userInfo",
                [this](const httplib::Request& req, httplib::Response& res) {
                  Record(req);
                  // A request without the header yields an empty string here, so it gets code 9
                  // just like a wrong token.
                  if (req.get_header_value("Token") != "tok-int-1") {
                    res.set_content(R"({"code":9,"msg":"bad token"})", "application/json");
                    return;
                  }
                  res.set_content(R"({"code":1,"msg":"ok","data":{"userInfo":{"uid":501,"coin":33,)"
                                  R"("token":"tok-int-1"},"invite":true}})",
                                  "application/json");
                });
  }

  void Record(const httplib::Request& req) {
    Seen seen;
    seen.path = req.path;
    // Absent headers get no entry, so a test can tell a missing header from an empty one.
    for (const char* name : {"APP", "Token", "languageCode", "appVersion"})
      if (req.has_header(name)) seen.headers[name] = req.get_header_value(name);
    seen.device = req.get_param_value("device");
    // A failed decryption is kept as text in the body, so the request is still recorded and
    // answered and the test can see the reason.
    try {
      seen.body = AESEncryption::Decrypt(key_, req.get_param_value("param"));
    } catch (const CipherError& e) {
      seen.body = std::string("undecryptable: ") + e.what();
    }
    std::lock_guard lock(mutex_);
    seen_.push_back(std::move(seen));
  }

  std::string key_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = -1;
  mutable std::mutex mutex_;
  std::vector<Seen> seen_;
};

}  // namespace tb::testing
