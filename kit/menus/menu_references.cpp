/*
 * Maps each menu role to a scene node and keeps the dark background in step with the menus. Show
 * and Hide switch nodes and adjust the background at once, while OnUpdate catches menus that were
 * switched off without going through Hide. Hide and OnUpdate both ask AnyMenuShown, which passes
 * over banners. The loading panel runs apart from this, held up by a routine until its condition
 * is true.
 */
#include "kit/menus/menu_references.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "engine/mono_singleton.h"
#include "engine/node.h"

namespace tb {
namespace {

// Indexed by the MenuRole value, so the order must match the enum; kGemsShop, for one, sits at
// index 9 under "ShopPanel".
constexpr std::string_view kNames[kMenuRoleCount] = {
    "PrePlay",       "MenuPlay",      "MenuPause",       "Settings",     "MenuComplete",
    "MenuFailed",    "PreFailed",     "MenuPreGameOver", "MenuGameOver", "ShopPanel",
    "LiveShop",      "BoostShop",     "BoostInfo",       "Reward",       "NewRewardPanel",
    "NoMoreMatches", "LanguagePanel", "Account",         "PreComplete",
};

int Index(MenuRole role) { return static_cast<int>(role); }

// Banners lie over the board without dimming it.
bool IsBanner(MenuRole role) {
  return role == MenuRole::kPrePlay || role == MenuRole::kNoMoreMatches ||
         role == MenuRole::kPreComplete;
}

}  // namespace

std::string_view MenuName(MenuRole role) { return kNames[Index(role)]; }

MenuReferences* MenuReferences::Instance() { return FindSingleton<MenuReferences>(); }

void MenuReferences::Register(MenuRole role, Node* menu) {
  // A null menu skips the name check and clears the role.
  if (menu && menu->name() != MenuName(role))
    throw std::logic_error("menu " + menu->Path() + " registered as \"" +
                           std::string(MenuName(role)) + "\"");
  menus_[Index(role)] = menu;
}

Node* MenuReferences::Menu(MenuRole role) const { return menus_[Index(role)].get(); }

Node& MenuReferences::Get(MenuRole role) const {
  if (Node* menu = Menu(role)) return *menu;
  throw MissingPart("no menu \"" + std::string(MenuName(role)) + "\" in the scene");
}

bool MenuReferences::IsMenu(const Node* node) const {
  for (const Ref<Node>& menu : menus_)
    if (node && menu.get() == node) return true;
  return false;
}

void MenuReferences::Show(MenuRole role) {
  // Get throws for an unregistered role before the background is touched, so a failed Show changes
  // nothing on screen.
  Node& menu = Get(role);
  if (Node* dark = dark_background(); dark && !IsBanner(role)) dark->SetActive(true);
  menu.SetActive(true);
}

void MenuReferences::Hide(MenuRole role) {
  if (Node* menu = Menu(role)) menu->SetActive(false);
  // Comes after the menu is switched off, so AnyMenuShown no longer counts it; another open menu
  // keeps the background.
  if (Node* dark = dark_background(); dark && !AnyMenuShown()) dark->SetActive(false);
}

bool MenuReferences::IsShown(MenuRole role) const {
  const Node* menu = Menu(role);
  return menu && menu->active_in_hierarchy();
}

void MenuReferences::HideAllMenus() {
  for (const Ref<Node>& menu : menus_)
    if (Node* m = menu.get()) m->SetActive(false);
  if (Node* dark = dark_background()) dark->SetActive(false);
}

// Reads each menu's own switch, not its parents' as IsShown does.
bool MenuReferences::AnyMenuShown() const {
  for (int i = 0; i < kMenuRoleCount; ++i)
    if (const Node* m = menus_[i].get(); m && m->active_self() && !IsBanner(MenuRole(i)))
      return true;
  return false;
}

void MenuReferences::ShowLoading(bool shown) {
  if (Node* panel = loading_panel()) panel->SetActive(shown);
}

void MenuReferences::ShowLoadingUntil(std::function<bool()> done) {
  // Otherwise an earlier wait that ended first would hide the panel while the new condition is
  // still false.
  StopRoutine(loading_wait_);
  ShowLoading(true);
  loading_wait_ = StartRoutine(LoadingUntil(std::move(done)));
}

// Takes the function by value so that the coroutine owns it across the suspension; a reference
// could dangle.
Routine MenuReferences::LoadingUntil(std::function<bool()> done) {
  co_await WaitUntil(this, std::move(done));
  ShowLoading(false);
}

void MenuReferences::OnUpdate() {
  // Menus hide themselves (their own buttons, their handlers): the background follows.
  if (Node* dark = dark_background(); dark && dark->active_self() && !AnyMenuShown())
    dark->SetActive(false);
}

}  // namespace tb
