#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/mono_singleton.h"
#include "engine/ui/ui_event.h"
#include "shop/purchase_service.h"

namespace tb {

class ServerLink;

class Config;

// The purchase controller: sells the catalogue's store products (GoogleGoods with priceType 2)
// through the platform's purchase service and has the game server credit each purchase with
// message pay.
//
// Every purchase the server has not confirmed is kept in the setting "payLoads" (a JSON array,
// one entry per purchase) before the store is told the purchase is complete, and is sent again
// at every start until the server confirms it: code 1 (credited) or code 2 (credited before).
// Kept purchases go to the server one at a time, so one retry panel serves the one in flight.
// A payload the server refuses (code 0) stays kept for the next start, however often: a refusal
// may be a server fault or a secret being changed, and only the server may end a paid purchase.
// The log says once per start which purchases wait. When the device settings cannot keep the
// payload (a full disk), the store is answered Pending instead, so it offers the purchase again
// at the next start, and the player is told; the store is told it is complete once the server
// has confirmed it. A payload that an earlier version kept under "payLoad" joins the list at
// start.
class Store : public MonoSingleton<Store>, public PurchaseListener {
 public:
  static constexpr char kSpecialPack[] = "com.quillbox.tilebloom_1.99";
  static constexpr char kKeptKey[] = "payLoads";
  static constexpr char kLegacyKey[] = "payLoad";

  struct Kept {
    std::string payload;
    int refused = 0;  // refusals so far, for the log
  };

  // The server link, handed in by InstallStore.
  ServerLink* server = nullptr;
  PurchaseController* store_controller = nullptr;
  PurchaseExtensions* store_extension_provider = nullptr;
  bool InitFinish = false;

  // The start-up road's "start the purchase service", once the catalogue has been read:
  // initialises the service if needed and sends every kept purchase again.
  void InitStore();
  void InitPurchasing();
  void BuyProductID(const std::string& id);
  void ReSotre();
  void CloseStore();

  void OnInitialized(PurchaseController* controller, PurchaseExtensions* extensions) override;
  void OnInitializeFailed(PurchaseInitFailure reason) override;
  PurchaseProcessingResult ProcessPurchase(const Product& product) override;
  void OnPurchaseFailed(const Product& product, PurchaseFailure reason) override;

  // The special pack was bought: the index of its GoogleGoods record, whose shop entry
  // ("GoogleGoods" followed by the index) leaves the open shop.
  UiEvent<int>& on_special_pack_bought() { return on_special_pack_bought_; }
  // Reads the player's record again after a credited purchase; the hub's GetUserInfo when unset.
  std::function<void()> synchronise;

  // The purchases waiting for the server's confirmation.
  const std::vector<Kept>& kept() const { return kept_; }
  // Initialisation has ended and no purchase waits for the server.
  bool Settled() const;

  // A program run for QA and crash tests ("store_check"): starts a session, reads the
  // catalogue, starts the purchase service and, unless the value is "start", buys that product.
  Routine CheckRun(std::string product);

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  void LoadKept();
  void SaveKept();
  void Keep(const std::string& payload);
  void Pump();
  ServerLink& Server() const;
  Routine SendPayInfo();

  std::unique_ptr<PurchaseService> service_;
  bool init_ended_ = false;
  bool kept_loaded_ = false;
  std::vector<Kept> kept_;
  // Sent in this run (each goes once per start; a refused one waits for the next start).
  std::set<std::string> sent_;
  // Bought through BuyProductID in this run: their confirmation is shown.
  std::set<std::string> asked_products_;
  std::set<std::string> shown_payloads_;
  // Answered Pending because the settings could not keep them: finished with the store once the
  // server has confirmed them.
  std::map<std::string, Product> left_with_store_;
  bool waiting_said_ = false;
  bool sending_ = false;
  bool settled_said_ = false;
  UiEvent<int> on_special_pack_bought_;
};

// Makes the purchase controller of the game layer on a node that survives scene loads, with
// `create` as the platform's purchase service and `server` as its link to the game server;
// starts the "store_check" run when configured.
void InstallStore(World& world, const Config& config,
                  std::function<std::unique_ptr<PurchaseService>()> create, ServerLink& server);

}  // namespace tb
