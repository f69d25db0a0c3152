// Arbitrary reply bodies for every message of the request hub: no crash, no sanitizer report,
// and no message reads as passed after a body that is not a JSON object.
//
// Input: the first byte picks the message, the rest is the reply body (HTTP status 200).

#include <rapidjson/document.h>
#include <sanitizer/allocator_interface.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/user_data.h"
#include "engine/clock.h"
#include "engine/config.h"
#include "engine/http_fake.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "net/communication_center.h"
#include "net/messages.h"
#include "net/retry_panel.h"
#include "net/timeout_timer.h"
#include "scenes/game_layer.h"

namespace {

void Check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "reply_fuzz: %s\n", what);
    std::abort();
  }
}

// Allocations and frees during one input, counted as libFuzzer counts them.
bool counting = false;
size_t allocations = 0;
size_t frees = 0;
void OnAllocate(const volatile void*, size_t) {
  if (counting) ++allocations;
}
void OnFree(const volatile void*) {
  if (counting) ++frees;
}

// One world for the whole run: building the hub and its panels costs more than an input. What
// every input changes (the fake's requests, the player's records, the log's secrets) is dropped
// when it ends, and the panels it showed are hidden with their texts as built. An input that
// left a request out, or still holds more than it freed after that, changed the world, and the
// world is built again, so the next input starts as the first did. libFuzzer looks for leaks after
// every input that allocates more than it frees; this way it is asked only about inputs that may
// really lose memory.
class Harness {
 public:
  Harness() {
    if (!__sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree)) std::abort();
    Build();
  }

  void Run(tb::Message message, const std::string& body) {
    allocations = frees = 0;
    counting = true;
    Exchange(message, body);
    const bool settled = Settled();
    ResetPanels();
    DropTimers();
    NewHttp();
    tb::UserData::Get() = tb::UserData::Fields{};
    // Each input's tokens would otherwise pile up in the log's list of secrets.
    tb::ClearLogSecrets();
    if (!settled || allocations > frees) Build();
    counting = false;
  }

 private:
  void Build() {
    using namespace tb;
    hub_ = nullptr;
    world_.reset();  // the old world must be gone before the new one becomes current
    world_ = std::make_unique<World>(clock_);
    world_->set_settings(MakeMemorySettings());
    world_->set_platform(MakePlatform(/*headless=*/true));
    NewHttp();
    hub_ = InstallGameLayer(*world_, Config({{"server_base_url", "http://fuzz.test"},
                                             {"aes_key", "FuzzKey123456789"}}));
    // What the hub makes on its first frame and its first request (its timer, its link) is part
    // of the world, not of the input that happens to come first.
    texts_.clear();
    for (Text* text : world_->FindComponents<Text>(/*include_inactive=*/true)) {
      texts_.emplace_back(text, text->text());
    }
    Exchange(Message::kAppStart, "{\"code\":0,\"data\":{}}");
    ResetPanels();
    DropTimers();
    NewHttp();
    UserData::Get() = UserData::Fields{};
  }

  // No request still out. The panels an input shows are put back as they were built.
  bool Settled() const { return fake_->in_flight() == 0; }

  void ResetPanels() {
    hub_->LoadingPanel->SetActive(false);
    hub_->ErrorPanel->SetActive(false);
    if (tb::RetryPanel* retry = tb::RetryPanel::Instance()) {
      retry->Hide();
      retry->btnAction = nullptr;
    }
    for (auto& [text, built] : texts_) {
      if (text->text() != built) text->set_text(built);
    }
  }

  // The request's timer goes with its input (it would be destroyed a second after the reply).
  void DropTimers() {
    const auto timers = world_->FindComponents<tb::TimeoutTimer>(/*include_inactive=*/true);
    for (tb::TimeoutTimer* timer : timers) timer->node().Destroy();
    if (!timers.empty()) world_->Step();
  }

  void NewHttp() {
    auto http = std::make_unique<tb::FakeHttpClient>(&clock_);
    fake_ = http.get();
    world_->set_http(std::move(http));
  }

  void Exchange(tb::Message message, const std::string& body) {
    using namespace tb;
    userInfo record;
    record.uid = 1;
    UserData::userinfo() = record;
    UserData::propinformation() = std::vector<PropInformation>(9);

    RequestArgs args;
    args.num = 1;
    args.type = 2;
    args.uuid = CommunicationCenter::uuid();
    hub_->Send(nullptr, message, args);
    if (fake_->requests().empty()) return;
    fake_->Respond(fake_->last().id, 200, body);
    clock_.Advance(1.0 / 60);
    world_->Step();

    rapidjson::Document doc;
    doc.Parse(body.data(), body.size());
    const bool is_object = !doc.HasParseError() && doc.IsObject();
    const MessageDef& def = MessageFor(message);
    if (!is_object) {
      Check(hub_->*def.state != CommunicateState::Passed, "passed on a non-object body");
    }

    // Time runs on: notices close, the timer's removal happens, nothing else is sent.
    for (int i = 0; i < 40; ++i) {
      clock_.Advance(0.05);
      world_->Step();
    }
  }

  tb::ManualClock clock_;
  std::unique_ptr<tb::World> world_;
  tb::FakeHttpClient* fake_ = nullptr;
  tb::CommunicationCenter* hub_ = nullptr;
  std::vector<std::pair<tb::Text*, std::string>> texts_;  // each label as built
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    tb::SetLogToStderr(false);
    tb::SetLogFile("");
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  static Harness harness;
  harness.Run(static_cast<tb::Message>(data[0] % static_cast<uint8_t>(tb::Message::kCount)),
              std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  return 0;
}
