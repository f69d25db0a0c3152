#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "net/aes_encryption.h"
#include "server/game_server.h"
#include "server/secrets.h"
#include "server/server_config.h"
#include "tests/harness/temp_dir.h"

namespace tb::server::testing {

// A development server with the admin interface, on an ephemeral loopback port, with a fresh
// database in a folder of its own, running on its own thread until it is destroyed. Every test
// against a real server starts it this way. `prepare` runs on the server before it binds (the
// clock, an observer).
class RunningServer {
 public:
  explicit RunningServer(const ServerConfig& config,
                         const std::function<void(GameServer&)>& prepare = nullptr)
      : server_(std::make_unique<GameServer>(config, dir_ / "server.sqlite", true)) {
    if (prepare) prepare(*server_);
    port_ = server_->Bind("127.0.0.1", 0);
    runner_ = std::thread([this] { server_->Run(); });
    server_->WaitUntilReady();
  }
  ~RunningServer() {
    server_->Stop();
    if (runner_.joinable()) runner_.join();
  }
  RunningServer(const RunningServer&) = delete;
  RunningServer& operator=(const RunningServer&) = delete;

  GameServer& server() { return *server_; }
  int port() const { return port_; }
  const std::string& dir() const { return dir_.path(); }

 private:
  tb::testing::TempDir dir_;  // outlives the server, which keeps its database open
  std::unique_ptr<GameServer> server_;
  int port_ = 0;
  std::thread runner_;
};

struct Session {
  int64_t uid = 0;
  std::string token;
};

// What a reply said: "code", "msg" and the whole document for "data".
struct Answer {
  int http_status = 0;
  int code = -1;
  std::string msg;
  std::string body;
  rapidjson::Document doc;
  const rapidjson::Value& data() const { return doc["data"]; }
  int64_t Int(const char* member) const { return data()[member].GetInt64(); }
  int64_t UserInt(const char* member, const char* holder = "userInfo") const {
    return data()[holder][member].GetInt64();
  }
};

// A real server on an ephemeral loopback port with a fresh database, spoken to over HTTP the way
// the client does: encrypted "param" form field and the four headers.
class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Tests that need other rules change them here before the server starts.
  virtual void Adjust(ServerConfig& config) {}

  Answer Post(const std::string& path, const std::string& json_body, const std::string& token,
              const std::string& device = "", const std::string& app_version = "0.1.0");
  Answer PostParam(const std::string& path, const std::string& param, const std::string& token);
  Answer Send(const Session& s, const std::string& path, const std::string& json_body) {
    return Post(path, json_body, s.token);
  }
  Session Start(const std::string& device = "device-1");
  // Posts plain JSON to the admin interface, with its token; returns the HTTP status.
  int Admin(const std::string& path, const std::string& json_body);
  void SetPlayer(const Session& s, const std::string& fields_json);
  Answer UserInfo(const Session& s);
  std::string Uid(const Session& s) const { return std::to_string(s.uid); }

  GameServer& server() { return running_->server(); }

  std::unique_ptr<httplib::Client> client_;
  std::string language_code_ = "1";  // the "languageCode" header of every request
  ServerConfig config_;
  int port_ = 0;
  std::unique_ptr<RunningServer> running_;
};

inline std::string Encrypt(const std::string& plain) {
  return AESEncryption::Encrypt("TbDev2026Key0001", plain);
}

// A store receipt's payload as the store stand-in signs it, bought at `time_ms` for the player
// `account`.
inline std::string SignedReceipt(const std::string& order, const std::string& product,
                                 const std::string& account, int64_t time_ms = 1766455000000,
                                 const std::string& secret = "tilebloom-dev-store-secret") {
  const std::string time = std::to_string(time_ms);
  return "{\"orderId\":\"" + order + "\",\"productId\":\"" + product +
         "\",\"purchaseTime\":" + time + ",\"accountId\":\"" + account + "\",\"signature\":\"" +
         HmacSha256Hex(secret, order + "|" + product + "|" + time + "|" + account) + "\"}";
}

// The secret the device named `device` keeps: each test device has its own.
inline std::string DeviceSecretOf(const std::string& device) {
  return "secret-of-" + device + "-0123456789abcdef";
}

// A "/comm/login" body carries the login service's token for its account, as the client's does;
// one that already names a token (or is no login) is left as it is. A test that means to send a
// login without a token sends it through PostParam.
inline std::string SignedLogin(const std::string& path, const std::string& json_body,
                               const std::string& login_secret) {
  rapidjson::Document doc;
  doc.Parse(json_body.c_str(), json_body.size());
  if (path != "/comm/login" || !doc.IsObject() || !doc.HasMember("userInfo") ||
      !doc["userInfo"].IsObject() || doc["userInfo"].HasMember("tpToken") ||
      !doc["userInfo"].HasMember("tpid") || !doc["userInfo"]["tpid"].IsString()) {
    return json_body;
  }
  const std::string proof = LoginProof(login_secret, doc["userInfo"]["tpid"].GetString());
  doc["userInfo"].AddMember("tpToken", rapidjson::Value(proof.c_str(), doc.GetAllocator()),
                            doc.GetAllocator());
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  doc.Accept(writer);
  return buffer.GetString();
}

// A fresh request identifier per call.
inline std::string NewUuid() {
  static std::atomic<int> next{1};
  char text[40];
  std::snprintf(text, sizeof(text), "00000000-0000-4000-8000-%012d", next++);
  return text;
}

inline void ServerTest::SetUp() {
  config_ = ServerConfig::Load(ServerConfig::DefaultPath());
  config_.http_threads = 8;
  Adjust(config_);
  running_ = std::make_unique<RunningServer>(config_, [](GameServer& server) {
    // Every test runs at noon of the server's day, so no day ends in the middle of one.
    const int64_t now = server.clock().Now();
    server.clock().SetOffset((now / 86400) * 86400 + 43200 - now);
  });
  port_ = running_->port();
  client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
  client_->set_read_timeout(30, 0);
}

inline void ServerTest::TearDown() {
  client_.reset();
  running_.reset();
}

inline Answer ServerTest::PostParam(const std::string& path, const std::string& param,
                                    const std::string& token) {
  httplib::Headers headers = {
      {"APP", "2"}, {"Token", token}, {"languageCode", language_code_}, {"appVersion", "0.1.0"}};
  httplib::Params form = {{"param", param}};
  Answer a;
  auto res = client_->Post(path.c_str(), headers, form);
  if (!res) return a;
  a.http_status = res->status;
  a.body = res->body;
  a.doc.Parse(a.body.c_str());
  if (a.doc.IsObject() && a.doc.HasMember("code")) {
    a.code = a.doc["code"].GetInt();
    a.msg = a.doc["msg"].GetString();
  }
  return a;
}

inline Answer ServerTest::Post(const std::string& path, const std::string& json_body,
                               const std::string& token, const std::string& device,
                               const std::string& app_version) {
  httplib::Headers headers = {{"APP", "2"},
                              {"Token", token},
                              {"languageCode", language_code_},
                              {"appVersion", app_version}};
  httplib::Params form;
  if (!device.empty()) {
    form.emplace("device", device);
    form.emplace("deviceSecret", DeviceSecretOf(device));
  }
  form.emplace("param", Encrypt(SignedLogin(path, json_body, config_.login_secret)));
  Answer a;
  auto res = client_->Post(path.c_str(), headers, form);
  if (!res) return a;
  a.http_status = res->status;
  a.body = res->body;
  a.doc.Parse(a.body.c_str());
  if (a.doc.IsObject() && a.doc.HasMember("code") && a.doc["code"].IsInt()) {
    a.code = a.doc["code"].GetInt();
    a.msg = a.doc["msg"].GetString();
  }
  return a;
}

inline Session ServerTest::Start(const std::string& device) {
  Answer a = Post("/comm/appstart", R"({"languageCode":0})", "", device);
  EXPECT_EQ(a.code, 1) << a.body;
  Session s;
  if (a.code != 1) return s;
  s.uid = a.UserInt("uid");
  s.token = a.data()["userInfo"]["token"].GetString();
  return s;
}

inline int ServerTest::Admin(const std::string& path, const std::string& json_body) {
  const httplib::Headers headers = {
      {"Authorization", "Bearer " + running_->server().admin_token()}};
  auto res = client_->Post(path.c_str(), headers, json_body, "application/json");
  return res ? res->status : -1;
}

inline void ServerTest::SetPlayer(const Session& s, const std::string& fields_json) {
  std::string body = "{\"uid\":" + Uid(s) + "," + fields_json.substr(1);
  ASSERT_EQ(Admin("/admin/player", body), 200) << body;
}

inline Answer ServerTest::UserInfo(const Session& s) {
  return Send(s, "/userCenter/userInfo", "{\"uid\":" + Uid(s) + ",\"languageCode\":0}");
}

}  // namespace tb::server::testing
