/*
 * Builds the contact page and refills it at each opening. Open hands the old rows back to the pool
 * and takes one row per contact way, copied from the hidden template and filled by its
 * ContacUsStrip. The privacy link joins a path from the player data to the game server's base
 * address, after a check of that path.
 */
#include "account/contac_us_panel.h"

#include <string>

#include "account/contac_us_strip.h"
#include "account/user_wallet_panel.h"
#include "data/user_data.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "kit/localization.h"
#include "kit/ui/layout.h"
#include "net/communication_center.h"
#include "net/server_link_config.h"
#include "ui/game_object_pool.h"

namespace tb {
namespace {

// A path on the server: "/x", never "//host" (which a browser reads as another host), and no
// characters that end or re-aim the address.
bool IsServerPath(const std::string& path) {
  // "/privacy" passes; an empty text, "privacy" and "//host/x" do not.
  if (!path.starts_with('/') || path.starts_with("//")) return false;
  for (unsigned char c : path) {
    // Blanks, control characters and bytes from 0x7f up are refused too, so a non-ASCII path has
    // to arrive percent-encoded.
    if (c <= ' ' || c == '\\' || c == '@' || c >= 0x7f) return false;
  }
  return true;
}

}  // namespace

ContacUsPanel* ContacUsPanel::Build(Node* parent) {
  Node* panel = BuildAccountCard(parent, "ContacUsPanel", 1417, "Contact us", {960, 1300});
  ui::AddList(panel, "List", {0, 20}, {880, 920});
  Node* link =
      &ui::AddImage(panel, "privacyPolicyName", "", {0, -540}, {760, 90}, Color{0, 0, 0, 0})
           ->node();
  link->AddComponent<Button>();
  ui::AddLabel(link, "Text", "", {0, 0}, {760, 90},
               {.size = 40, .color = Color::Rgba(40, 110, 190), .wrap = false});
  ContacUsStrip::BuildTemplate(panel);
  // The component goes on the card's root, the parent of the panel used above, and comes last
  // because OnCreate looks the children up by path.
  return panel->parent()->AddComponent<ContacUsPanel>();
}

void ContacUsPanel::OnCreate() {
  Node& panel = node().Get("Panel");
  Node& link = panel.Get("privacyPolicyName");
  privacyPolicyName = &link.Get("Text").Require<Text>();
  contacus = &panel.Get("contacus");
  contacus->Require<ContacUsStrip>();
  Parent = &panel.Get("List/Viewport/Content");
  link.Require<Button>().on_click().AddListener(this, [this] { PrivacyPolicy(); });
  BindCardClose(*this);
}

// Filled once the whole screen is active (see UserWalletPanel::Open).
void ContacUsPanel::Open() {
  node().SetActive(true);
  if (!label_set_) {
    label_set_ = true;
    privacyPolicyName->set_text(UserData::privacyPolicyName().value_or(""));
  }
  GameObjectPool& pool = *GameObjectPool::Instance();
  // Runs backwards, so that a row leaving Parent does not shift those still to come: with three
  // rows i is 2, 1, 0, and with none the body does not run.
  for (size_t i = Parent->child_count(); i-- > 0;) pool.CollectObject(Parent->child(i), 0);
  const auto& ways = UserData::contactUsWayslist();
  // The old rows are already collected here, so an absent list leaves the page empty.
  if (!ways) return;
  for (size_t i = 0; i < ways->size(); ++i) {
    Node* row = pool.CreateObject(kPoolKey, *contacus, Parent, CoordinateSys::Local);
    // Numbered, so that a scripted run can tap one way.
    row->set_name("contacus" + std::to_string(i));
    row->Require<ContacUsStrip>().SetData((*ways)[i]);
  }
}

void ContacUsPanel::Close() { node().SetActive(false); }
bool ContacUsPanel::IsShown() const { return node().active_in_hierarchy(); }

// OpenUrl is tried only for a path that passes; if it returns false, the player gets the same
// notice as for a refused path. An absent address counts as empty and is refused.
void ContacUsPanel::PrivacyPolicy() {
  const std::string path = UserData::privacyPolicyUrl().value_or("");
  if (IsServerPath(path) && world().platform().OpenUrl(ServerLinkConfig::Current().base_url + path))
    return;
  LogWarn("privacy page refused: not a path on the game server");
  if (CommunicationCenter* hub = CommunicationCenter::Existing())
    hub->ShowError(Localization::Get(1423, "This link cannot be opened"));
}

}  // namespace tb
