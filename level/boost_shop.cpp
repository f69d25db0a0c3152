/*
 * Builds the boost shop's card and carries one purchase from offer to delivery. SetBoost looks the
 * kind up in the catalogue, stores it with the callback and shows the menu; OnEnable then picks
 * the icon from the stored kind, so the kind has to be set before the menu appears. BuyBoost
 * compares the coins with the price and either starts the Purchase routine or brings up the panel
 * for too few coins. Purchase sends the request, waits, and hands an accepted one to Credit, which
 * changes the local coins and stock.
 */
#include "level/boost_shop.h"

#include <algorithm>
#include <string>
#include <utility>

#include "data/user_data.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/world.h"
#include "kit/boosts/boost_icon.h"
#include "kit/localization.h"
#include "kit/menus/level_menus.h"
#include "kit/menus/menu_animation.h"
#include "kit/menus/menu_references.h"
#include "kit/resources/resources_keeper.h"
#include "kit/sound/sound_bank.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"
#include "level/no_gold_panel.h"
#include "net/server_link.h"

namespace tb {
namespace {

constexpr BoostType kSold[] = {
    BoostType::kExtraMoves, BoostType::kPackages,    BoostType::kStripes,
    BoostType::kExtraTime,  BoostType::kBomb,        BoostType::kMulticolorCandy,
    BoostType::kFreeMove,   BoostType::kExplodeArea, BoostType::kMarmalade};

}  // namespace

Node* BuildBoostShop(Node* parent) {
  Node* menu = ui::Screen(parent, "BoostShop");
  Node* card = MenuCard(menu, {0, 20}, {880, 900}, 1059, "Boosts");
  MenuCloseButton(card);
  ui::MakeModal(menu, "Image/Close");
  Node* icons = ui::AddGroup(card, "Icons", {0, 170}, {300, 300});
  ui::AddImage(icons, "Glow", "glow", {0, 0}, {340, 340}, MenuGlowColor());
  // The icons lie on top of each other at one position, and OnEnable leaves one of them active.
  // Their node names come from KindName, the same key OnCreate and OnEnable look them up by.
  for (BoostType kind : kSold) {
    ui::AddImage(icons, BoostIcon::KindName(kind),
                 std::string("boost_") + BoostIcon::KindName(kind), {0, 0}, {240, 240})
        ->set_preserve_aspect(true);
  }
  ui::AddLabel(card, "Name", "", {0, -40}, {780, 90}, MenuTextStyle(MenuText::kReason));
  Button* buy = ui::AddButton(card, "Buy", "button_green", "", {0, -240}, {440, 160});
  // The coin lies over the button; as no raycast target it lets the press through to the button.
  ui::AddImage(&buy->node(), "Icon", "glodcoin", {-120, 4}, {80, 80})->set_raycast_target(false);
  ui::AddLabel(&buy->node(), "Price", "", {40, 4}, {260, 100},
               {.size = 56, .bold = true, .shadow = {0.1f, 0.35f, 0.05f, 0.6f}});
  menu->SetActive(false);
  menu->AddComponent<MenuAnimation>(MenuAnimation::Kind::kPopIn, card);
  return menu;
}

// These numbers follow neither the order of kSold nor need to match the enum's values: they index
// the catalogue in EntryOf and go to the server as num. The switch has no default, so a compiler
// with switch warnings can point out a kind that is added to the enum but not here.
int BoostShop::TypeToInt(BoostType kind) {
  switch (kind) {
    case BoostType::kExtraMoves:
      return 1;
    case BoostType::kPackages:
      return 2;
    case BoostType::kExtraTime:
      return 3;
    case BoostType::kBomb:
      return 4;
    case BoostType::kFreeMove:
      return 5;
    case BoostType::kExplodeArea:
      return 6;
    case BoostType::kMulticolorCandy:
      return 7;
    case BoostType::kStripes:
      return 8;
    case BoostType::kMarmalade:
      return 9;
    case BoostType::kGold:
    case BoostType::kGoldBar:
    case BoostType::kNone:
      break;
  }
  return 0;
}

// kBomb gives 4, so the catalogue must hold at least 4 entries and the one at index 3 is returned.
// The test for 0 comes before the indexing, which would otherwise reach index -1. The caller gets
// a copy, which stays valid if the catalogue is replaced.
std::optional<PropInformation> BoostShop::EntryOf(BoostType kind) {
  const int number = TypeToInt(kind);
  const auto& catalogue = UserData::propinformation();
  if (number == 0 || !catalogue || static_cast<int>(catalogue->size()) < number) return {};
  return (*catalogue)[number - 1];
}

void BoostShop::OnCreate() {
  Node& self = node();
  name_ = &self.Get("Image/Name");
  price_ = &self.Get("Image/Buy/Price");
  icons_ = &self.Get("Image/Icons");
  // The results are dropped; this looks up at creation the same names OnEnable relies on later.
  for (BoostType kind : kSold) icons_->Get(BoostIcon::KindName(kind));
  self.Get("Image/Buy").Require<Button>().on_click().AddListener(this, [this] { BuyBoost(); });
  self.Get("Image/Close").Require<Button>().on_click().AddListener(this, [] {
    SoundBank::PlayClick();
    if (MenuReferences* refs = MenuReferences::Instance()) refs->Hide(MenuRole::kBoostShop);
  });
}

void BoostShop::OnEnable() {
  buying_ = false;
  // The icon of the previous offer may still be active, so the sold kinds are all switched off
  // first. The Find below is checked because boost_type_ starts as kNone, for which BuildBoostShop
  // makes no icon.
  for (BoostType kind : kSold) icons_->Get(BoostIcon::KindName(kind)).SetActive(false);
  if (Node* icon = icons_->Find(BoostIcon::KindName(boost_type_))) icon->SetActive(true);
}

void BoostShop::OnDisable() { buying_ = false; }

void BoostShop::SetBoost(BoostType kind, std::function<void()> then) {
  // The lookup comes before any member changes: a kind without an entry leaves the earlier offer
  // and its callback as they were, and the menu is not shown.
  const std::optional<PropInformation> entry = EntryOf(kind);
  if (!entry) {
    LogError(std::string("BoostShop: the catalogue has no entry for ") + BoostIcon::KindName(kind));
    return;
  }
  boost_type_ = kind;
  callback_ = std::move(then);
  ui::SetLabelText(*price_, std::to_string(entry->goodsPrice));
  ui::SetLabelText(*name_, entry->goodsName);
  if (MenuReferences* refs = MenuReferences::Instance())
    refs->Show(MenuRole::kBoostShop);
  else
    node().SetActive(true);
}

void BoostShop::BuyBoost() {
  if (buying_) return;  // one purchase at a time: two would charge twice
  const std::optional<PropInformation> entry = EntryOf(boost_type_);
  if (!entry) return;
  // Having exactly the price is enough. The entry is looked up anew on each press, so the
  // comparison uses the catalogue's present price and not the label's text.
  if (ResourcesKeeper::Current().coins() >= entry->goodsPrice) {
    buying_ = true;
    StartRoutine(Purchase());
    return;
  }
  UserData::ShowShop() = -1;
  if (NoGoldPanel* panel = NoGoldPanel::Instance()) panel->Show();
}

Routine BoostShop::Purchase() {
  // Copied before the wait, so Credit works with the price and count as they stood when the
  // request was sent, even if the catalogue changes meanwhile.
  const PropInformation entry = EntryOf(boost_type_).value_or(PropInformation{});
  request_ = link_->Send(this, Message::kBuyProp,
                         {.num = TypeToInt(boost_type_), .uuid = ServerLink::NewUuid()});
  co_await request_.Ended();
  // Cleared before the answer is examined, so a refusal also frees the buy button.
  buying_ = false;
  // Refused or failed (the notice or the panel said why): the shop stays for another try.
  if (!request_.accepted()) co_return;
  Credit(boost_type_, entry.goodsPrice, entry.gooodsNum, callback_);
}

void BoostShop::Credit(BoostType kind, int price, int count, const std::function<void()>& then) {
  SoundBank::PlayClick();
  ResourcesKeeper& keeper = ResourcesKeeper::Current();
  if (keeper.coins() < price) {
    link_->ShowError(Localization::Get(156, "You don't have enough gold coins!"));
    return;
  }
  // The one count of coins: the server's record catches up at the next sync.
  keeper.SpendCoins(price);
  // The pack is in the stock before the callback runs, because the callback may use the boost at
  // once.
  keeper.AddBoost(kind, count);
  // Called through a copy: Purchase passes callback_ by reference, and a SetBoost made from inside
  // the call would replace the function while it is still running.
  const std::function<void()> call = then;
  if (call) call();
  if (MenuReferences* refs = MenuReferences::Instance()) refs->Hide(MenuRole::kBoostShop);
}

}  // namespace tb
