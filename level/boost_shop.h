#pragma once

// The boost shop ("BoostShop"): one pack of a boost bought with coins ("/props/buyProp"),
// before a level (the level-start menu's toggles) or during play (the board's boost icons), when
// the boost's stock is empty.
//
// The catalogue UserData::propinformation is held in goods-id order (entry k has goods id k + 1);
// each boost kind has its entry (TypeToInt(kind) - 1), the goods number sent:
//   ExtraMoves 1, Packages 2, ExtraTime 3, Bomb 4, FreeMove 5, ExplodeArea 6,
//   MulticolorCandy 7, Stripes 8, Marmalade 9; Gold, GoldBar and None have none (0).
//
// Public operations:
//   SetBoost(kind, then)   shows the shop for `kind` (its name and price from the catalogue);
//                    `then` runs after a purchase (the icon uses the boost it now owns).
//                    InstallOffers makes it the level controller's boost_shop hook.
//   BuyBoost()       the buy button "Image/Buy": with coins short, the panel for too few
//                    coins; otherwise the purchase. Presses while one waits are ignored.
//   Credit(kind, price, count, then)   the purchase's last step once the server accepted it:
//                    coins taken, the pack added to the stock (ResourcesKeeper), `then`, closed.
//
// Parts: "Image/Name", "Image/Price", "Image/Icons/<kind>" (one icon per kind, only the one on
// offer shown), "Image/Buy", "Image/Close".

#include <functional>
#include <optional>

#include "data/records.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "kit/resources/boost_type.h"
#include "net/request.h"

namespace tb {

class Node;
class ServerLink;

// The shop's layout under `parent` (hidden).
Node* BuildBoostShop(Node* parent);

class BoostShop : public Component {
 public:
  explicit BoostShop(ServerLink& link) : link_(&link) {}

  // The goods number of a kind: its catalogue entry plus one; 0 for kinds not sold.
  static int TypeToInt(BoostType kind);
  // The catalogue entry of a kind; none when the kind is not sold or the catalogue lacks it.
  static std::optional<PropInformation> EntryOf(BoostType kind);

  void SetBoost(BoostType kind, std::function<void()> then);
  void BuyBoost();
  void Credit(BoostType kind, int price, int count, const std::function<void()>& then);

  BoostType boost_type() const { return boost_type_; }
  bool buying() const { return buying_; }

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Routine Purchase();

  Ref<Node> name_;
  Ref<Node> price_;
  Ref<Node> icons_;
  BoostType boost_type_ = BoostType::kNone;
  std::function<void()> callback_;
  bool buying_ = false;
  ServerLink* link_;
  Request request_;
};

}  // namespace tb
