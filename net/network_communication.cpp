#include "net/network_communication.h"

#include <rapidjson/document.h>

#include "data/user_data.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine/world.h"
#include "kit/localization.h"
#include "net/retry_panel.h"
#include "net/server_link_host.h"

namespace tb {
namespace {

// A std::logic_error from the settings becomes an empty language code, so a request can still go
// out with that header blank.
std::string StoredLanguageCode() {
  World& world = World::Current();
  try {
    return world.settings().GetString("languageCode");
  } catch (const std::logic_error&) {
    return {};
  }
}

// The quit action shown with every code 9, made once.
const std::function<void()>& QuitAction() {
  // The local type is the key under which the world keeps the action, so nothing else can share
  // this entry.
  struct Holder {
    std::function<void()> quit = [] { World::Current().Quit(0); };
  };
  return World::Current().Global<Holder>().quit;
}

void StopClient(const std::string& msg) {
  if (RetryPanel* panel = RetryPanel::Instance())
    panel->ShowFinal(msg, Localization::Get(147), QuitAction());
  if (ServerLinkHost* host = FindSingleton<ServerLinkHost>()) {
    host->HideLoading();
    host->ISCode_9 = true;
  }
}

}  // namespace

const char* NetworkCommunication::AppVersion() { return TB_VERSION; }

HttpFields NetworkCommunication::Headers() {
  return {{"APP", "2"},
          {"Token", UserData::SessionToken()},
          {"languageCode", StoredLanguageCode()},
          {"appVersion", AppVersion()}};
}

void NetworkCommunication::SendPost(const std::string& url, const HttpFields& form,
                                    PostCallback on_success, PostCallback on_error) {
  // The lambda owns copies of the URL and callbacks because it runs after SendPost has returned.
  World::Current().http().PostForm(
      url, form, Headers(),
      [url, on_success = std::move(on_success),
       on_error = std::move(on_error)](const HttpResponse& response) {
        // An error status counts as failure too: a 404 with no transport error text reaches
        // on_error as "HTTP 404".
        if (!response.ok() || response.status >= 400) {
          if (on_error)
            on_error({url,
                      response.error.empty() ? "HTTP " + std::to_string(response.status)
                                             : response.error,
                      nullptr});
          return;
        }
        if (!on_success) return;
        auto parsed = std::make_shared<rapidjson::Document>();
        rapidjson::Document& doc = *parsed;
        doc.Parse(response.body.data(), response.body.size());
        const bool object = !doc.HasParseError() && doc.IsObject();
        // FindMember may only be called on an object. Otherwise both iterators stay empty, and the
        // !object test below ends the condition before they are read.
        const auto code = object ? doc.FindMember("code") : rapidjson::Value::ConstMemberIterator();
        const auto msg = object ? doc.FindMember("msg") : rapidjson::Value::ConstMemberIterator();
        if (!object || code == doc.MemberEnd() || !code->value.IsInt() || msg == doc.MemberEnd() ||
            !msg->value.IsString()) {
          LogError("reply of " + url +
                   " is not a JSON object with an integer \"code\" and a text \"msg\"; ignored");
          return;
        }
        if (code->value.GetInt() == 9) {
          StopClient(std::string(msg->value.GetString(), msg->value.GetStringLength()));
          return;
        }
        // The shared document keeps the parsed values alive for as long as a receiver holds it.
        on_success({url, response.body, std::move(parsed)});
      });
}

}  // namespace tb
