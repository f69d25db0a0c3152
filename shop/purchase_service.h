#pragma once

// The platform's in-app purchase service, as the game's purchase controller uses it. A store
// library sits behind PurchaseService; the game registers consumable products, receives the
// store's answers through PurchaseListener on the main thread, and answers each bought product
// with Complete (the store may forget it) or Pending (the store offers it again at the next
// initialisation until ConfirmPendingPurchase). A purchase the store reported and the game never
// answered is offered again at the next initialisation, right after OnInitialized.

#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/world.h"

namespace tb {

enum class PurchaseInitFailure { kPurchasingUnavailable, kNoProductsAvailable, kAppNotKnown };

enum class PurchaseFailure {
  kPurchasingUnavailable,
  kExistingPurchasePending,
  kProductUnavailable,
  kSignatureInvalid,
  kUserCancelled,
  kPaymentDeclined,
  kDuplicateTransaction,
  kUnknown,
};

enum class PurchaseProcessingResult { kComplete, kPending };

inline const char* ToString(PurchaseInitFailure reason) {
  switch (reason) {
    case PurchaseInitFailure::kPurchasingUnavailable:
      return "PurchasingUnavailable";
    case PurchaseInitFailure::kNoProductsAvailable:
      return "NoProductsAvailable";
    case PurchaseInitFailure::kAppNotKnown:
      return "AppNotKnown";
  }
  return "Unknown";
}

inline const char* ToString(PurchaseFailure reason) {
  switch (reason) {
    case PurchaseFailure::kPurchasingUnavailable:
      return "PurchasingUnavailable";
    case PurchaseFailure::kExistingPurchasePending:
      return "ExistingPurchasePending";
    case PurchaseFailure::kProductUnavailable:
      return "ProductUnavailable";
    case PurchaseFailure::kSignatureInvalid:
      return "SignatureInvalid";
    case PurchaseFailure::kUserCancelled:
      return "UserCancelled";
    case PurchaseFailure::kPaymentDeclined:
      return "PaymentDeclined";
    case PurchaseFailure::kDuplicateTransaction:
      return "DuplicateTransaction";
    case PurchaseFailure::kUnknown:
      break;
  }
  return "Unknown";
}

// A consumable product to register, with its id in each store ("AppleAppStore", "GooglePlay").
struct ProductDefinition {
  std::string id;
  std::vector<std::pair<std::string, std::string>> store_ids;
};

// A product as the store knows it. `receipt` and `transaction_id` are set on a bought product:
// the receipt is a JSON text with "Store", "TransactionID" and "Payload" (what the game server
// checks).
struct Product {
  std::string id;
  bool available_to_purchase = false;
  std::string localized_price_string;
  std::string localized_title;
  std::string receipt;
  std::string transaction_id;
};

// Handed to the listener once the store is ready.
class PurchaseController {
 public:
  virtual ~PurchaseController() = default;
  // nullptr when the store does not know `id`.
  virtual const Product* FindProduct(const std::string& id) const = 0;
  virtual std::vector<Product> AllProducts() const = 0;
  // Shows the store's own purchase dialog; the answer comes through the listener.
  virtual void InitiatePurchase(const std::string& id) = 0;
  // Finishes a purchase the listener answered with Pending.
  virtual void ConfirmPendingPurchase(const Product& product) = 0;
};

// What only some stores offer.
class PurchaseExtensions {
 public:
  virtual ~PurchaseExtensions() = default;
  // Apple's stores: bought products are offered again through ProcessPurchase; `done` tells
  // whether the store could be asked.
  virtual bool CanRestore() const = 0;
  virtual void RestoreTransactions(std::function<void(bool ok)> done) = 0;
};

// Implemented by the game's purchase controller. Called on the main thread.
class PurchaseListener {
 public:
  virtual ~PurchaseListener() = default;
  virtual void OnInitialized(PurchaseController* controller, PurchaseExtensions* extensions) = 0;
  virtual void OnInitializeFailed(PurchaseInitFailure reason) = 0;
  virtual PurchaseProcessingResult ProcessPurchase(const Product& product) = 0;
  virtual void OnPurchaseFailed(const Product& product, PurchaseFailure reason) = 0;
};

// The store connection. `listener` must outlive the service (its owner holds both).
class PurchaseService {
 public:
  virtual ~PurchaseService() = default;
  virtual void Initialize(PurchaseListener* listener, std::vector<ProductDefinition> products) = 0;
};

// How the game reaches the purchase service on this platform; set by the program (or a test)
// before the purchase controller starts. Lives in the running world.
struct PurchaseServiceBridge {
  std::function<std::unique_ptr<PurchaseService>()> create;
  // The player purchases are made for: the store signs it into each receipt (as a real store
  // keeps the account id it is handed with a purchase), so a receipt credits only that player.
  std::string account_id;
  // For crash tests only: the purchase step at which the game stops itself (SIGSTOP) so that a
  // test can kill it there. Empty in every shipped configuration.
  std::string halt_at;

  static PurchaseServiceBridge& Current() {
    return World::Current().Global<PurchaseServiceBridge>();
  }

  // Stops the process at `step` when the configuration asks for it; the line names the step.
  static void HaltPoint(const char* step) {
    if (!World::HasCurrent() || Current().halt_at != step) return;
    LogInfo(std::string("purchase halted at ") + step);
    std::raise(SIGSTOP);
  }
};

}  // namespace tb
