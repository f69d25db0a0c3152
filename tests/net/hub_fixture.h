#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/json_fields.h"
#include "data/user_data.h"
#include "engine/config.h"
#include "engine/http_curl.h"
#include "engine/http_fake.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "engine/ui/text.h"
#include "net/aes_encryption.h"
#include "net/communication_center.h"
#include "net/retry_panel.h"
#include "net/server_link_config.h"
#include "scenes/game_layer.h"
#include "tests/harness/game_fixture.h"

namespace tb::testing {

inline constexpr char kTestKey[] = "TbTestKey0123456";
inline constexpr char kBase[] = "http://game.test";

// A build configuration that names only the server link.
inline Config LinkConfig(const std::string& base_url, const std::string& aes_key) {
  return Config({{"server_base_url", base_url}, {"aes_key", aes_key}});
}

// A headless game with the request hub in place, a player record (uid 77, level 12) and the
// boost catalogue (entry k has goods id k and gives 10k).
class HubTest : public GameTest {
 protected:
  static constexpr char kRetryButton[] = "CommunicationCenter/RetryPanel/Panel/Button";

  HubTest() {
    SetLogToStderr(false);
    hub_ = InstallGameLayer(world_, LinkConfig(kBase, kTestKey));
    Frame();
    userInfo record;
    record.uid = 77;
    record.gameNode = 12;
    record.heartNum = 3;
    record.heartContainer = 5;
    UserData::userinfo() = record;
    std::vector<PropInformation> catalogue;
    for (int k = 1; k <= 9; ++k)
      catalogue.push_back({k, "boost" + std::to_string(k), 5 * k, 10 * k});
    UserData::propinformation() = catalogue;
  }

  CommunicationCenter& hub() { return *hub_; }

 public:
  // The decrypted JSON body of a request.
  static rapidjson::Document BodyOf(const FakeHttpClient::Request& request) {
    rapidjson::Document doc;
    const auto param = request.Field("param");
    EXPECT_TRUE(param.has_value()) << request.url;
    const std::string text = AESEncryption::Decrypt(kTestKey, param.value_or(""));
    doc.Parse(text.c_str());
    EXPECT_TRUE(doc.IsObject()) << text;
    return doc;
  }
  // Members of a body in order, each with its JSON type: n number, s text, o object.
  static std::vector<std::pair<std::string, char>> KeysOf(const rapidjson::Value& body) {
    std::vector<std::pair<std::string, char>> keys;
    for (const auto& m : body.GetObject())
      keys.emplace_back(m.name.GetString(), m.value.IsNumber()   ? 'n'
                                            : m.value.IsString() ? 's'
                                            : m.value.IsObject() ? 'o'
                                                                 : '?');
    return keys;
  }

 protected:
  // Answers the oldest pending request of `path` with an HTTP 200 body, then runs a frame.
  void Answer(std::string_view path, const std::string& body) {
    http().RespondPending(path, 200, body);
    Frame();
  }
  void Reply(std::string_view path, int code, const std::string& msg = "m",
             const std::string& data = "") {
    std::string body = "{\"code\":" + std::to_string(code) + ",\"msg\":\"" + msg + "\"";
    if (!data.empty()) body += ",\"data\":" + data;
    Answer(path, body + "}");
  }
  void FailPending(std::string_view path, const std::string& error = "Couldn't connect to server") {
    const FakeHttpClient::Request* pending = http().Pending(path);
    ASSERT_NE(pending, nullptr) << path;
    http().Fail(pending->id, error);
    Frame();
  }
  size_t SentTo(std::string_view path) const {
    size_t n = 0;
    for (const auto& r : const_cast<HubTest*>(this)->http().requests()) n += r.path() == path;
    return n;
  }

  // Every value of UserData as one text, to show that a reply stored nothing.
  static std::string UserDataSnapshot() {
    std::string text;
    const auto add = [&text](const char* name, const auto& value) {
      using T = std::decay_t<decltype(value)>;
      text += name;
      text += '=';
      if constexpr (std::is_same_v<T, UserData::BoostList>) {
        for (int v : value) text += std::to_string(v) + ",";
      } else if constexpr (std::is_same_v<T, std::shared_ptr<SceneLoad>>) {
        text += value ? "load" : "none";
      } else {
        text += json::ToJson(value);
      }
      text += '\n';
    };
#define TB_SNAPSHOT_FIELD(type, name, start) add(#name, UserData::name());
    TB_USER_DATA_FIELDS(TB_SNAPSHOT_FIELD)
#undef TB_SNAPSHOT_FIELD
    return text + "token=" + UserData::SessionToken();
  }

  bool LoadingShown() { return hub().LoadingPanel->active_in_hierarchy(); }
  bool NoticeShown() { return hub().ErrorPanel->active_in_hierarchy(); }
  std::string NoticeText() { return hub().ErrorText(); }
  RetryPanel& Retry() { return *RetryPanel::Instance(); }
  bool RetryShown() { return Retry().IsShown(); }
  std::string RetryText() { return Retry().text1->text(); }
  std::string RetryButtonText() { return Retry().buttontext->text(); }

  CommunicationCenter* hub_ = nullptr;
};

// The game layer over real HTTP (libcurl), for tests against a server on loopback: installed
// by Install once the server's address is known.
class OverHttpTest : public WorldTest {
 protected:
  OverHttpTest() {
    world_.set_http(MakeCurlHttpClient());
    world_.set_settings(MakeMemorySettings());
    world_.set_platform(MakePlatform(/*headless=*/true));
  }
  // Closes the client's kept-alive connections, so a server stops at once; a fixture whose
  // server is a member closes them in its own destructor, before the server goes.
  ~OverHttpTest() override { world_.set_http(nullptr); }

  void Install(int port, const std::string& aes_key) {
    hub_ =
        InstallGameLayer(world_, LinkConfig("http://127.0.0.1:" + std::to_string(port), aes_key));
    Frame();  // the hub starts the device helper
  }

  CommunicationCenter* hub_ = nullptr;
};

}  // namespace tb::testing
