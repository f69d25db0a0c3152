/*
 * Builds the hidden card shown when coins run short and leads from it to the coin shop. OnCreate
 * finds the two buttons by path, so the nodes that BuildNoGoldPanel lays out must exist before the
 * component is added. The main button hides the card, then a routine on the menus' canvas asks the
 * server for the shop's offers and shows the shop once they are accepted.
 */
#include "level/no_gold_panel.h"

#include "data/user_data.h"
#include "engine/log.h"
#include "engine/mono_singleton.h"
#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/world.h"
#include "kit/level/level_controller.h"
#include "kit/menus/level_menus.h"
#include "kit/menus/menu_references.h"
#include "kit/sound/sound_bank.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"
#include "net/server_link.h"

namespace tb {

Node* BuildNoGoldPanel(Node* parent) {
  Node* panel = ui::Screen(parent, "NoGoldPanel");
  ui::AddDim(panel);
  Node* card = MenuCard(panel, {0, 20}, {860, 700}, 1056, "Not enough coins");
  ui::AddImage(card, "Coins", "glodcoin", {0, 140}, {200, 200})->set_preserve_aspect(true);
  AddLocalizedLabel(card, "Text", 156, "You don't have enough gold coins!", {0, -40}, {760, 90},
                    MenuTextStyle(MenuText::kBody));
  MenuMainButton(card, "Button", "button_green", 1057, "Get coins", {0, -210}, {440, 150});
  MenuCloseButton(card);
  ui::MakeModal(panel, "Image/Close");
  panel->SetActive(false);
  return panel;
}

NoGoldPanel* NoGoldPanel::Instance() { return FindSingleton<NoGoldPanel>(); }

void NoGoldPanel::OnCreate() {
  node().Get("Image/Button").Require<Button>().on_click().AddListener(this, [this] {
    NoGoldPanelButtonback();
  });
  node().Get("Image/Close").Require<Button>().on_click().AddListener(this, [this] {
    SoundBank::PlayClick();
    Hide();
  });
}

void NoGoldPanel::Show() {
  node().SetActive(true);
  // Moves the panel behind its siblings in order, so it lies over offers that were added after it.
  node().SetAsLastSibling();
}
void NoGoldPanel::Hide() { node().SetActive(false); }
bool NoGoldPanel::shown() const { return node().active_self(); }

void NoGoldPanel::NoGoldPanelButtonback() {
  SoundBank::PlayClick();
  Hide();
  MenuReferences* refs = MenuReferences::Instance();
  if (!refs || !refs->Menu(MenuRole::kGemsShop)) {
    LogWarn("NoGoldPanel: the scene has no coin shop to open");
    return;
  }
  const LevelController* controller = LevelController::Existing();
  if (controller && controller->game_state() != GameState::kMap) UserData::ShowShop() = 1;
  // Owned by the menus' canvas: the panel is hidden by now and the shop opens after the reply.
  refs->StartRoutine(OpenShop(link_));
}

// Static, with the link passed in, so nothing after the wait depends on the hidden panel still
// existing.
Routine NoGoldPanel::OpenShop(ServerLink* link) {
  const Request offers = link->Send(MenuReferences::Instance(), Message::kGameVideoView);
  co_await offers.Ended();
  // Refused or failed: no shop without its offers (the notice or the panel said why).
  if (!offers.accepted()) co_return;
  // Looked up again because the menus may have gone while the reply was on its way.
  if (MenuReferences* refs = MenuReferences::Instance()) refs->Show(MenuRole::kGemsShop);
}

}  // namespace tb
