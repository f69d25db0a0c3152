/*
 * Plays a store on the desktop: it takes its answers from the configuration, shows a purchase
 * sheet of its own and hands the listener signed receipts or failures. Initialize must come first;
 * it fills the product list, builds the sheet and finishes in a later call, after which
 * InitiatePurchase can open the sheet. The sheet's answer returns through callbacks to the store,
 * which builds the receipt, saves it as unfinished and only then delivers it. The saved list links
 * buying, delivery, confirmation and the next initialisation: an entry leaves it once the purchase
 * is completed or confirmed.
 */
#include "sdk/store_stand_in.h"

#include <openssl/rand.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "engine/config.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/modal_screen.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "sdk/signing.h"

namespace tb {
namespace {

// Ten random bytes give 20 hex digits, so an id is 24 characters long with its prefix. Forget
// finds purchases by this id alone, so it has to differ between purchases.
std::string NewOrderId() {
  unsigned char bytes[10];
  if (RAND_bytes(bytes, sizeof bytes) != 1)
    throw std::runtime_error("no random bytes for an order");
  return "DEV." + LowerHex(bytes, sizeof bytes);
}

// Passes the length along, so a value with a zero byte inside is written whole; the writer escapes
// what JSON requires.
template <class Writer>
void Member(Writer& w, const char* key, const std::string& value) {
  w.Key(key);
  w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

// The first entry of `allowed` is the default for an empty value, so the order of the callers'
// lists matters.
std::string Pick(const Config& config, const std::string& key,
                 const std::vector<std::string>& allowed) {
  const std::string value = config.Get(key);
  if (value.empty()) return allowed.front();
  if (std::find(allowed.begin(), allowed.end(), value) == allowed.end()) {
    std::string list;
    for (const auto& a : allowed) list += (list.empty() ? "" : ", ") + a;
    throw ConfigError("config: \"" + key + "\" must be one of " + list + " (it is \"" + value +
                      "\")");
  }
  return value;
}

}  // namespace

// --- options ------------------------------------------------------------------------------------

StoreStandInOptions StoreStandInOptions::FromConfig(const Config& config) {
  StoreStandInOptions o;
  o.secret = config.Get("store_secret");
  const std::string prices = config.Get("store_prices");
  size_t start = 0;
  // Walks the entries between semicolons. "a=1;b=2" gives "a=1" with the next start at 4, then
  // "b=2" with the start at 8, past the end, which stops the loop.
  while (start < prices.size()) {
    size_t end = prices.find(';', start);
    if (end == std::string::npos) end = prices.size();
    const std::string entry = prices.substr(start, end - start);
    start = end + 1;
    // Empty entries are skipped, so a trailing or doubled semicolon does no harm.
    if (entry.empty()) continue;
    const size_t equals = entry.find('=');
    // Refuses "=5", "a" and "a=". The split is at the first equals sign, so a price may contain
    // another one.
    if (equals == 0 || equals == std::string::npos || equals + 1 == entry.size())
      throw ConfigError("config: \"store_prices\" entry \"" + entry + "\" is not id=price");
    o.prices.emplace_back(entry.substr(0, equals), entry.substr(equals + 1));
  }
  const std::string result =
      Pick(config, "store_result", {"success", "cancel", "failure", "already_owned"});
  // Pick has already refused unknown words, so the last branch stands for "success" alone.
  o.result = result == "cancel"          ? Result::kCancel
             : result == "failure"       ? Result::kFailure
             : result == "already_owned" ? Result::kAlreadyOwned
                                         : Result::kSuccess;
  const std::string init = Pick(config, "store_init", {"ok", "unavailable", "app_not_known"});
  o.init = init == "unavailable"     ? Init::kUnavailable
           : init == "app_not_known" ? Init::kAppNotKnown
                                     : Init::kOk;
  o.records_path = config.Get("store_records");
  const std::string delay = config.Get("store_delay");
  if (!delay.empty()) {
    size_t used = 0;
    double seconds = -1;
    try {
      seconds = std::stod(delay, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    // The whole text must be the number: "5s" uses one of two characters and is refused. The range
    // test is written as a negation so that a NaN, which fails every comparison, is refused too.
    if (used != delay.size() || !(seconds >= 0 && seconds <= 600))
      throw ConfigError("config: \"store_delay\" must be a number of seconds from 0 to 600");
    o.delay_seconds = seconds;
  }
  return o;
}

// --- the sheet ----------------------------------------------------------------------------------

PurchaseSheet* PurchaseSheet::Build() {
  World& world = World::Current();
  Node* root = world.CreateNode("StorePurchaseSheet");
  world.DontDestroyOnLoad(root);
  root->AddComponent<Canvas>()->set_layer(DrawLayer::kPlatformSheet);
  root->set_size({1080, 1920});

  Node* shade = root->AddChild("Panel");
  shade->set_size({1080, 1920});
  shade->AddComponent<Image>()->set_color(Color::Rgba(0, 0, 0, 170));  // the game stays covered

  Node* box = shade->AddChild("Box");
  box->set_size({1080, 860});
  box->set_local_position({0, -530, 0});
  box->AddComponent<Image>()->set_color(Color::Rgba(250, 250, 252));

  const auto label = [shade](const char* name, float y, int size, Color color) {
    Node* node = shade->AddChild(name);
    // The height follows the font: size 44 gets 70.4 units, size 72 gets 115.2.
    node->set_size({960, size * 1.6f});
    node->set_local_position({0, y, 0});
    auto* text = node->AddComponent<Text>();
    text->set_font_size(size);
    text->set_color(color);
    return text;
  };
  label("Title", -190, 44, Color::Rgba(90, 90, 100))->set_text("Development store");
  label("Product", -300, 56, Color::Rgba(30, 30, 40));
  label("Price", -400, 72, Color::Rgba(20, 110, 60))->set_bold(true);
  label("Status", -490, 40, Color::Rgba(90, 90, 100));

  const auto button = [shade](const char* name, float x, const char* sprite, const char* caption) {
    Node* node = shade->AddChild(name);
    node->set_size({420, 140});
    node->set_local_position({x, -700, 0});
    node->AddComponent<Image>()->set_sprite(sprite);
    node->AddComponent<Button>();
    Node* text = node->AddChild("Text");
    text->set_size({400, 120});
    auto* t = text->AddComponent<Text>();
    t->set_font_size(52);
    t->set_text(caption);
  };
  button("Cancel", -240, "button_gray", "Cancel");
  button("Buy", 240, "button_green", "Buy");

  // The panel starts hidden, since IsShown reads its active state and InitiatePurchase refuses to
  // buy while the sheet is shown.
  shade->SetActive(false);
  // Cancelled by its button or the back key.
  shade->AddComponent<ModalScreen>(shade->Get("Cancel").Require<Button>());
  // Added last, so that the children which FindParts looks up by name are already there.
  return root->AddComponent<PurchaseSheet>();
}

void PurchaseSheet::FindParts() {
  panel = &node().Get("Panel");
  product_text = &panel->Get("Product").Require<Text>();
  price_text = &panel->Get("Price").Require<Text>();
  status_text = &panel->Get("Status").Require<Text>();
  buy = &panel->Get("Buy").Require<Button>();
  cancel = &panel->Get("Cancel").Require<Button>();
}

void PurchaseSheet::OnCreate() {
  FindParts();
  buy->on_click().AddListener(this, [this] { Answer(true); });
  cancel->on_click().AddListener(this, [this] { Answer(false); });
}

// Replaces both callbacks without calling the old ones, so the caller checks IsShown first, as
// InitiatePurchase does. The buttons are switched on again because a delayed answer to Buy leaves
// them off.
void PurchaseSheet::Ask(const std::string& product, const std::string& price, double delay_seconds,
                        std::function<void()> on_buy, std::function<void()> on_cancel) {
  on_buy_ = std::move(on_buy);
  on_cancel_ = std::move(on_cancel);
  delay_seconds_ = delay_seconds;
  answering_ = false;
  product_text->set_text(product);
  price_text->set_text(price);
  status_text->set_text("");
  buy->node().SetActive(true);
  cancel->node().SetActive(true);
  panel->SetActive(true);
}

void PurchaseSheet::Hide() { panel->SetActive(false); }

bool PurchaseSheet::IsShown() const { return panel->active_in_hierarchy(); }

void PurchaseSheet::Answer(bool bought) {
  // One answer for each Ask: a second click during the delay, or one that arrives after the sheet
  // is hidden, changes nothing.
  if (answering_ || !IsShown()) return;
  answering_ = true;
  // Taken out first: the answer may open the sheet again for the next purchase.
  auto call = std::move(bought ? on_buy_ : on_cancel_);
  // A moved-from function has no specified content, so both are emptied; this also releases the
  // captures of the callback that was not chosen.
  on_buy_ = nullptr;
  on_cancel_ = nullptr;
  if (!bought || delay_seconds_ <= 0) {
    // Hidden before the call, because a listener that starts the next purchase from inside it
    // would otherwise be refused for a purchase still pending.
    Hide();
    if (call) call();
    return;
  }
  // During the delay the panel stays up without its buttons, so InitiatePurchase keeps answering
  // kExistingPurchasePending until the delayed call hides it.
  buy->node().SetActive(false);
  cancel->node().SetActive(false);
  status_text->set_text("Processing…");
  world().CallLater(
      this, delay_seconds_,
      [this, call = std::move(call)] {
        Hide();
        if (call) call();
      },
      TimeKind::kReal);
}

// --- the store ----------------------------------------------------------------------------------

StoreStandIn::StoreStandIn(StoreStandInOptions options) : options_(std::move(options)) {
  if (!options_.records_path.empty()) records_ = OpenSettingsFile(options_.records_path);
}

// Reads and writes of the unfinished list both go through here, so they reach the same place: the
// store's own file when one is set, else the current world's settings.
Settings& StoreStandIn::Records() const {
  return records_ ? *records_ : World::Current().settings();
}

StoreStandIn::~StoreStandIn() {
  // The sheet's pending answers call into this store: they go with it.
  if (Node* node = sheet_node_.get()) node->Destroy();
}

std::function<std::unique_ptr<PurchaseService>()> StoreStandIn::Factory(const Config& config) {
  // The options are read now, not when the service is made, so a bad value throws from this call.
  // The returned function holds its own copy and does not need `config` afterwards.
  StoreStandInOptions options = StoreStandInOptions::FromConfig(config);
  return [options] { return std::make_unique<StoreStandIn>(options); };
}

std::string StoreStandIn::SignedPayload(const std::string& secret, const std::string& order_id,
                                        const std::string& product_id, long long purchase_time,
                                        const std::string& account_id) {
  // The signed text joins the four fields in this order: order "A1", product "gems", time 5 and
  // account "u7" give "A1|gems|5|u7". Changing the order, the separator or the number's form
  // changes the signature, and the checking side has to build the same text.
  const std::string message =
      order_id + "|" + product_id + "|" + std::to_string(purchase_time) + "|" + account_id;
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
  w.StartObject();
  Member(w, "orderId", order_id);
  Member(w, "productId", product_id);
  w.Key("purchaseTime");
  w.Int64(purchase_time);
  Member(w, "accountId", account_id);
  Member(w, "signature", HmacSha256Hex(secret, message));
  w.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

void StoreStandIn::Initialize(PurchaseListener* listener, std::vector<ProductDefinition> products) {
  listener_ = listener;
  // A repeated call starts over: purchases are refused until FinishInitialize succeeds again, and
  // the product list is rebuilt while an existing sheet is kept.
  ready_ = false;
  products_.clear();
  for (const ProductDefinition& definition : products) {
    Product product;
    product.id = definition.id;
    product.localized_title = definition.id;
    // A product without a configured price stays in the list but unavailable. The loop does not
    // stop at a match, so the last of several prices for one id counts.
    for (const auto& [id, price] : options_.prices) {
      if (id != definition.id) continue;
      product.available_to_purchase = true;
      product.localized_price_string = price;
    }
    products_.push_back(std::move(product));
  }
  if (!sheet_) {
    PurchaseSheet* sheet = PurchaseSheet::Build();
    sheet_ = sheet;
    sheet_node_ = &sheet->node();
  }
  // A store answers its initialisation later, never inside the call.
  sheet_->world().CallLater(
      sheet_.get(), 0,
      [this, alive = std::weak_ptr<int>(alive_)] {
        if (!alive.expired()) FinishInitialize();
      },
      TimeKind::kReal);
}

void StoreStandIn::FinishInitialize() {
  if (!listener_) return;
  if (options_.init != StoreStandInOptions::Init::kOk) {
    listener_->OnInitializeFailed(options_.init == StoreStandInOptions::Init::kUnavailable
                                      ? PurchaseInitFailure::kPurchasingUnavailable
                                      : PurchaseInitFailure::kAppNotKnown);
    return;
  }
  // Also true for an empty list, so initialising with no products at all ends in
  // kNoProductsAvailable.
  if (std::none_of(products_.begin(), products_.end(),
                   [](const Product& p) { return p.available_to_purchase; })) {
    listener_->OnInitializeFailed(PurchaseInitFailure::kNoProductsAvailable);
    return;
  }
  // Set before the listener hears of it, so that a purchase started from inside OnInitialized is
  // not refused as unavailable.
  ready_ = true;
  listener_->OnInitialized(this, this);
  // What was bought and never answered comes again, as a store does after a restart.
  for (const Unfinished& u : LoadUnfinished()) {
    const Product* known = FindProduct(u.product);
    // A purchase of a product not registered this time is passed over but stays stored, for an
    // initialisation that registers it again.
    if (!known) continue;
    Product product = *known;
    product.receipt = u.receipt;
    product.transaction_id = u.transaction_id;
    LogInfo("DevelopmentStore: offering the unfinished purchase " + u.transaction_id + " again");
    Deliver(std::move(product));
  }
}

// The pointer leads into products_ and is good only until the next Initialize clears the list;
// code here copies the product before calling the listener.
const Product* StoreStandIn::FindProduct(const std::string& id) const {
  for (const Product& p : products_)
    if (p.id == id) return &p;
  return nullptr;
}

std::vector<Product> StoreStandIn::AllProducts() const { return products_; }

void StoreStandIn::InitiatePurchase(const std::string& id) {
  const Product* known = FindProduct(id);
  Product product;
  if (known) {
    product = *known;
  } else {
    // An unknown id still goes into the product, so the listener can tell which request failed.
    product.id = id;
  }
  const auto fail = [&](PurchaseFailure reason) {
    if (listener_) listener_->OnPurchaseFailed(product, reason);
  };
  // The checks run from the general to the particular, and the first that fails decides the
  // reason: an unknown product before initialisation reports kPurchasingUnavailable, not
  // kProductUnavailable. These failures reach the listener inside the call.
  if (!ready_ || !sheet_) return fail(PurchaseFailure::kPurchasingUnavailable);
  if (!known || !known->available_to_purchase) return fail(PurchaseFailure::kProductUnavailable);
  if (sheet_->IsShown()) return fail(PurchaseFailure::kExistingPurchasePending);
  const auto unfinished = LoadUnfinished();
  if (std::any_of(unfinished.begin(), unfinished.end(),
                  [&](const Unfinished& u) { return u.product == id; }))
    return fail(PurchaseFailure::kDuplicateTransaction);
  sheet_->Ask(
      product.localized_title, product.localized_price_string, options_.delay_seconds,
      [this, id, alive = std::weak_ptr<int>(alive_)] {
        if (!alive.expired()) Answer(id, true);
      },
      [this, id, alive = std::weak_ptr<int>(alive_)] {
        if (!alive.expired()) Answer(id, false);
      });
}

void StoreStandIn::Answer(const std::string& id, bool bought) {
  const Product* known = FindProduct(id);
  if (!known || !listener_) return;
  Product product = *known;
  using R = StoreStandInOptions::Result;
  // The configured result counts only after Buy. Cancel always reports kUserCancelled, and so does
  // Buy when the result is set to cancel.
  if (!bought || options_.result == R::kCancel)
    return listener_->OnPurchaseFailed(product, PurchaseFailure::kUserCancelled);
  if (options_.result == R::kFailure)
    return listener_->OnPurchaseFailed(product, PurchaseFailure::kPaymentDeclined);
  if (options_.result == R::kAlreadyOwned)
    return listener_->OnPurchaseFailed(product, PurchaseFailure::kDuplicateTransaction);

  // Milliseconds since the epoch, signed into the payload as a plain number.
  const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
  product.transaction_id = NewOrderId();
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
  w.StartObject();
  Member(w, "Store", kStoreName);
  Member(w, "TransactionID", product.transaction_id);
  // Bought for the player the game named, as a store keeps the account id it was handed.
  Member(w, "Payload",
         SignedPayload(options_.secret, product.transaction_id, id, now,
                       PurchaseServiceBridge::Current().account_id));
  w.EndObject();
  product.receipt.assign(buffer.GetString(), buffer.GetSize());

  // The store has taken the money: from here the purchase is the store's to keep until the game
  // finishes it.
  auto unfinished = LoadUnfinished();
  unfinished.push_back(
      {.product = id, .receipt = product.receipt, .transaction_id = product.transaction_id});
  // Must precede Deliver: a listener that completes at once makes Forget remove this entry. Saved
  // afterwards, the finished purchase would stay on the list, be offered again and block buying
  // the same product.
  SaveUnfinished(unfinished);
  LogInfo("DevelopmentStore: bought " + id + " as " + product.transaction_id);
  PurchaseServiceBridge::HaltPoint("store_success");
  Deliver(std::move(product));
}

// With a result other than kComplete the entry stays until ConfirmPendingPurchase is called with
// the same transaction id.
void StoreStandIn::Deliver(Product product) {
  if (listener_->ProcessPurchase(product) == PurchaseProcessingResult::kComplete)
    Forget(product.transaction_id);
}

void StoreStandIn::ConfirmPendingPurchase(const Product& product) {
  Forget(product.transaction_id);
}

void StoreStandIn::RestoreTransactions(std::function<void(bool ok)> done) {
  // Only Apple's stores restore; this one has nothing to offer again beyond the unfinished.
  if (done) done(false);
}

std::vector<StoreStandIn::Unfinished> StoreStandIn::LoadUnfinished() const {
  std::vector<Unfinished> list;
  const std::string text = Records().GetString(kUnfinishedKey);
  if (text.empty()) return list;
  rapidjson::Document doc;
  doc.Parse(text.c_str(), text.size());
  if (doc.HasParseError() || !doc.IsArray()) {
    LogError("DevelopmentStore: the unfinished purchases cannot be read; they are ignored");
    return list;
  }
  for (const auto& item : doc.GetArray()) {
    if (!item.IsObject()) continue;
    // A missing field or one that is not a string reads as empty, so an entry such as
    // {"product":7} is dropped below instead of failing the whole list.
    const auto text_of = [&item](const char* key) {
      const auto m = item.FindMember(key);
      return m != item.MemberEnd() && m->value.IsString()
                 ? std::string(m->value.GetString(), m->value.GetStringLength())
                 : std::string();
    };
    Unfinished u{.product = text_of("product"),
                 .receipt = text_of("receipt"),
                 .transaction_id = text_of("transaction")};
    if (!u.product.empty() && !u.receipt.empty()) list.push_back(std::move(u));
  }
  return list;
}

void StoreStandIn::SaveUnfinished(const std::vector<Unfinished>& list) const {
  Settings& settings = Records();
  // An empty list removes the key, which LoadUnfinished reads back as no purchases.
  if (list.empty()) {
    settings.DeleteKey(kUnfinishedKey);
    return;
  }
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
  w.StartArray();
  // The whole list is written each time, under the same three names that LoadUnfinished looks for;
  // they have to change together.
  for (const Unfinished& u : list) {
    w.StartObject();
    Member(w, "product", u.product);
    Member(w, "receipt", u.receipt);
    Member(w, "transaction", u.transaction_id);
    w.EndObject();
  }
  w.EndArray();
  settings.SetString(kUnfinishedKey, std::string(buffer.GetString(), buffer.GetSize()));
}

void StoreStandIn::Forget(const std::string& transaction_id) const {
  auto list = LoadUnfinished();
  const auto before = list.size();
  std::erase_if(list, [&](const Unfinished& u) { return u.transaction_id == transaction_id; });
  // Writes only when something was removed, so confirming a transaction twice leaves the settings
  // untouched the second time.
  if (list.size() != before) SaveUnfinished(list);
}

}  // namespace tb
