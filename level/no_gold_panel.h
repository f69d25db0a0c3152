#pragma once

// The panel for too few coins ("NoGoldPanel", under the menus' canvas, over the offers that
// open it). Its button "Image/Button" is NoGoldPanelButtonback(): the coin shop's catalogue is
// fetched ("/gameReward/gameVideoView", a refused reply still opens the shop with the catalogue
// held) and the shop opens by its role, kGemsShop, through MenuReferences. During a level
// UserData::ShowShop is set to 1 first, so that the shop, when closed, restores the level.
// Until the scene registers a shop, the button closes the panel and logs that none is there.
// "Image/Close" closes the panel.

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "net/request.h"

namespace tb {

class Node;
class ServerLink;

// The panel's layout under `parent` (hidden).
Node* BuildNoGoldPanel(Node* parent);

class NoGoldPanel : public Component {
 public:
  explicit NoGoldPanel(ServerLink& link) : link_(&link) {}

  // The panel of the loaded scene; nullptr when there is none.
  static NoGoldPanel* Instance();

  void Show();
  void Hide();
  bool shown() const;
  void NoGoldPanelButtonback();

 protected:
  void OnCreate() override;

 private:
  static Routine OpenShop(ServerLink* link);
  ServerLink* link_;
};

}  // namespace tb
