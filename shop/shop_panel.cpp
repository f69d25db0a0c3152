/*
 * Builds the shop screen, fills its list from UserData through the object pool, and puts its
 * surroundings back when it closes. Open sends a request and activates the node only on an
 * accepted answer; OnEnable then resets the panel and calls ShowCommodity. Product rows carry
 * their position in the goods list in their name, and RemoveSpecialPack relies on that to find the
 * row of a bought pack. Close hides the shop at once over a running level and slides the panel out
 * first otherwise.
 */
#include "shop/shop_panel.h"

#include <string>

#include "data/user_data.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/world.h"
#include "kit/level/level_controller.h"
#include "kit/menus/menu_references.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"
#include "net/server_link.h"
#include "shop/store.h"
#include "shop/store_items.h"
#include "ui/game_object_pool.h"

namespace tb {
namespace {

// Local y the panel slides down to when it closes without a level to return to; OnEnable brings it
// back to -40, the height Build gives it.
constexpr float kHiddenHeight = -2600;

}  // namespace

// The node names set here are the paths that OnCreate, OnEnable and Close look up, so a name
// changed here must change there too.
ShopPanel* ShopPanel::Build(Node* parent, ServerLink& link, const ShopFlights& flights) {
  Node* root = ui::Screen(parent, "ShopPanel");
  root->AddComponent<Canvas>()->set_layer(DrawLayer::kShop);
  ui::AddDim(root);
  Image* panel = ui::AddPanel(root, "Panel", {0, -40}, {980, 1560}, {.title = " "});
  Localize(panel->node().Get("Title"), 1061, "Shop");
  ui::AddList(&panel->node(), "List", {0, -40}, {900, 1340});
  ui::AddButton(&panel->node(), "Close", "button_close", "", {440, 740}, {110, 110});
  StoreItems::BuildTemplate(root, link, flights);
  ui::MakeModal(root, "Panel/Close");
  // Hidden before its handler comes: being built is not being shown.
  root->SetActive(false);
  auto* shop = root->AddComponent<ShopPanel>();
  shop->link_ = &link;
  return shop;
}

ShopPanel* ShopPanel::BuildOnMap(Node* map_canvas, ServerLink& link, const ShopFlights& flights) {
  ShopPanel* shop = Build(map_canvas, link, flights);
  Button* open = ui::AddButton(map_canvas, "ShopButton", "button_purple", " ", {420, 200},
                               {180, 110}, {.font_size = 36});
  Localize(open->node().Get("Text"), 1061, "Shop");
  // Owned by the shop's button, which stays shown while the shop waits for its offers.
  open->on_click().AddListener(shop, [shop, opener = &open->node()] { shop->Open(*opener); });
  return shop;
}

// Over a level a new shop is built with empty flights and returned at once. Otherwise the shop
// already in the world is registered with the menus and given the settings nodes that OnEnable
// hides; the result is nullptr when there is none.
ShopPanel* ShopPanel::Install(MenuReferences& refs, bool over_level, ServerLink& link) {
  if (over_level) return Build(&refs.node(), link, {});
  // Build leaves the shop inactive, so the search has to include inactive nodes.
  ShopPanel* shop = refs.world().FindComponent<ShopPanel>(/*include_inactive=*/true);
  if (!shop) return nullptr;
  refs.Register(MenuRole::kGemsShop, &shop->node());
  // The map's settings button and menu make way while the shop is open.
  shop->settingButton = refs.node().Find("SettingsButton");
  shop->setting = refs.Menu(MenuRole::kSettings);
  return shop;
}

void ShopPanel::OnCreate() {
  Node& self = node();
  ShopItem = &self.Get("ShopItem");
  Parent = &self.Get("Panel/List/Viewport/Content");
  self.Get("Panel/Close").Require<Button>().on_click().AddListener(this, [this] { Close(); });
  if (Store* store = Store::Existing())
    store->on_special_pack_bought().AddListener(this, [this](int k) { RemoveSpecialPack(k); });
  // Known to the menus made before it; the map's shop comes first and is given to them by Install.
  if (MenuReferences* refs = MenuReferences::Instance())
    refs->Register(MenuRole::kGemsShop, &node());
}

void ShopPanel::OnEnable() {
  if (Node* b = settingButton.get()) b->SetActive(false);
  if (Node* s = setting.get()) s->SetActive(false);
  Node& panel = node().Get("Panel");
  // Close leaves the panel at -2600 after its slide; without this reset the next showing would
  // start there.
  panel.set_local_position({0, -40, 0});
  ShowCommodity();
}

void ShopPanel::Open(Node& opener) {
  // A second press while the offers are on their way is ignored.
  if (offers_.pending()) return;
  offers_ = link_->Send(&opener, Message::kGameVideoView);
  // The answer comes later, so the shop is held through a Ref and checked again before it is
  // shown.
  const Ref<Node> shop = &node();
  offers_.Then([shop](const Request& offers) {
    // Refused or failed: no shop without its offers (the notice or the panel said why).
    if (Node* s = shop.get(); s && offers.accepted()) s->SetActive(true);
  });
}

void ShopPanel::ClearDatas() {
  Node* list = Parent.get();
  if (!list) return;
  GameObjectPool& pool = *GameObjectPool::Instance();
  // Last first: each take-back moves the row out of the list.
  for (size_t i = list->child_count(); i-- > 0;) pool.CollectObject(list->child(i), 0);
}

namespace {

// Takes a row for the key from the pool and lets the caller fill it. With rename the node is also
// named after its key, which makes it findable by name.
void ShowRow(GameObjectPool& pool, const std::string& key, const Node& prefab, Node* parent,
             bool rename, auto&& fill) {
  Node* row = pool.CreateObject(key, prefab, parent, CoordinateSys::Local);
  if (rename) row->set_name(key);
  fill(row->Require<StoreItems>());
}

}  // namespace

// The old rows go back to the pool first, or each showing would add a second set. The order of the
// calls below is the order in which rows are asked for: video entries, the offer, then the store
// products.
void ShopPanel::ShowCommodity() {
  ClearDatas();
  GameObjectPool& pool = *GameObjectPool::Instance();
  const Node& prefab = *ShopItem;
  Node* list = Parent.get();
  const auto& commoditys = UserData::commoditys();
  // A missing or empty list of video entries is logged, yet the offer and the products are still
  // shown.
  if (!commoditys || commoditys->empty()) {
    LogError("ShopPanel: the server listed no video entries");
  } else {
    for (size_t i = 0; i < commoditys->size(); ++i)
      ShowRow(pool, "StoreItems" + std::to_string(i), prefab, list, true,
              [&](StoreItems& row) { row.SetData((*commoditys)[i]); });
  }
  if (const auto& offer = UserData::shopGoodsInfo())
    ShowRow(pool, "shopGoods1", prefab, list, false,
            [&](StoreItems& row) { row.SetData3(*offer); });
  if (const auto& goods = UserData::GoogleGoods()) {
    for (size_t i = 0; i < goods->size(); ++i)
      ShowRow(pool, "GoogleGoods" + std::to_string(i), prefab, list, true,
              [&](StoreItems& row) { row.SetData2((*goods)[i]); });
  }
}

// The index is the position in UserData::GoogleGoods, the same one ShowCommodity puts into the
// row's name: index 2 removes "GoogleGoods2". A hidden shop is left alone, since its list is
// rebuilt when it is next shown.
void ShopPanel::RemoveSpecialPack(int index) {
  if (!node().active_in_hierarchy()) return;
  if (Node* row = Parent->FindChild("GoogleGoods" + std::to_string(index))) row->Destroy();
}

void ShopPanel::Close() {
  const LevelController* level = world().FindComponent<LevelController>();
  // This way out needs all three: the flag at 1, a level controller, and a game state other than
  // the map. The flag is set to -1, so it has to be set again before the next close can take this
  // path.
  if (UserData::ShowShop() == 1 && level && level->game_state() != GameState::kMap) {
    UserData::ShowShop() = -1;
    if (Node* b = settingButton.get()) b->SetActive(true);
    Hide();
    for (const Ref<Node>& obj : objs)
      if (Node* o = obj.get()) o->SetActive(true);
    if (Canvas* c = MainCanvas.get()) c->set_layer(DrawLayer::kScreen);
    if (Node* m = levelMap.get()) m->SetActive(false);
    return;
  }
  Node& panel = node().Get("Panel");
  // The slide ends 0.3 seconds later, so the shop is reached through a Ref and nothing happens if
  // it is gone. Hiding waits for that end; done earlier, it would cut the slide off.
  Ref<ShopPanel> me = this;
  world().tweens().MoveLocalY(&panel, kHiddenHeight, 0.3).OnComplete([me] {
    ShopPanel* shop = me.get();
    if (!shop) return;
    if (Canvas* c = shop->MainCanvas.get()) c->set_layer(DrawLayer::kScreen);
    if (Node* b = shop->settingButton.get()) b->SetActive(true);
    shop->Hide();
  });
}

void ShopPanel::Hide() {
  // Through the menus when it is theirs, so the dark background behind it goes too.
  if (MenuReferences* refs = MenuReferences::Instance();
      refs && refs->Menu(MenuRole::kGemsShop) == &node()) {
    refs->Hide(MenuRole::kGemsShop);
  } else {
    node().SetActive(false);
  }
}

}  // namespace tb
