#include "net/communication_center.h"

#include <openssl/rand.h>
#include <rapidjson/document.h>

#include <cstring>
#include <stdexcept>

#include "common/json_fields.h"
#include "data/android_helper.h"
#include "data/user_data.h"
#include "engine/http_client.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "kit/localization.h"
#include "kit/text/localized_text.h"
#include "net/aes_encryption.h"
#include "net/network_communication.h"
#include "net/network_communication_url.h"
#include "net/reply_log.h"
#include "net/retry_panel.h"
#include "net/server_link_config.h"
#include "net/timeout_timer.h"

namespace tb {

// One send: what its callbacks and its retry need.
struct CommunicationCenter::Request {
  Message message;
  RequestArgs args;
  Ref<TimeoutTimer> timer;

  const MessageDef& def() const { return MessageFor(message); }
  // The timer still guards this request: it exists and has not timed out.
  bool Live() const { return timer && !timer->IsTimeout; }
  void EndTimer() const {
    if (timer) timer->StopTimingAndDestroy();
  }
};

namespace {

std::function<void()> RetryAction(Ref<CommunicationCenter> hub, Message message,
                                  const RequestArgs& args) {
  return [hub, message, args] {
    if (hub) hub->Send(message, args);
  };
}

}  // namespace

CommunicationCenter* CommunicationCenter::Build() {
  Node* node = World::Current().CreateNode("CommunicationCenter");
  return node->AddComponent<CommunicationCenter>();
}

void CommunicationCenter::OnCreate() {
  World& w = world();
  Node* root = &node();
  while (root->parent()) root = root->parent();
  w.DontDestroyOnLoad(root);
  BuildPanels();
}

void CommunicationCenter::OnStart() {
  // The panels are built hidden; hiding them here would drop the overlay of a request sent in
  // the frame the hub was made.
  AndroidHelper* android = AndroidHelper::Instance();
  // The helper keeps asking for the permissions until they are granted: it lives as long as the
  // hub, not only until the first scene load.
  world().DontDestroyOnLoad(&android->node());
  android->Init();
}

void CommunicationCenter::BuildPanels() {
  Node& self = node();
  if (!self.GetComponent<Canvas>()) self.AddComponent<Canvas>()->set_layer(DrawLayer::kLink);

  LoadingPanel = self.FindChild("LoadingPanel");
  if (!LoadingPanel) {
    LoadingPanel = self.AddChild("LoadingPanel");
    LoadingPanel->set_size({1080, 1920});
    // A raycast target over the whole screen: taps stop here while a request runs.
    LoadingPanel->AddComponent<Image>()->set_color(Color::Rgba(0, 0, 0, 120));
    Node* label = LoadingPanel->AddChild("Text");
    label->set_size({800, 120});
    label->AddComponent<Text>();
    Localize(*label, 181, "Loading…");
  }
  LoadingPanel->SetActive(false);

  ErrorPanel = self.FindChild("ErrorPanel");
  if (!ErrorPanel) {
    ErrorPanel = self.AddChild("ErrorPanel");
    ErrorPanel->set_local_position({0, -300, 0});
    Node* box = ErrorPanel->AddChild("Image");
    box->set_size({900, 160});
    auto* back = box->AddComponent<Image>();
    back->set_color(Color::Rgba(30, 30, 30, 220));
    back->set_raycast_target(false);  // a notice never blocks the screen
    Node* label = box->AddChild("Text");
    label->set_size({860, 140});
    label->AddComponent<Text>()->set_font_size(44);
  }
  // The notice's label is its first child's first child.
  error_label_ = &ErrorPanel->child(0)->child(0)->Require<Text>();
  ErrorPanel->SetActive(false);

  if (!world().FindComponent<RetryPanel>(/*include_inactive=*/true)) RetryPanel::Build(&self);
}

// --- the frame of every message ---------------------------------------------------------------

// What binds this device's account on the server (its description alone claims nothing): drawn
// once, kept in the settings store.
std::string CommunicationCenter::DeviceSecret() {
  Settings& settings = World::Current().settings();
  std::string secret = settings.GetString(kDeviceSecretKey);
  if (secret.size() < 16) {
    secret = uuid();
    settings.SetString(kDeviceSecretKey, secret);
  }
  return secret;
}

void CommunicationCenter::Send(Message message, RequestArgs args) {
  auto request = std::make_shared<Request>();
  request->message = message;
  request->args = std::move(args);
  const MessageDef& def = request->def();

  if (def.loading) ShowLoading();
  this->*def.state = CommunicateState::Communicating;
  const std::string url = NetworkCommunicationURL::Url(def.path);
  LogDebug(std::string(def.name) + " → " + url);

  HttpFields form;
  try {
    const std::string body = def.body(request->args);
    if (message == Message::kAppStart) {
      form.emplace_back("device", UserData::AndroidDeviceInfo().value_or(""));
      form.emplace_back("deviceSecret", DeviceSecret());
    }
    form.emplace_back("param", AESEncryption::Encrypt(ServerLinkConfig::Current().aes_key, body));
  } catch (const std::exception& e) {
    // Nothing can be sent (no usable key, or the data the body needs is missing); the screen
    // keeps waiting, as for any refused request, and the player is told instead of being left
    // with a tap that did nothing.
    LogError(std::string(def.name) + ": request not sent: " + e.what());
    if (def.loading) HideLoading();
    ShowError(Localization::Get(182, "The request could not be sent, please try again later"));
    return;
  }

  TimeoutTimer* timer = TimeoutTimer::CreateTimeoutTimer();
  timer->ShowReminderWhenTimeout = true;
  const Ref<TimeoutTimer> timer_ref = timer;
  auto retry = RetryAction(this, message, request->args);
  timer->TimeoutRetryCallback = [retry, timer_ref] {
    retry();
    if (timer_ref) timer_ref->Destroy();
  };
  request->timer = timer;
  timer->StartTiming(kRequestTimeoutSeconds);

  const Ref<CommunicationCenter> hub = this;
  NetworkCommunication::Instance()->SendPost(
      url, form,
      [hub, request](const WWWPostResult& result) {
        if (hub) hub->OnReply(request, result.Data, result.Parsed.get());
      },
      [hub, request](const WWWPostResult& result) {
        if (hub) hub->OnError(request, result.Data);
      });
}

void CommunicationCenter::OnReply(const std::shared_ptr<Request>& request, const std::string& body,
                                  const rapidjson::Document* parsed) {
  const MessageDef& def = request->def();
  if (!request->Live()) {
    LogDebug(std::string(def.name) + ": reply after the time-out, ignored");
    return;
  }
  HideLoading();
  request->EndTimer();

  rapidjson::Document own;
  if (!parsed) {
    own.Parse(body.data(), body.size());
    parsed = &own;
  }
  const rapidjson::Document& doc = *parsed;
  LogDebug(std::string(def.name) + " reply: " + ReplyForLog(doc, body));
  if (doc.HasParseError() || !doc.IsObject()) {
    LogError(std::string(def.name) + ": reply is not a JSON object");
    return;
  }
  Reply reply;
  reply.root = &doc;
  try {
    reply.code = json::ReadMember<int>(doc, "code").value_or(0);
    reply.msg = json::ReadMember<std::string>(doc, "msg").value_or("");
    const auto data = doc.FindMember("data");
    if (data != doc.MemberEnd() && !data->value.IsNull()) reply.data = &data->value;
    def.handle(*this, reply, request->args);
  } catch (const std::exception& e) {
    // The reply does not have the shape of this message (JsonFieldError): nothing was stored.
    LogError(std::string(def.name) + " (" + std::string(def.path) + "): " + e.what());
    const std::string unreadable =
        Localization::Get(180, "The server sent data the game cannot read");
    if (def.passes_any_reply) {
      // Such a message goes on after any refusal; unreadable data must not stop it for good
      // (a start-up message would otherwise block every start).
      ShowError(unreadable);
    } else {
      // The same way out as for a transport error instead of a screen that waits for ever.
      ShowRetry(unreadable, Localization::Get(137, "Click to retry"),
                RetryAction(this, request->message, request->args));
    }
  }
  if (def.passes_any_reply) this->*def.state = CommunicateState::Passed;
}

void CommunicationCenter::OnError(const std::shared_ptr<Request>& request,
                                  const std::string& error) {
  const MessageDef& def = request->def();
  // The transport's own words are for the log; the player reads a sentence in their language.
  LogWarn(std::string(def.name) + " error: " + error);
  const std::string shown =
      Localization::Get(1120, "Cannot reach the server. Check your connection and try again.");
  const std::string button = Localization::Get(137, "Click to retry");
  auto retry = RetryAction(this, request->message, request->args);
  const auto panel = [&] { ShowRetry(shown, button, retry); };

  switch (def.error_form) {
    case ErrorForm::kNoticeThenStandard:
      ShowError(shown);
      [[fallthrough]];
    case ErrorForm::kStandard:
      if (!request->Live()) return;
      HideLoading();
      panel();
      request->EndTimer();
      return;
    case ErrorForm::kStandardTimerFirst:
      if (!request->Live()) return;
      HideLoading();
      request->EndTimer();
      panel();
      return;
    case ErrorForm::kStandardLoggedOut:
      if (!request->Live()) return;
      HideLoading();
      if (auto& record = UserData::userinfo()) record->loginState = 0;
      panel();
      request->EndTimer();
      return;
    case ErrorForm::kNoticeAndPanelFirst:
      ShowError(shown);
      [[fallthrough]];
    case ErrorForm::kPanelFirst:
      panel();
      if (!request->Live()) return;
      HideLoading();
      request->EndTimer();
      return;
    case ErrorForm::kNoticeOnly:
    case ErrorForm::kNoticeOnlyPassed:
      if (!request->Live()) return;
      HideLoading();
      request->EndTimer();
      ShowError(shown);
      if (def.error_form == ErrorForm::kNoticeOnlyPassed)
        this->*def.state = CommunicateState::Passed;
      return;
  }
}

// --- panels -------------------------------------------------------------------------------------

void CommunicationCenter::ShowLoading() { LoadingPanel->SetActive(true); }
void CommunicationCenter::HideLoading() { LoadingPanel->SetActive(false); }

void CommunicationCenter::ShowRetry(const std::string& message, const std::string& button,
                                    std::function<void()> action) {
  if (RetryPanel* panel = RetryPanel::Instance()) panel->Show(message, button, std::move(action));
}

const std::string& CommunicationCenter::ErrorText() const { return error_label_->text(); }

void CommunicationCenter::ShowError(const std::string& text) {
  ErrorPanel->SetActive(true);
  error_label_->set_text(text);
  StartRoutine(NoticeRoutine());
}

Routine CommunicationCenter::NoticeRoutine() {
  co_await WaitSeconds{kNoticeSeconds};
  ErrorPanel->SetActive(false);
}

// --- identifiers ----------------------------------------------------------------------------

std::string CommunicationCenter::uuid() {
  uint8_t bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes for a uuid");
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  std::string hex;
  AESEncryption::AppendHex(bytes, sizeof bytes, hex);
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
         hex.substr(16, 4) + "-" + hex.substr(20);
}

// --- activity pictures ----------------------------------------------------------------------

void CommunicationCenter::ClearActivityImages() {
  activity_images_.clear();
  activity_arrived_.clear();
  isreday_ = false;
  ++activity_generation_;
}

void CommunicationCenter::StartActivityDownloads(size_t count) {
  ClearActivityImages();
  activity_images_.resize(count);
  activity_arrived_.resize(count, false);
  const auto& activities = UserData::activities();
  for (size_t i = 0; i < count && activities && i < activities->size(); ++i)
    GetIconImage((*activities)[i].imageUrl, static_cast<int>(i));
}

void CommunicationCenter::GetIconImage(const std::string& url, int i) {
  isreday_ = false;
  const Ref<CommunicationCenter> hub = this;
  const uint64_t generation = activity_generation_;
  world().http().Get(url, {}, [hub, generation, i, url](const HttpResponse& response) {
    CommunicationCenter* self = hub.get();
    if (!self || generation != self->activity_generation_) return;
    if (i < 0 || static_cast<size_t>(i) >= self->activity_images_.size()) return;
    if (!response.ok() || response.status >= 400) {
      LogDebug("activity picture " + std::to_string(i) + " failed: " + response.error);
      return;
    }
    self->activity_images_[i] = response.body;
    self->activity_arrived_[i] = true;
    if (self->on_activity_picture) self->on_activity_picture(i, response.body);
    bool all = true;
    for (bool arrived : self->activity_arrived_) all = all && arrived;
    self->isreday_ = all;
  });
}

// --- the send operations ----------------------------------------------------------------------

void CommunicationCenter::SendAppStartEventToServer() { Send(Message::kAppStart, {}); }
void CommunicationCenter::GetUserInfo() { Send(Message::kUserInfo, {}); }
void CommunicationCenter::SendGetPropInformation() { Send(Message::kGoodsView, {}); }
void CommunicationCenter::SendDailySignIn() { Send(Message::kSignView, {}); }
void CommunicationCenter::SendGameLevelRewad() { Send(Message::kGameLevelRewadView, {}); }
void CommunicationCenter::SendGoogelPurchasing() { Send(Message::kGetGoods, {}); }
void CommunicationCenter::SendEventPopups() { Send(Message::kAppActivities, {}); }
void CommunicationCenter::SendDailyQuest() { Send(Message::kTaskView, {}); }
void CommunicationCenter::SendGetTaskReward(int taskid, const std::string& uuid) {
  RequestArgs args;
  args.taskid = taskid;
  args.uuid = uuid;
  Send(Message::kTaskReward, std::move(args));
}
void CommunicationCenter::SendGetDailySignIn(const std::string& uuid) {
  RequestArgs args;
  args.uuid = uuid;
  Send(Message::kSign, std::move(args));
}
void CommunicationCenter::SendGameStart() { Send(Message::kGameStart, {}); }
void CommunicationCenter::SendGameOver(int a, int b, int c, int d, int e) {
  RequestArgs args;
  args.spend = {a, b, c, d, e};
  Send(Message::kGameOver, std::move(args));
}
void CommunicationCenter::SendGameNext() { Send(Message::kGameNext, {}); }
void CommunicationCenter::SendGetGameRewad(int num) {
  RequestArgs args;
  args.num = num;
  Send(Message::kGameReward, std::move(args));
}
void CommunicationCenter::SendResurrection(int type, const std::string& uuid) {
  RequestArgs args;
  args.type = type;
  args.uuid = uuid;
  Send(Message::kGameDefeat, std::move(args));
}
void CommunicationCenter::SendGameVideoView() { Send(Message::kGameVideoView, {}); }
void CommunicationCenter::SendAddLife(int type, const std::string& uuid) {
  RequestArgs args;
  args.type = type;
  args.uuid = uuid;
  Send(Message::kRecoverTl, std::move(args));
}
void CommunicationCenter::SendLifeShop() { Send(Message::kRecoverTlView, {}); }
void CommunicationCenter::SendBuyBoost(int num, const std::string& uuid) {
  RequestArgs args;
  args.num = num;
  args.uuid = uuid;
  Send(Message::kBuyProp, std::move(args));
}
void CommunicationCenter::SendWallet() { Send(Message::kMyWallet, {}); }
void CommunicationCenter::SendUserWallet() { Send(Message::kCashLogHistory, {}); }
void CommunicationCenter::SendWaysToConvert() { Send(Message::kExchangeView, {}); }
void CommunicationCenter::SendConvert(const std::string& receiveAccounts, int cardId,
                                      const std::string& itemId, const std::string& uuid) {
  RequestArgs args;
  args.receiveAccounts = receiveAccounts;
  args.cardId = cardId;
  args.itemId = itemId;
  args.uuid = uuid;
  Send(Message::kExchange, std::move(args));
}
void CommunicationCenter::SendForRecord() { Send(Message::kExchangeLog, {}); }
void CommunicationCenter::SendGetGoldBar(const std::string& Icode) {
  RequestArgs args;
  args.inviteCode = Icode;
  Send(Message::kInvite, std::move(args));
}
void CommunicationCenter::SendInvitation() { Send(Message::kInviteView, {}); }
void CommunicationCenter::SendContacUs() { Send(Message::kContactUs, {}); }
void CommunicationCenter::SendFaceBookLogIn(const std::string& tpid, const std::string& tpname,
                                            const std::string& Icon, const std::string& token) {
  RequestArgs args;
  args.tpid = tpid;
  args.tpToken = token;
  args.tpname = tpname;
  args.icon = Icon;
  Send(Message::kLogin, std::move(args));
}
void CommunicationCenter::SendWatchStoreVideo(int type, const std::string& uuid) {
  RequestArgs args;
  args.type = type;
  args.uuid = uuid;
  Send(Message::kGameVideoReward, std::move(args));
}
void CommunicationCenter::SendPayInfo(const std::string& uuid, const std::string& payLoad) {
  RequestArgs args;
  args.uuid = uuid;
  args.payLoad = payLoad;
  Send(Message::kPay, std::move(args));
}
void CommunicationCenter::SendTurntable() { Send(Message::kRouletteItem, {}); }
void CommunicationCenter::SendGetLuckyReward(const std::string& uuid) {
  RequestArgs args;
  args.uuid = uuid;
  Send(Message::kGetLuckyReward, std::move(args));
}

}  // namespace tb
