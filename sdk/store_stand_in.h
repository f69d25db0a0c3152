#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "shop/purchase_service.h"

namespace tb {

class Button;
class Config;
class Settings;
class Node;
class Text;

// How the desktop store answers, from the build configuration (each key also takes a
// TILEBLOOM_* variable):
//   store_secret         the development store secret the receipts are signed with
//   store_prices         "productId=price;..." : the store's localised price of each product it
//                        sells; a registered product missing here is not available
//   store_result         the answer to Buy: success, cancel, failure or already_owned
//   store_delay          real seconds between Buy and the answer
//   store_init           ok, unavailable or app_not_known: how initialisation ends
//   store_halt_at        crash tests only (see PurchaseServiceBridge::HaltPoint)
//   store_records        a settings file of its own for the store's unfinished purchases, which
//                        stand in for the store's servers; empty: the device settings. Tests that
//                        fail the device's disk keep the store's records apart from it.
struct StoreStandInOptions {
  enum class Result { kSuccess, kCancel, kFailure, kAlreadyOwned };
  enum class Init { kOk, kUnavailable, kAppNotKnown };

  std::string secret;
  std::vector<std::pair<std::string, std::string>> prices;
  Result result = Result::kSuccess;
  double delay_seconds = 0;
  Init init = Init::kOk;
  std::string records_path;

  // Throws ConfigError naming the key when a value is not one of those above; an empty value
  // keeps the default.
  static StoreStandInOptions FromConfig(const Config& config);
};

// The store's own purchase sheet: product, price, Buy and Cancel, above every other screen.
// "StorePurchaseSheet" holds "Panel" with "Title", "Product", "Price", "Status", "Buy" and
// "Cancel" (each button with a "Text").
class PurchaseSheet : public Component {
 public:
  static PurchaseSheet* Build();

  // Shows the sheet for one purchase; exactly one of the calls is made, once.
  void Ask(const std::string& product, const std::string& price, double delay_seconds,
           std::function<void()> on_buy, std::function<void()> on_cancel);
  void Hide();
  bool IsShown() const;

  Node* panel = nullptr;
  Text* product_text = nullptr;
  Text* price_text = nullptr;
  Text* status_text = nullptr;
  Button* buy = nullptr;
  Button* cancel = nullptr;

 protected:
  void OnCreate() override;

 private:
  void FindParts();
  void Answer(bool bought);

  std::function<void()> on_buy_, on_cancel_;
  double delay_seconds_ = 0;
  bool answering_ = false;
};

// The purchase service's stand-in on the desktop. Receipts carry, as "Payload", the signed form
// the development server checks (orderId, productId, purchaseTime, the bridge's account id,
// HMAC-SHA256 signature under the store secret). A bought product that the game has not answered
// with Complete is kept by the store (in the device settings, standing in for the store's servers)
// and offered again at the next initialisation, and buying the same product meanwhile is refused as
// already owned.
class StoreStandIn final : public PurchaseService,
                           public PurchaseController,
                           public PurchaseExtensions {
 public:
  static constexpr char kStoreName[] = "DevelopmentStore";
  static constexpr char kUnfinishedKey[] = "StoreStandIn.Unfinished";

  explicit StoreStandIn(StoreStandInOptions options);
  ~StoreStandIn() override;

  // The bridge's factory for `config`'s options (read when the game starts).
  static std::function<std::unique_ptr<PurchaseService>()> Factory(const Config& config);

  void Initialize(PurchaseListener* listener, std::vector<ProductDefinition> products) override;

  const Product* FindProduct(const std::string& id) const override;
  std::vector<Product> AllProducts() const override;
  void InitiatePurchase(const std::string& id) override;
  void ConfirmPendingPurchase(const Product& product) override;

  bool CanRestore() const override { return false; }
  void RestoreTransactions(std::function<void(bool ok)> done) override;

  // The signed payload the development server accepts, bought for the player `account_id`.
  static std::string SignedPayload(const std::string& secret, const std::string& order_id,
                                   const std::string& product_id, long long purchase_time,
                                   const std::string& account_id);

  PurchaseSheet* sheet() const { return sheet_.get(); }

 private:
  struct Unfinished {
    std::string product;
    std::string receipt;
    std::string transaction_id;
  };
  void FinishInitialize();
  void Answer(const std::string& id, bool bought);
  void Deliver(Product product);
  std::vector<Unfinished> LoadUnfinished() const;
  void SaveUnfinished(const std::vector<Unfinished>& list) const;
  void Forget(const std::string& transaction_id) const;
  Settings& Records() const;

  StoreStandInOptions options_;
  std::unique_ptr<Settings> records_;  // the file of store_records, when set
  PurchaseListener* listener_ = nullptr;
  std::vector<Product> products_;
  bool ready_ = false;
  Ref<PurchaseSheet> sheet_;
  Ref<Node> sheet_node_;
  // The sheet's answers and the initialisation's later call hold this weakly: they do nothing
  // once the store has gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace tb
