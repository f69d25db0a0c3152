#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "server/connection_front.h"
#include "server/database.h"
#include "server/fault_injector.h"
#include "server/game_clock.h"
#include "server/message_service.h"
#include "server/server_config.h"

namespace httplib {
class Request;
class Response;
}  // namespace httplib

namespace tb::server {

class TunedHttpServer;

// The development game server: the protocol over HTTP, the pictures and pages its replies point
// to, and (when asked for) the loopback-only admin interface that injects faults.
class GameServer {
 public:
  // With `admin`, the admin interface is on and its token is written to AdminTokenPath(db_path)
  // (removed again when the server ends).
  GameServer(ServerConfig config, const std::string& db_path, bool admin);
  ~GameServer();

  // Binds the address; port 0 picks a free one. Returns the port; throws std::runtime_error when
  // the address cannot be bound.
  int Bind(const std::string& host, int port);
  // Serves until Stop(); returns false if the server could not run.
  bool Run();
  // Serves the browser build's page from `folder` at /play/ (server/web_page.h). Before Run.
  void ServeWebPage(const std::string& folder);
  void Stop();
  // Blocks until Run() has started accepting connections.
  void WaitUntilReady();

  // Called with each message's path and reply code once it is answered (on a server thread).
  void set_observer(std::function<void(const std::string& path, int code)> observer) {
    observer_ = std::move(observer);
  }

  GameClock& clock() { return clock_; }
  FaultInjector& faults() { return faults_; }
  Database& db() { return db_; }
  // What an admin request carries as "Authorization: Bearer TOKEN"; empty without the admin.
  const std::string& admin_token() const { return admin_token_; }
  static std::string AdminTokenPath(const std::string& db_path);
  const ServerConfig& config() const { return config_; }
  // The connections open now, by what they are doing.
  ConnectionFront::Counts ConnectionCounts() const { return front_->Connections(); }

 private:
  void Routes();
  void HandleMessage(const httplib::Request& req, const std::map<std::string, std::string>& form,
                     httplib::Response& res);
  void HandleAdmin(const httplib::Request& req, httplib::Response& res);
  void HandlePicture(const httplib::Request& req, httplib::Response& res);
  void HandleUpload(const httplib::Request& req, httplib::Response& res);
  // Whether a WeChat upload link (its player and ticket) still holds.
  bool UploadLinkValid(int64_t uid, const std::string& ticket);
  void HandleUploadPage(const httplib::Request& req, httplib::Response& res);
  void HandleUploadedPicture(const httplib::Request& req, httplib::Response& res);
  void SetPublicAddress(const std::string& bound_host);
  // Looks at a request before its body is read (see ConnectionFront).
  std::optional<EarlyAnswer> CheckHead(const RequestHead& head);
  static size_t MessageBodyLimit(const ServerConfig& config);
  static size_t MaxBodyBytes(const ServerConfig& config);
  void WriteAdminToken() const;

  ServerConfig config_;
  Database db_;
  GameClock clock_;
  FaultInjector faults_;
  MessageService service_;
  bool admin_;
  std::string admin_token_;
  std::string admin_token_path_;
  int port_ = 0;
  std::string base_url_;                // scheme, host and port of links in replies
  std::set<std::string> served_hosts_;  // Host headers game messages are answered for
  std::unique_ptr<TunedHttpServer> http_;
  std::unique_ptr<ConnectionFront> front_;  // after http_: ends first, with its workers
  std::function<void(const std::string&, int)> observer_;
  std::mutex pictures_mutex_;
  std::map<std::string, std::string> pictures_;
};

}  // namespace tb::server
