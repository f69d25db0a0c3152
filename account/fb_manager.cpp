#include "account/fb_manager.h"

#include <rapidjson/document.h>

#include "account/login_gate.h"
#include "data/user_data.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/world.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"
#include "net/communicate_state.h"
#include "net/communication_center.h"

namespace tb {
namespace {

// A member that is a text, else empty: the profile service may leave out what the player did
// not share.
std::string TextMember(const rapidjson::Value& object, const char* name) {
  // FindMember may only be called on a JSON object, so this test lets callers pass a value of
  // unknown kind.
  if (!object.IsObject()) return "";
  const auto found = object.FindMember(name);
  if (found == object.MemberEnd() || !found->value.IsString()) return "";
  return {found->value.GetString(), found->value.GetStringLength()};
}

}  // namespace

void FBManager::OnCreate() {
  MonoSingleton<FBManager>::OnCreate();
  // Made on first use, it keeps its own node across loads; one placed in a layout lives and
  // dies with that layout's scene.
  if (!node().parent() && node().name() == "Singleton of FBManager")
    world().DontDestroyOnLoad(&node());

  // The bridge is read once, here, so its create must be set beforehand. Without a library sdk_
  // stays null and FacebookLogin turns requests away.
  const FacebookLoginBridge& bridge = FacebookLoginBridge::Current();
  if (bridge.create) sdk_ = bridge.create();
  if (!sdk_) {
    LogWarn("FBManager: no login library on this platform; logins are refused");
    return;
  }
  const Ref<FBManager> self(this);
  sdk_->Init(
      [self] {
        if (FBManager* manager = self.get()) manager->initialized_ = true;
        LogDebug("FBManager: the login library is ready");
      },
      [](bool game_shown) {
        LogDebug(game_shown ? "FBManager: the game is shown again"
                            : "FBManager: the login library covers the game");
      });
}

void FBManager::FacebookLogin() {
  if (!sdk_) {
    LogWarn("FBManager: login asked for without a login library");
    return;
  }
  if (busy_) {
    LogDebug("FBManager: a login is already on its way");
    return;
  }
  busy_ = true;
  const Ref<FBManager> self(this);
  sdk_->LogInWithReadPermissions({"public_profile", "email"},
                                 [self](const FacebookLoginSdk::LoginResult& result) {
                                   if (FBManager* manager = self.get())
                                     manager->LoginCallback(result);
                                 });
}

void FBManager::LoginCallback(const FacebookLoginSdk::LoginResult& result) {
  // The library's own state decides, not the result: a player who cancels but is still logged in
  // goes on to the profile query. The result only supplies the reason for the log, with a cancel
  // named before an error.
  if (!sdk_ || !sdk_->IsLoggedIn()) {
    Abandon(result.cancelled        ? "the player cancelled the login"
            : !result.error.empty() ? "the login failed: " + result.error
                                    : "the login library reports no login");
    return;
  }
  GetMyInfo();
}

void FBManager::GetMyInfo() {
  const Ref<FBManager> self(this);
  sdk_->GraphGet(kProfileQuery, [self](const FacebookLoginSdk::GraphResult& result) {
    FBManager* manager = self.get();
    if (!manager) return;
    if (!result.error.empty()) {
      manager->Abandon("the profile query failed: " + result.error);
      return;
    }
    manager->ResolveJson(result.raw_result);
  });
}

void FBManager::ResolveJson(const std::string& LoginInfojson) {
  LogDebug("FBManager: profile " + LoginInfojson);
  rapidjson::Document doc;
  doc.Parse(LoginInfojson.c_str(), LoginInfojson.size());
  if (doc.HasParseError() || !doc.IsObject()) {
    Abandon("the profile reply is not a JSON object");
    return;
  }
  // The id is the one member that must be there; a missing name or picture goes out as empty text.
  std::string id = TextMember(doc, "id");
  if (id.empty()) {
    Abandon("the profile reply names no account id");
    return;
  }
  std::string picture;
  // The expected shape is {"picture": {"data": {"url": "..."}}}. TextMember checks that data is an
  // object, so no test is needed here.
  if (const auto p = doc.FindMember("picture"); p != doc.MemberEnd() && p->value.IsObject()) {
    if (const auto d = p->value.FindMember("data"); d != p->value.MemberEnd())
      picture = TextMember(d->value, "url");
  }
  busy_ = true;
  // The strings are passed by value and live in the routine, which can outlast doc and this call.
  StartRoutine(SendLogin(std::move(id), TextMember(doc, "name"), std::move(picture)));
}

Routine FBManager::SendLogin(std::string id, std::string name, std::string imageUrl) {
  CommunicationCenter* hub = CommunicationCenter::Instance();
  hub->SendFaceBookLogIn(id, name, imageUrl, sdk_ ? sdk_->AccessToken() : std::string());
  co_await WaitUntil(this, [] {
    const CommunicationCenter* h = CommunicationCenter::Existing();
    return h && h->LogInState == CommunicateState::Passed;
  });
  busy_ = false;
  if (LoginGate::LoggedIn()) {
    if (Node* button = facebookbutton.get()) button->SetActive(false);
  }
}

Node* FBManager::BuildButton(Node* parent, Vec2 at) {
  Button* button = ui::AddButton(parent, "FacebookButton", "button_round_blue", "", at, {130, 130});
  Node* node = &button->node();
  ui::AddLabel(node, "Glyph", "f", {0, 4}, {130, 130},
               {.size = 84, .color = Color{1, 1, 1, 1}, .bold = true});
  AddLocalizedLabel(
      node, "Text", 1188, "Log in", {0, -82}, {200, 40},
      {.size = 26, .color = Color{1, 1, 1, 1}, .bold = true, .shadow = {0.05f, 0.1f, 0.35f, 0.7f}});
  FBManager* manager = Instance();
  button->on_click().AddListener(manager, [manager] { manager->FacebookLogin(); });
  manager->facebookbutton = node;
  manager->RefreshButton();
  return node;
}

void FBManager::RefreshButton() {
  if (Node* button = facebookbutton.get()) button->SetActive(!LoginGate::LoggedIn());
}

void FBManager::Abandon(const std::string& why) {
  busy_ = false;
  LogInfo("FBManager: " + why + "; nothing is sent");
}

}  // namespace tb
