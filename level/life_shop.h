#pragma once

// The lives shop ("LiveShop"): one life for a rewarded video (a limited number of free refills,
// counted by the server) or for coins ("/gameReward/RecoverTl"), with the lives counter and its
// countdown.
//
// Public operations:
//   LifeShop::ChickAddLifeButton()   the add-life check: with lives below capacity, fetches the
//                    shop's figures ("/gameReward/RecoverTlView") and shows the shop; with lives
//                    full, nothing but the click. The shop makes it the request hub's
//                    add_life_check when it is created (a gameStart refused for no lives).
//   LifeShop::OpenWithFigures()   the same without the click and the capacity check: the level
//                    menus' Play and Retry with no lives left.
//   WatchVideoToAddLife(), SpendGoldToAddLife()   the two buttons ("Image/Video", "Image/Buy");
//                    while a refill waits for the server, further presses are ignored.
//
// Labels: "Image/Price" (the price followed by text no. 152), "Image/VediosNum" (text no. 149
// with the used and allowed free refills), the lives "Image/Lives/Lifes" with the countdown of
// the scene's lives counter ("Image/Lives/Time", as the map shows it) or the full-lives label
// ("Image/Lives/Full"); "Image/Close" closes the shop.

#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "net/request.h"

namespace tb {

class Node;
class ServerLink;

// The shop's layout under `parent` (hidden).
Node* BuildLifeShop(Node* parent);

class LifeShop : public Component {
 public:
  explicit LifeShop(ServerLink& link) : link_(&link) {}

  // The shop of the loaded scene; nullptr when there is none.
  static LifeShop* Instance();
  static void ChickAddLifeButton();
  // Fetches the figures, then shows the scene's shop (whatever the lives).
  static void OpenWithFigures();

  void WatchVideoToAddLife();
  void SpendGoldToAddLife();

  int recover_tl_num() const { return recover_tl_num_; }
  int recover_tl_count() const { return recover_tl_count_; }
  bool buying() const { return buying_; }

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  static Routine OpenShop(ServerLink* link);
  Routine GetUserInfo(int type);
  void WriteFreeRefills();

  Ref<Node> price_;
  Ref<Node> videos_num_;
  int recover_tl_num_ = 0;
  int recover_tl_count_ = 0;
  bool buying_ = false;
  ServerLink* link_;
  Request request_;
};

}  // namespace tb
