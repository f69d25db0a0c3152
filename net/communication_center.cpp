/*
 * Sends the game's messages to the server and brings their requests to an outcome. Send opens a
 * Request and passes it to SendTry, which encrypts the body, starts a timer and posts the form.
 * OnReply, OnError or OnTimeout then settles the request or offers a retry, and a retry is a new
 * SendTry for the same Request. What differs between messages, such as path, body, handler and
 * error form, comes from their MessageDef. The hub also owns the loading overlay, the error notice
 * and the downloaded activity pictures.
 */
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

// One try of a request (its first send or a retry): what its callbacks and its retry need.
struct CommunicationCenter::Try {
  // The request outlives this try: a retry gets a new Try but carries the same request, so whoever
  // waits on it sees one outcome.
  Request request;
  RequestArgs args;
  // Empty until SendTry has created the timer, and empty again once the timer is destroyed, so
  // Live is false in both cases.
  Ref<TimeoutTimer> timer;

  const MessageDef& def() const { return MessageFor(request.message()); }
  // The timer still guards this try: it exists and has not timed out.
  bool Live() const { return timer && !timer->IsTimeout; }
  void EndTimer() const {
    if (timer) timer->StopTimingAndDestroy();
  }
};

CommunicationCenter* CommunicationCenter::Build() {
  Node* node = World::Current().CreateNode("CommunicationCenter");
  return node->AddComponent<CommunicationCenter>();
}

void CommunicationCenter::OnCreate() {
  World& w = world();
  // The topmost ancestor is what must survive a scene load, so a hub placed under another node
  // keeps its whole tree alive with it.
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

// Uses the panels already present under this node and builds only those that are missing, so a
// scene may bring its own. Both are left hidden.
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

  // Inactive panels are searched too; otherwise a hidden retry panel would be missed and a second
  // one built.
  if (!world().FindComponent<RetryPanel>(/*include_inactive=*/true)) RetryPanel::Build(&self);
}

// --- the frame of every message ---------------------------------------------------------------

// What binds this device's account on the server (its description alone claims nothing): drawn
// once, kept in the settings store.
std::string CommunicationCenter::DeviceSecret() {
  Settings& settings = World::Current().settings();
  std::string secret = settings.GetString(kDeviceSecretKey);
  // A missing or too short value is replaced. A stored uuid has 36 characters and so passes this
  // test on later runs.
  if (secret.size() < 16) {
    secret = uuid();
    settings.SetString(kDeviceSecretKey, secret);
  }
  return secret;
}

// The returned request may already be settled, since SendTry fails it on the spot when the message
// cannot be built. Callers should be ready for an outcome before their first wait.
Request CommunicationCenter::Send(const Object* owner, Message message, RequestArgs args) {
  Request request = Request::Start(message, owner);
  SendTry(request, std::move(args));
  return request;
}

// Makes one try, either the first send or a retry. The shared Try is held by the timer's and the
// transport's callbacks, which is what keeps it alive after this returns.
void CommunicationCenter::SendTry(Request request, RequestArgs args) {
  auto attempt = std::make_shared<Try>();
  attempt->request = std::move(request);
  attempt->args = std::move(args);
  const MessageDef& def = attempt->def();

  if (def.loading) ShowLoading();
  // The state is a member of the hub chosen by the message's definition, so a new send of the same
  // message puts it back to Communicating.
  this->*def.state = CommunicateState::Communicating;
  const std::string url = NetworkCommunicationURL::Url(def.path);
  LogDebug(std::string(def.name) + " → " + url);

  HttpFields form;
  // Building the body, drawing the device secret and encrypting can each throw. Catching here
  // turns that into a failed request instead of an exception in the caller, and no timer has been
  // started yet that would need stopping.
  try {
    const std::string body = def.body(attempt->args);
    // Only the app start message carries these two extra form fields, next to `param`.
    if (def.message == Message::kAppStart) {
      form.emplace_back("device", UserData::AndroidDeviceInfo().value_or(""));
      form.emplace_back("deviceSecret", DeviceSecret());
    }
    form.emplace_back("param", AESEncryption::Encrypt(ServerLinkConfig::Current().aes_key, body));
  } catch (const std::exception& e) {
    // Nothing can be sent (no usable key, or the data the body needs is missing): the request
    // fails for good, and the player is told instead of being left with a tap that did nothing.
    LogError(std::string(def.name) + ": request not sent: " + e.what());
    if (def.loading) HideLoading();
    const std::string text =
        Localization::Get(182, "The request could not be sent, please try again later");
    ShowError(text);
    Settle(attempt->request, RequestOutcome::kFailed, 0, text);
    return;
  }

  TimeoutTimer* timer = TimeoutTimer::CreateTimeoutTimer();
  // The callbacks hold a reference they can test instead of a bare this, so a reply or time-out
  // that comes after the hub is gone does nothing.
  const Ref<CommunicationCenter> hub = this;
  timer->TimeoutCallback = [hub, attempt] {
    if (hub) hub->OnTimeout(attempt);
  };
  attempt->timer = timer;
  // The timer runs before the post goes out, so a callback that comes at once already finds a live
  // try.
  timer->StartTiming(kRequestTimeoutSeconds);

  NetworkCommunication::Instance()->SendPost(
      url, form,
      [hub, attempt](const WWWPostResult& result) {
        if (hub) hub->OnReply(attempt, result.Data, result.Parsed.get());
      },
      [hub, attempt](const WWWPostResult& result) {
        if (hub) hub->OnError(attempt, result.Data);
      });
}

// Gives the request its final outcome. Only an accepted one marks the message's state as passed
// here; messages that pass on other outcomes have their state set by the caller.
void CommunicationCenter::Settle(const Request& request, RequestOutcome outcome, int code,
                                 std::string msg) {
  const MessageDef& def = MessageFor(request.message());
  if (outcome == RequestOutcome::kAccepted) this->*def.state = CommunicateState::Passed;
  request.Settle(outcome, code, std::move(msg));
}

// Shows the retry panel and leaves the request open until the player acts. Retrying sends it again
// and dropping it settles it as failed, so a waiting routine is released in the second case too.
void CommunicationCenter::OfferRetry(const std::shared_ptr<Try>& attempt, const std::string& text,
                                     const std::string& button) {
  const Ref<CommunicationCenter> hub = this;
  const Request request = attempt->request;
  // The arguments are copied unchanged, so a retry carries the same uuid as the try before it.
  const RequestArgs args = attempt->args;
  RetryPanel* panel = RetryPanel::Instance();
  if (!panel) {
    // Without the panel there is no way to try again.
    ShowError(text);
    Settle(request, RequestOutcome::kFailed, 0, text);
    return;
  }
  panel->ShowDroppable(
      text, button,
      [hub, request, args] {
        if (hub) hub->SendTry(request, args);
      },
      [hub, request, text] {
        if (hub) hub->Settle(request, RequestOutcome::kFailed, 0, text);
      },
      request.identity());
}

// Ends a try that had no answer in time. The request itself stays open behind the retry panel, and
// a reply that still arrives for this try is ignored by OnReply.
void CommunicationCenter::OnTimeout(const std::shared_ptr<Try>& attempt) {
  // After a code 9 the quit panel stays: nothing else is offered.
  if (ISCode_9) return;
  HideLoading();
  OfferRetry(attempt, Localization::Get(138, "Connection timed out"),
             Localization::Get(137, "Click to retry"));
  if (attempt->timer) attempt->timer->Destroy();
}

// Takes a reply through three steps: drop it if its try is over, read it and run the message's
// handler, then turn the handler's result into an outcome. Problems with the data's shape surface
// as exceptions from the middle step.
void CommunicationCenter::OnReply(const std::shared_ptr<Try>& attempt, const std::string& body,
                                  const rapidjson::Document* parsed) {
  const MessageDef& def = attempt->def();
  // The player may already be looking at the retry panel for this request, or a newer try may be
  // running, so an old reply must not settle it.
  if (!attempt->Live()) {
    LogDebug(std::string(def.name) + ": reply after the time-out, ignored");
    return;
  }
  HideLoading();
  attempt->EndTimer();

  // Declared at this level because `parsed` and the reply point into it until the end of the
  // function. It is filled only when the transport did not hand over a parsed document.
  rapidjson::Document own;
  if (!parsed) {
    own.Parse(body.data(), body.size());
    parsed = &own;
  }
  const rapidjson::Document& doc = *parsed;
  LogDebug(std::string(def.name) + " reply: " + ReplyForLog(doc, body));
  Reply reply;
  reply.root = &doc;
  // Lets a message's handler ask for the retry panel with its own words; the handler then reports
  // kRetryOffered.
  reply.offer_retry = [this, attempt](const std::string& text, const std::string& button) {
    OfferRetry(attempt, text, button);
  };
  Handled handled = Handled::kRefused;
  try {
    if (doc.HasParseError() || !doc.IsObject())
      throw JsonFieldError("the reply is not a JSON object");
    // A missing code reads as 0 and a missing message as empty text. A member that is present with
    // the wrong type is left to the JSON reader.
    reply.code = json::ReadMember<int>(doc, "code").value_or(0);
    reply.msg = json::ReadMember<std::string>(doc, "msg").value_or("");
    const auto data = doc.FindMember("data");
    // An explicit null is treated like a missing member, so handlers have a single case of absent
    // data to deal with.
    if (data != doc.MemberEnd() && !data->value.IsNull()) reply.data = &data->value;
    handled = def.handle(*this, reply, attempt->args);
  } catch (const std::exception& e) {
    // The reply does not have the shape of this message (JsonFieldError): nothing was stored.
    LogError(std::string(def.name) + " (" + std::string(def.path) + "): " + e.what());
    const std::string unreadable =
        Localization::Get(180, "The server sent data the game cannot read");
    // Decides whether unreadable data may hold the game up. A message that passes on any reply,
    // and does not ask for a retry here, gets a notice and a failed request; the rest get the
    // retry panel.
    if (def.passes_any_reply && !def.retry_unreadable) {
      // Such a message goes on after any refusal; unreadable data must not stop it for good
      // (a start-up message would otherwise block every start).
      ShowError(unreadable);
      this->*def.state = CommunicateState::Passed;
      Settle(attempt->request, RequestOutcome::kFailed, reply.code, unreadable);
    } else {
      // The same way out as for a transport error instead of a screen that waits for ever.
      OfferRetry(attempt, unreadable, Localization::Get(137, "Click to retry"));
    }
    return;
  }
  // Set whatever the handler decided, so a refusal also counts as passed for these messages.
  if (def.passes_any_reply) this->*def.state = CommunicateState::Passed;
  switch (handled) {
    case Handled::kAccepted:
      Settle(attempt->request, RequestOutcome::kAccepted, reply.code, reply.msg);
      return;
    case Handled::kRefused:
      Settle(attempt->request, RequestOutcome::kRefused, reply.code, reply.msg);
      return;
    case Handled::kRetryOffered:
      // The request is deliberately left unsettled: the retry panel now decides between another
      // try and a failure.
      return;
  }
}

// Handles a transport failure in the way the message's definition asks for. The forms differ in
// whether a notice is shown, whether a retry is offered, and whether these come before or after
// the check that the try is still live.
void CommunicationCenter::OnError(const std::shared_ptr<Try>& attempt, const std::string& error) {
  const MessageDef& def = attempt->def();
  // The transport's own words are for the log; the player reads a sentence in their language.
  LogWarn(std::string(def.name) + " error: " + error);
  const std::string shown =
      Localization::Get(1120, "Cannot reach the server. Check your connection and try again.");
  const std::string button = Localization::Get(137, "Click to retry");
  const auto panel = [&] { OfferRetry(attempt, shown, button); };

  switch (def.error_form) {
    // The notice is shown even if the timer has already run out; the retry panel that follows is
    // subject to the check.
    case ErrorForm::kNoticeThenStandard:
      ShowError(shown);
      [[fallthrough]];
    case ErrorForm::kStandard:
      if (!attempt->Live()) return;
      HideLoading();
      panel();
      attempt->EndTimer();
      return;
    // Like the standard form, except that the timer is ended before the panel is offered.
    case ErrorForm::kStandardTimerFirst:
      if (!attempt->Live()) return;
      HideLoading();
      attempt->EndTimer();
      panel();
      return;
    // The standard form, which also marks a loaded user record as logged out before the panel is
    // offered.
    case ErrorForm::kStandardLoggedOut:
      if (!attempt->Live()) return;
      HideLoading();
      if (auto& record = UserData::userinfo()) record->loginState = 0;
      panel();
      attempt->EndTimer();
      return;
    // This form and the next offer the retry before looking at the timer, so the panel is
    // requested for a late failure as well. Only hiding the overlay and ending the timer depend on
    // the try being live.
    case ErrorForm::kNoticeAndPanelFirst:
      ShowError(shown);
      [[fallthrough]];
    case ErrorForm::kPanelFirst:
      panel();
      if (!attempt->Live()) return;
      HideLoading();
      attempt->EndTimer();
      return;
    // These two forms offer no retry, so the request is settled as failed right away.
    case ErrorForm::kNoticeOnly:
    case ErrorForm::kNoticeOnlyPassed:
      if (!attempt->Live()) return;
      HideLoading();
      attempt->EndTimer();
      ShowError(shown);
      // Settle does not mark a failed request as passed, so this form sets the state itself.
      if (def.error_form == ErrorForm::kNoticeOnlyPassed)
        this->*def.state = CommunicateState::Passed;
      Settle(attempt->request, RequestOutcome::kFailed, 0, shown);
      return;
  }
}

// --- panels -------------------------------------------------------------------------------------

void CommunicationCenter::ShowLoading() { LoadingPanel->SetActive(true); }
void CommunicationCenter::HideLoading() { LoadingPanel->SetActive(false); }

// Shows the panel for an action that is not tied to a request. Without a panel in the world the
// action is dropped and nothing is shown.
void CommunicationCenter::ShowRetry(const std::string& message, const std::string& button,
                                    std::function<void()> action) {
  if (RetryPanel* panel = RetryPanel::Instance()) panel->Show(message, button, std::move(action));
}

// The text stays after the notice is hidden, so this returns the last error shown, not necessarily
// one in view.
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
  // Sixteen bytes make 32 hex digits, split below into groups of 8, 4, 4, 4 and 12.
  uint8_t bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes for a uuid");
  // Keeps the low four bits and fixes the high ones: 0xab becomes 0x4b.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
  // Keeps the low six bits and fixes the top two: 0xff becomes 0xbf.
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  std::string hex;
  AESEncryption::AppendHex(bytes, sizeof bytes, hex);
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
         hex.substr(16, 4) + "-" + hex.substr(20);
}

std::string ServerLink::NewUuid() { return CommunicationCenter::uuid(); }

// --- activity pictures ----------------------------------------------------------------------

void CommunicationCenter::ClearActivityImages() {
  activity_images_.clear();
  activity_arrived_.clear();
  isreday_ = false;
  // Downloads still under way carry the older number, so their replies are ignored instead of
  // landing in the new list.
  ++activity_generation_;
}

// Starts a new set of pictures with one slot per expected activity. If count is larger than the
// list, the extra slots are never filled and the set does not become ready; with no activities
// nothing is fetched.
void CommunicationCenter::StartActivityDownloads(size_t count) {
  ClearActivityImages();
  activity_images_.resize(count);
  activity_arrived_.resize(count, false);
  const auto& activities = UserData::activities();
  for (size_t i = 0; i < count && activities && i < activities->size(); ++i)
    GetIconImage((*activities)[i].imageUrl, static_cast<int>(i));
}

// Fetches one picture into slot i. The set counts as not ready from this moment, even if it was
// complete before.
void CommunicationCenter::GetIconImage(const std::string& url, int i) {
  isreday_ = false;
  const Ref<CommunicationCenter> hub = this;
  // Copied now and compared when the reply arrives, to tell whether the set was cleared in
  // between.
  const uint64_t generation = activity_generation_;
  world().http().Get(url, {}, [hub, generation, i, url](const HttpResponse& response) {
    CommunicationCenter* self = hub.get();
    if (!self || generation != self->activity_generation_) return;
    // Guards the indexing below, since i comes from the caller and may not match the present
    // number of slots.
    if (i < 0 || static_cast<size_t>(i) >= self->activity_images_.size()) return;
    // A failed picture leaves its slot marked as not arrived, so isreday_ stays false for the set
    // until that slot is fetched with success.
    if (!response.ok() || response.status >= 400) {
      LogDebug("activity picture " + std::to_string(i) + " failed: " + response.error);
      return;
    }
    self->activity_images_[i] = response.body;
    self->activity_arrived_[i] = true;
    // Called before readiness is worked out, so a listener told of the last picture still finds
    // isreday_ false.
    if (self->on_activity_picture) self->on_activity_picture(i, response.body);
    // Ready means that every slot has arrived: with two of three pictures here the result is still
    // false.
    bool all = true;
    for (bool arrived : self->activity_arrived_) all = all && arrived;
    self->isreday_ = all;
  });
}

// --- the send operations ----------------------------------------------------------------------

Request CommunicationCenter::SendAppStartEventToServer() {
  // This and the wrappers below pass no owner and only fill in the arguments their message needs;
  // the rest keep their defaults. They return at once, and the outcome is read from the request.
  return Send(nullptr, Message::kAppStart);
}
Request CommunicationCenter::GetUserInfo() { return Send(nullptr, Message::kUserInfo); }
Request CommunicationCenter::SendGetPropInformation() { return Send(nullptr, Message::kGoodsView); }
Request CommunicationCenter::SendDailySignIn() { return Send(nullptr, Message::kSignView); }
Request CommunicationCenter::SendGameLevelRewad() {
  return Send(nullptr, Message::kGameLevelRewadView);
}
Request CommunicationCenter::SendGoogelPurchasing() { return Send(nullptr, Message::kGetGoods); }
Request CommunicationCenter::SendEventPopups() { return Send(nullptr, Message::kAppActivities); }
Request CommunicationCenter::SendDailyQuest() { return Send(nullptr, Message::kTaskView); }
// The caller supplies the uuid, here and in the wrappers below that take one, so it can keep the
// same value for one claim or purchase.
Request CommunicationCenter::SendGetTaskReward(int taskid, const std::string& uuid) {
  RequestArgs args;
  args.taskid = taskid;
  args.uuid = uuid;
  return Send(nullptr, Message::kTaskReward, std::move(args));
}
Request CommunicationCenter::SendGetDailySignIn(const std::string& uuid) {
  RequestArgs args;
  args.uuid = uuid;
  return Send(nullptr, Message::kSign, std::move(args));
}
Request CommunicationCenter::SendGameStart() { return Send(nullptr, Message::kGameStart); }
Request CommunicationCenter::SendGameOver(int a, int b, int c, int d, int e) {
  RequestArgs args;
  // The five counts are sent by position, so their order is part of the call's meaning.
  args.spend = {a, b, c, d, e};
  return Send(nullptr, Message::kGameOver, std::move(args));
}
Request CommunicationCenter::SendGameNext() { return Send(nullptr, Message::kGameNext); }
Request CommunicationCenter::SendGetGameRewad(int num) {
  RequestArgs args;
  args.num = num;
  return Send(nullptr, Message::kGameReward, std::move(args));
}
// Sends the same message as the continue offer, where type 1 stands for a video and type 2 for
// coins.
Request CommunicationCenter::SendResurrection(int type, const std::string& uuid) {
  RequestArgs args;
  args.type = type;
  args.uuid = uuid;
  return Send(nullptr, Message::kGameDefeat, std::move(args));
}
Request CommunicationCenter::SendGameVideoView() { return Send(nullptr, Message::kGameVideoView); }
Request CommunicationCenter::SendAddLife(int type, const std::string& uuid) {
  RequestArgs args;
  args.type = type;
  args.uuid = uuid;
  return Send(nullptr, Message::kRecoverTl, std::move(args));
}
Request CommunicationCenter::SendLifeShop() { return Send(nullptr, Message::kRecoverTlView); }
Request CommunicationCenter::SendBuyBoost(int num, const std::string& uuid) {
  RequestArgs args;
  args.num = num;
  args.uuid = uuid;
  return Send(nullptr, Message::kBuyProp, std::move(args));
}
Request CommunicationCenter::SendWallet() { return Send(nullptr, Message::kMyWallet); }
// Asks for the cash log, not the balance; SendWallet sends the wallet message.
Request CommunicationCenter::SendUserWallet() { return Send(nullptr, Message::kCashLogHistory); }
Request CommunicationCenter::SendWaysToConvert() { return Send(nullptr, Message::kExchangeView); }
Request CommunicationCenter::SendConvert(const std::string& receiveAccounts, int cardId,
                                         const std::string& itemId, const std::string& uuid) {
  RequestArgs args;
  args.receiveAccounts = receiveAccounts;
  args.cardId = cardId;
  args.itemId = itemId;
  args.uuid = uuid;
  return Send(nullptr, Message::kExchange, std::move(args));
}
Request CommunicationCenter::SendForRecord() { return Send(nullptr, Message::kExchangeLog); }
// Sends the given text as an invite code.
Request CommunicationCenter::SendGetGoldBar(const std::string& Icode) {
  RequestArgs args;
  args.inviteCode = Icode;
  return Send(nullptr, Message::kInvite, std::move(args));
}
Request CommunicationCenter::SendInvitation() { return Send(nullptr, Message::kInviteView); }
Request CommunicationCenter::SendContacUs() { return Send(nullptr, Message::kContactUs); }
// The four arguments are all strings, so a swapped pair still compiles. Note that the token comes
// last here but is stored as tpToken.
Request CommunicationCenter::SendFaceBookLogIn(const std::string& tpid, const std::string& tpname,
                                               const std::string& Icon, const std::string& token) {
  RequestArgs args;
  args.tpid = tpid;
  args.tpToken = token;
  args.tpname = tpname;
  args.icon = Icon;
  return Send(nullptr, Message::kLogin, std::move(args));
}
Request CommunicationCenter::SendWatchStoreVideo(int type, const std::string& uuid) {
  RequestArgs args;
  args.type = type;
  args.uuid = uuid;
  return Send(nullptr, Message::kGameVideoReward, std::move(args));
}
Request CommunicationCenter::SendPayInfo(const std::string& uuid, const std::string& payLoad) {
  RequestArgs args;
  args.uuid = uuid;
  args.payLoad = payLoad;
  return Send(nullptr, Message::kPay, std::move(args));
}
// Fetches the wheel's items; the reward is claimed separately by SendGetLuckyReward with a uuid.
Request CommunicationCenter::SendTurntable() { return Send(nullptr, Message::kRouletteItem); }
Request CommunicationCenter::SendGetLuckyReward(const std::string& uuid) {
  RequestArgs args;
  args.uuid = uuid;
  return Send(nullptr, Message::kGetLuckyReward, std::move(args));
}

}  // namespace tb
