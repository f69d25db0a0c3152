#pragma once

// The shop screen "ShopPanel": one scrolling column of video entries, the special offer and the
// store products, rebuilt through the object pool each time the screen is shown (rows are made
// once and reused). Opening it from the map first has the server fill the video entries and the
// offer (gameVideoView). The kit's menu references know it as the coins shop, so screens that
// cannot name the shop (the too-few-coins panel, the daily task of the shop kind) open it with
// Show(MenuRole::kGemsShop). Over a running level the scene has a shop of its own beside the
// level's menus, above them; closing it gives the level back (UserData::ShowShop).
//
// A bought special pack leaves the open list at once (its row "GoogleGoods" + index goes); the
// catalogue keeps it, so the next showing lists it again while the server still sells it.

#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "net/request.h"
#include "shop/store_items.h"

namespace tb {

class Canvas;
class MenuReferences;
class Node;
class ServerLink;

class ShopPanel : public Component {
 public:
  // "ShopPanel" under `parent`, hidden: "Panel" with "Close" and the list "Panel/List"
  // ("Viewport/Content" holds the rows), and the hidden row template "ShopItem".
  static ShopPanel* Build(Node* parent, ServerLink& link, const ShopFlights& flights);
  // The shop on the level map: the panel and the map's shop button "ShopButton" that opens it;
  // the pieces of its rewards fly to `flights`, the map's counters.
  static ShopPanel* BuildOnMap(Node* map_canvas, ServerLink& link, const ShopFlights& flights);
  // Gives the scene's menus their coins shop once they are built: the map's shop, which hides
  // the menus' settings button and menu while it is open, or, over a running level, a new one
  // on the menus' own canvas.
  static ShopPanel* Install(MenuReferences& refs, bool over_level, ServerLink& link);

  Ref<Node> ShopItem;
  Ref<Node> Parent;
  Ref<Node> settingButton;
  Ref<Node> setting;
  Ref<Node> levelMap;
  Ref<Canvas> MainCanvas;
  std::vector<Ref<Node>> objs;

  // Has the server fill the video entries and the offer, then shows the screen; the request is
  // `opener`'s (the button pressed), which stays shown while the shop is hidden.
  void Open(Node& opener);
  void ShowCommodity();
  void ClearDatas();
  void Close();

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  void RemoveSpecialPack(int index);
  void Hide();

  ServerLink* link_ = nullptr;
  Request offers_;
};

}  // namespace tb
