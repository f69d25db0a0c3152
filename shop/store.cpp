/*
 * Carries a purchase from the store's dialog to the server's confirmation, keeping its payload in
 * the settings in between. ProcessPurchase takes the payload out of the receipt, Keep saves it,
 * and Pump starts SendPayInfo, which sends the kept payloads one after another. A payload leaves
 * the kept list only when the server answers with a code other than 0; a refused or failed one
 * waits there for the next start. InitStore starts the purchase service and also sends what an
 * earlier run left behind. The server link has to be set before a kept payload is sent.
 */
#include "shop/store.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "data/user_data.h"
#include "engine/config.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/settings.h"
#include "engine/world.h"
#include "kit/localization.h"
#include "net/server_link.h"

namespace tb {
namespace {

// A missing member and one that is not a string both give an empty string, so callers need a
// single check. The object must be a JSON object, which the callers test first.
std::string TextMember(const rapidjson::Value& object, const char* key) {
  const auto m = object.FindMember(key);
  return m != object.MemberEnd() && m->value.IsString()
             ? std::string(m->value.GetString(), m->value.GetStringLength())
             : std::string();
}

// The receipt's order id for log lines; the payload itself is no secret, but it is long.
std::string OrderOf(const std::string& payload) {
  // Each failure gives a bracketed text instead of an empty one, so a log line still shows that a
  // purchase was there.
  rapidjson::Document doc;
  doc.Parse(payload.c_str(), payload.size());
  if (doc.HasParseError() || !doc.IsObject()) return "(unreadable receipt)";
  const std::string order = TextMember(doc, "orderId");
  return order.empty() ? "(no order id)" : order;
}

}  // namespace

void Store::OnCreate() {
  MonoSingleton<Store>::OnCreate();
  // The kept list, the marks of what was sent and the purchase service live in this component, so
  // its node has to outlast a change of scene.
  world().DontDestroyOnLoad(&node());
}

// --- kept purchases
// -------------------------------------------------------------------------------

void Store::LoadKept() {
  if (kept_loaded_) return;
  // Set before the reading is done, because Keep, called below for the legacy slot, calls LoadKept
  // again and must return at once there.
  kept_loaded_ = true;
  Settings& settings = world().settings();
  const std::string text = settings.GetString(kKeptKey);
  if (!text.empty()) {
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsArray()) {
      // Kept aside rather than overwritten by the next purchase: it may hold paid purchases.
      const std::string aside = std::string(kKeptKey) + ".unreadable";
      LogError("Store: the kept purchases cannot be read; they are kept aside under \"" + aside +
               "\"");
      // The copy is written before the original key is deleted, so the text is under at least one
      // key at each moment.
      settings.SetString(aside, text);
      settings.DeleteKey(kKeptKey);
    } else {
      for (const auto& item : doc.GetArray()) {
        if (!item.IsObject()) continue;
        // A missing count stays 0 and a negative one is raised to 0. An entry without a payload is
        // dropped, as there would be nothing to send.
        Kept kept{.payload = TextMember(item, "payload")};
        const auto refused = item.FindMember("refused");
        if (refused != item.MemberEnd() && refused->value.IsInt())
          kept.refused = std::max(0, refused->value.GetInt());
        if (!kept.payload.empty()) kept_.push_back(std::move(kept));
      }
    }
  }
  // An earlier version kept one purchase here. It joins the list before it leaves its slot, so
  // a crash in between keeps it twice at worst (the server credits an order once).
  if (settings.HasKey(kLegacyKey)) {
    const std::string legacy = settings.GetString(kLegacyKey);
    if (!legacy.empty()) {
      LogWarn("Store: the last purchase was not completed; it is sent again");
      Keep(legacy);
    }
    settings.DeleteKey(kLegacyKey);
  }
}

// Writes the whole list each time, as an array of objects with "payload" and "refused". An empty
// list removes the key, which LoadKept reads as nothing kept.
void Store::SaveKept() {
  Settings& settings = world().settings();
  if (kept_.empty()) {
    settings.DeleteKey(kKeptKey);
    return;
  }
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
  w.StartArray();
  for (const Kept& k : kept_) {
    w.StartObject();
    w.Key("payload");
    w.String(k.payload.data(), static_cast<rapidjson::SizeType>(k.payload.size()));
    w.Key("refused");
    w.Int(k.refused);
    w.EndObject();
  }
  w.EndArray();
  settings.SetString(kKeptKey, std::string(buffer.GetString(), buffer.GetSize()));
}

// Loads the stored list first, since SaveKept replaces it as a whole and would otherwise wipe
// purchases from an earlier run. The same payload offered twice is kept once and keeps its refusal
// count.
void Store::Keep(const std::string& payload) {
  LoadKept();
  if (std::any_of(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.payload == payload; }))
    return;
  kept_.push_back({.payload = payload});
  SaveKept();
  // A new purchase ends the settled state, so OnUpdate may log it once more when this one is done.
  settled_said_ = false;
}

// A failed start of the purchase service counts as ended too. A refused purchase stays in the list
// and so keeps this false.
bool Store::Settled() const { return init_ended_ && kept_.empty() && !sending_; }

void Store::OnUpdate() {
  if (settled_said_ || !Settled()) return;
  settled_said_ = true;
  LogInfo("Store: no purchase waits for the server");
}

// --- start
// ----------------------------------------------------------------------------------------

ServerLink& Store::Server() const {
  if (!server) throw std::logic_error("the store was given no server link");
  return *server;
}

// Kept purchases need only the server, so they are sent even when the purchase service is absent
// or failed to start. After a failed start the controller is still null, and a further call tries
// the service again.
void Store::InitStore() {
  if (!store_controller) InitPurchasing();
  LoadKept();
  if (!kept_.empty() && !waiting_said_) {
    waiting_said_ = true;
    std::string orders;
    for (const Kept& k : kept_) {
      // With two kept purchases, the second refused twice, this gives "A, B (refused 2 times
      // before)", where A and B are their order ids.
      orders += (orders.empty() ? "" : ", ") + OrderOf(k.payload);
      if (k.refused > 0) orders += " (refused " + std::to_string(k.refused) + " times before)";
    }
    LogWarn("Store: " + std::to_string(kept_.size()) +
            " purchase(s) wait for the server's confirmation and are sent again: " + orders);
  }
  Pump();
}

void Store::InitPurchasing() {
  if (store_controller && store_extension_provider) return;
  if (!service_) {
    const auto& bridge = PurchaseServiceBridge::Current();
    if (!bridge.create) {
      LogError("Store: no purchase service is set up");
      // Counts as an end of the start, or Settled would stay false and CheckRun would wait for
      // ever.
      init_ended_ = true;
      return;
    }
    service_ = bridge.create();
  }
  std::vector<ProductDefinition> products;
  // The catalogue has to be in UserData by now; without it the service is initialised with an
  // empty product list. Goods with a priceType other than 2 are not registered, and one goodsId
  // serves both stores.
  if (const auto& goods = UserData::GoogleGoods()) {
    for (const GoogleGoods& g : *goods) {
      if (g.priceType != 2) continue;
      products.push_back({.id = g.goodsId,
                          .store_ids = {{"AppleAppStore", g.goodsId}, {"GooglePlay", g.goodsId}}});
    }
  }
  service_->Initialize(this, std::move(products));
}

// Stores the two pointers that BuyProductID and ReSotre test before they do anything. The store's
// localized price replaces the one in the catalogue; a product the store does not know, or one
// without a price text, keeps its old price.
void Store::OnInitialized(PurchaseController* controller, PurchaseExtensions* extensions) {
  store_controller = controller;
  store_extension_provider = extensions;
  InitFinish = true;
  init_ended_ = true;
  if (auto& goods = UserData::GoogleGoods()) {
    for (GoogleGoods& g : *goods) {
      const Product* product = controller->FindProduct(g.goodsId);
      if (product && !product->localized_price_string.empty())
        g.goodsPrice = product->localized_price_string;
    }
  }
  LogInfo("Store: the purchase service is ready");
}

void Store::OnInitializeFailed(PurchaseInitFailure reason) {
  InitFinish = false;
  init_ended_ = true;
  LogWarn(std::string("Store: the purchase service did not start: ") + ToString(reason));
}

// --- buying
// ---------------------------------------------------------------------------------------

void Store::BuyProductID(const std::string& id) {
  // Only asks for the purchase: the outcome arrives in ProcessPurchase or OnPurchaseFailed. An
  // exception from the service ends in the log and does not reach the caller.
  try {
    if (!store_controller || !store_extension_provider) {
      LogInfo("BuyProductID FAIL. Not initialized.");
      return;
    }
    const Product* product = store_controller->FindProduct(id);
    if (product && product->available_to_purchase) {
      LogInfo("Purchasing product asychronously: '" + product->id + "'");
      // Marked before the dialog is asked for, so the mark is there however soon the answer comes.
      // It tells a purchase the player just asked for from one the store offers again.
      asked_products_.insert(id);
      // The receipt is bound to the player it is bought for.
      const auto& player = UserData::userinfo();
      PurchaseServiceBridge::Current().account_id = player ? std::to_string(player->uid) : "";
      store_controller->InitiatePurchase(id);
    } else {
      LogInfo(
          "BuyProductID: FAIL. Not purchasing product, either is not found or is not "
          "available for purchase");
    }
  } catch (const std::exception& e) {
    LogError(std::string("BuyProductID: FAIL. Exception during purchase. ") + e.what());
  }
}

// Runs for fresh purchases and for those offered again. The payload is kept before anything is
// answered, and the answer depends on whether the settings can really hold it: Complete if so,
// Pending if not.
PurchaseProcessingResult Store::ProcessPurchase(const Product& product) {
  rapidjson::Document receipt;
  receipt.Parse(product.receipt.c_str(), product.receipt.size());
  const std::string payload =
      receipt.IsObject() && !receipt.HasParseError() ? TextMember(receipt, "Payload") : "";
  if (payload.empty()) {
    // Left with the store, which offers it again at the next start; nothing is lost.
    LogError("Store: the receipt of " + product.id + " cannot be read; it stays with the store");
    asked_products_.erase(product.id);
    return PurchaseProcessingResult::kPending;
  }
  LogDebug("Store: receipt of " + product.id + " from " + TextMember(receipt, "Store"));

  // Listeners get the pack's position in the catalogue, which the shop panel uses to remove its
  // row.
  if (product.id == kSpecialPack) {
    if (const auto& goods = UserData::GoogleGoods()) {
      const auto found = std::find_if(goods->begin(), goods->end(), [](const GoogleGoods& g) {
        return g.goodsId == kSpecialPack;
      });
      if (found != goods->end())
        on_special_pack_bought_.Invoke(static_cast<int>(found - goods->begin()));
    }
  }
  // The erase returns 1 only for a product asked for in this run. Its payload is then remembered,
  // so that SendPayInfo announces the success; a purchase offered again is credited without that
  // notice.
  if (asked_products_.erase(product.id)) shown_payloads_.insert(payload);
  // Kept before the store is told: from the answer on, only this copy stands for the purchase.
  Keep(payload);
  const bool kept_on_disk = world().settings().WritesLast();
  PurchaseServiceBridge::HaltPoint("payload_kept");
  if (!kept_on_disk) {
    // Only the store's copy outlives a crash now: it stays the store's until the server answers.
    left_with_store_.insert_or_assign(payload, product);
    LogError("Store: the purchase " + OrderOf(payload) +
             " cannot be saved on this device; the store keeps it until the server confirms it");
    if (server)
      server->ShowError(Localization::Get(
          1152,
          "Your purchase could not be saved on this device. The store keeps it until it is "
          "credited."));
  }
  Pump();
  return kept_on_disk ? PurchaseProcessingResult::kComplete : PurchaseProcessingResult::kPending;
}

void Store::OnPurchaseFailed(const Product& product, PurchaseFailure reason) {
  // The attempt is over, so a later offer of this product must not pass for the answer to it.
  asked_products_.erase(product.id);
  LogInfo("OnPurchaseFailed: FAIL. Product: '" + product.id +
          "', PurchaseFailureReason: " + ToString(reason) + ", receipt: " + product.receipt);
  Server().ShowError(Localization::Get(
      163,
      "If the purchase fails, check whether the permission to open the popup window is opened"));
}

// Restored products come back through ProcessPurchase like any other; the callback only logs
// whether the store could be asked.
void Store::ReSotre() {
  if (!store_controller || !store_extension_provider) return;
  if (!store_extension_provider->CanRestore()) {
    LogInfo("RestorePurchases FAIL. Not supported on this platform.");
    return;
  }
  store_extension_provider->RestoreTransactions([](bool ok) {
    LogInfo(std::string("RestorePurchases continuing: ") + (ok ? "true" : "false") +
            ". If no further messages, no purchases available to restore.");
  });
}

// Hides the first child of the store's node; without children there is nothing to close.
void Store::CloseStore() {
  if (node().child_count() == 0) return;
  Node* panel = node().child(0);
  if (panel->active_self()) panel->SetActive(false);
}

// --- crediting
// ------------------------------------------------------------------------------------

void Store::Pump() {
  // One routine at a time. A payload kept while it runs needs no second one, since the loop
  // searches the list afresh after each answer.
  if (sending_) return;
  sending_ = true;
  StartRoutine(SendPayInfo());
}

// Sends each kept payload at most once per run. With A and B kept, A refused and B confirmed, A
// stays with its count raised by 1, B is erased, the third search finds nothing unsent, and the
// loop ends with A still on disk.
Routine Store::SendPayInfo() {
  for (;;) {
    const auto next = std::find_if(kept_.begin(), kept_.end(),
                                   [this](const Kept& k) { return !sent_.count(k.payload); });
    if (next == kept_.end()) break;
    // Copied, because the list may grow or move during the wait below, which would leave the
    // iterator dangling. The entry is searched for again by this text afterwards.
    const std::string payload = next->payload;
    // Refused and failed payloads stay in the list; without this mark the loop would pick the same
    // one again at once.
    sent_.insert(payload);
    const Request pay =
        Server().Send(this, Message::kPay, {.uuid = ServerLink::NewUuid(), .payLoad = payload});
    PurchaseServiceBridge::HaltPoint("pay_sent");
    // No limit: a transport error waits for the retry panel, which resends with the same uuid.
    co_await pay.Ended();
    if (pay.failed()) {
      // The retry panel was left another way: the purchase stays kept for the next start.
      LogWarn("Store: the purchase " + OrderOf(payload) +
              " was not confirmed; it is sent again "
              "at the next start");
      continue;
    }
    const int code = pay.code();
    const auto kept = std::find_if(kept_.begin(), kept_.end(),
                                   [&](const Kept& k) { return k.payload == payload; });
    if (kept == kept_.end()) continue;
    if (code == 0) {
      // Refused: perhaps for a while only (a server fault, a secret being rolled out). A paid
      // purchase is never dropped here: it is tried again at every start.
      ++kept->refused;
      LogWarn("Store: the server refused the purchase " + OrderOf(payload) + " (" +
              std::to_string(kept->refused) + " times so far); it is sent again at the next start");
      SaveKept();
      continue;
    }
    // The payload leaves the settings before the store is told to finish. A crash in between
    // leaves the store's copy unconfirmed, so it is offered again rather than lost.
    kept_.erase(kept);
    SaveKept();
    if (const auto held = left_with_store_.find(payload); held != left_with_store_.end()) {
      // Only purchases answered with Pending are held here; those answered with Complete need no
      // further word to the store.
      if (store_controller) store_controller->ConfirmPendingPurchase(held->second);
      left_with_store_.erase(held);
    }
    LogInfo("Store: the server confirmed the purchase " + OrderOf(payload) + " (code " +
            std::to_string(code) + ")");
    // True once per payload, and only if the player asked for it in this run.
    const bool shown = shown_payloads_.erase(payload) > 0;
    if (shown) {
      Server().ShowError(Localization::Get(164, "Successful purchase!"));
    }
    // A purchase credited now (and not only confirmed again) changes the player's figures.
    if (shown || code == 1) {
      // The callback, when one is set, takes the place of the plain request for the player's data.
      // A resent purchase answered with a code other than 0 or 1 triggers neither.
      if (synchronise) {
        synchronise();
      } else {
        Server().Send(this, Message::kUserInfo);
      }
    }
  }
  // Nothing suspends between the last empty search and this line, so no payload can be kept
  // unnoticed in between.
  sending_ = false;
}

// --- the QA run
// -----------------------------------------------------------------------------------

Routine Store::CheckRun(std::string product) {
  // The game layer builds the request hub after the purchase controller: the hub is used once
  // it is there, never made here under another name.
  co_await NextFrame{};
  // The device description names the player: the same machine is the same player next time.
  co_await WaitUntil(this, [] { return UserData::AndroidDeviceInfo().has_value(); });
  // The order matters: the catalogue asked for in the second step must be there before InitStore,
  // which registers the products from it.
  for (const Message step : {Message::kAppStart, Message::kGetGoods}) {
    const Request request = Server().Send(this, step);
    co_await request.Ended();
    if (!request.accepted()) {
      LogError("store check: the start-up was not accepted; nothing is bought");
      co_return;
    }
  }
  InitStore();
  // Ends on success and on failure alike. After a failure BuyProductID finds no controller, logs
  // that and returns.
  co_await WaitUntil(this, [this] { return init_ended_; });
  // The word "start" runs the start-up and the sending of kept purchases without buying anything.
  if (product != "start") BuyProductID(product);
}

// The bridge is filled before the store can ask it for a service, and the server link is set
// before the check run may use it. Without a "store_check" value the store is only set up, and
// InitStore is left to other callers.
void InstallStore(World& world, const Config& config,
                  std::function<std::unique_ptr<PurchaseService>()> create, ServerLink& server) {
  PurchaseServiceBridge& bridge = world.Global<PurchaseServiceBridge>();
  bridge.create = std::move(create);
  bridge.halt_at = config.Get("store_halt_at");
  Store* store = Store::Instance();
  store->server = &server;
  const std::string check = config.Get("store_check");
  if (!check.empty()) store->StartRoutine(store->CheckRun(check));
}

}  // namespace tb
