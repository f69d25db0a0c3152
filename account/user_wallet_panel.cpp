/*
 * Builds the card frame shared by the account pages and the wallet screen that uses it. Open
 * activates the screen first and then has RefreshTheInterface write the three totals and rebuild
 * the log rows from UserData. The rows come from the shared object pool and go back to it through
 * ClearDatas before each refill. The "NoData" line stands in for the list when there are no
 * records.
 */
#include "account/user_wallet_panel.h"

#include <string>

#include "account/information_case.h"
#include "data/user_data.h"
#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"
#include "ui/game_object_pool.h"

namespace tb {
namespace {

const Color kDarkText = Color::Rgba(90, 60, 30);

}  // namespace

// With a parent the card becomes a screen under it; with nullptr it gets a canvas root of its own
// above the menus. The result is the inner "Panel", so callers reach the root with
// panel->parent().
Node* BuildAccountCard(Node* parent, std::string name, int title_number, std::string title_text,
                       Vec2 size) {
  Node* root = parent ? ui::Screen(parent, std::move(name))
                      : ui::CanvasRoot(std::move(name), DrawLayer::kOverMenus);
  root->SetActive(false);
  ui::AddDim(root);
  Node* panel = &ui::AddPanel(root, "Panel", {0, 0}, size)->node();
  // Positions are measured from the card's centre: for {960, 1500} the title lies at y = 750 - 90
  // = 660 with width 960 - 260 = 700, which leaves room for the close button at x = 400.
  AddLocalizedLabel(panel, "Title", title_number, std::move(title_text), {0, size.y / 2 - 90},
                    {size.x - 260, 110},
                    {.size = 60, .color = Color::Rgba(120, 70, 20), .bold = true});
  ui::AddButton(panel, "Close", "button_close", "", {size.x / 2 - 80, size.y / 2 - 80}, {110, 110});
  return panel;
}

// Needs a screen whose node has "Panel/Close", as BuildAccountCard lays it out.
void BindCardClose(Component& screen) {
  Button& close = screen.node().Get("Panel/Close").Require<Button>();
  // Drops earlier listeners first, so binding the same card again still leaves a single close
  // action.
  close.on_click().RemoveAllListeners();
  Node* root = &screen.node();
  close.on_click().AddListener(&screen, [root] { root->SetActive(false); });
  ui::MakeModal(root, "Panel/Close");
}

UserWalletPanel* UserWalletPanel::Build(Node* parent) {
  Node* panel = BuildAccountCard(parent, "UserWalletPanel", 1400, "My wallet", {960, 1500});
  // Each name is also the node name that OnCreate looks up; the caption gets the same name with
  // "Caption" added.
  const struct {
    const char* name;
    int number;
    const char* caption;
    float x;
  } totals[] = {{"Goldtext", 1401, "Gold bars held", -300},
                {"todaygold", 1402, "Earned today", 0},
                {"addupgold", 1403, "Earned in all", 300}};
  for (const auto& total : totals) {
    AddLocalizedLabel(panel, std::string(total.name) + "Caption", total.number, total.caption,
                      {total.x, 510}, {290, 70}, {.size = 34, .color = kDarkText});
    ui::AddLabel(panel, total.name, "0", {total.x, 430}, {290, 90},
                 {.size = 64, .color = Color::Rgba(230, 150, 20), .bold = true});
  }
  ui::AddList(panel, "List", {0, -120}, {880, 1000});
  AddLocalizedLabel(panel, "NoData", 1404, "No records yet", {0, -120}, {700, 100},
                    {.size = 44, .color = Color::Rgba(150, 120, 90)});
  InformationCase::BuildTemplate(panel);
  return panel->parent()->AddComponent<UserWalletPanel>();
}

void UserWalletPanel::OnCreate() {
  Node& panel = node().Get("Panel");
  Goldtext = &panel.Get("Goldtext").Require<Text>();
  todaygold = &panel.Get("todaygold").Require<Text>();
  addupgold = &panel.Get("addupgold").Require<Text>();
  InformationCase = &panel.Get("InformationCase");
  // The member InformationCase hides the class of the same name here, hence the tb:: prefix. The
  // call checks that the template carries the component each row will need.
  InformationCase->Require<tb::InformationCase>();
  obj = &panel.Get("List/Viewport/Content");
  NoData = &panel.Get("NoData");
  BindCardClose(*this);
}

// Filled once the whole screen is active: rows made while the activation walk has not reached
// the list yet would count as free in the pool and be handed out twice.
void UserWalletPanel::Open() {
  node().SetActive(true);
  // Hidden before the refill, which only ever switches it on; without this line it would stay
  // visible over a list that has records again.
  NoData->SetActive(false);
  RefreshTheInterface();
}
void UserWalletPanel::Close() { node().SetActive(false); }
bool UserWalletPanel::IsShown() const { return node().active_in_hierarchy(); }

void UserWalletPanel::RefreshTheInterface() {
  const auto& wallet = UserData::wallet();
  // Before any wallet has arrived, a default Wallet supplies the numbers, so the totals are still
  // written.
  const Wallet shown = wallet.value_or(Wallet{});
  Goldtext->set_text(std::to_string(shown.userBullion));
  todaygold->set_text(std::to_string(shown.rewardCountToday));
  addupgold->set_text(std::to_string(shown.rewardCount));

  // Comes before the check for records, so the rows of the last showing also go when the new list
  // is empty.
  ClearDatas();
  const auto& records = UserData::userWallet();
  if (!records || records->empty()) {
    NoData->SetActive(true);
    return;
  }
  GameObjectPool& pool = *GameObjectPool::Instance();
  for (const UserWallet& record : *records) {
    // Rows are made under obj in the order of the records, each from the hidden template, and then
    // filled with their own record.
    Node* row = pool.CreateObject(kPoolKey, *InformationCase, obj, CoordinateSys::Local);
    row->Require<tb::InformationCase>().SetData(record);
  }
}

void UserWalletPanel::ClearDatas() {
  GameObjectPool& pool = *GameObjectPool::Instance();
  // Runs from the last child to the first, so a row that leaves the list on collection does not
  // shift those still to come. With 3 rows i is 2, 1, 0; with none the test fails at once and the
  // unsigned index is not used.
  for (size_t i = obj->child_count(); i-- > 0;) pool.CollectObject(obj->child(i), 0);
}

}  // namespace tb
