/*
 * Builds the panel for a required update and opens the update address when its button is pressed.
 * Build lays out the nodes that OnCreate finds again by name; Show stores the address and the
 * message and reveals the panel. ClickUpdate uses the address of the latest Show.
 */
#include "startup/update_panel.h"

#include "engine/log.h"
#include "engine/platform.h"
#include "engine/ui/canvas.h"
#include "engine/world.h"
#include "kit/localization.h"
#include "net/communication_center.h"
#include "startup/start_layout.h"

namespace tb {

using namespace startup_layout;

UpdatePanel* UpdatePanel::Build(Node* parent) {
  Node* root = Place(parent->AddChild("UpdatePanel"), {0, 0}, {1080, 1920});
  Node* panel = Place(root->AddChild("Panel"), {0, 0}, {1080, 1920});
  // The shade takes every tap: nothing below can start anything while an update is due.
  panel->AddComponent<Image>()->set_color(Color::Rgba(0, 0, 0, 160));
  AddImage(panel, "Box", "panel", {0, 0}, {860, 700});
  AddImage(panel, "Header", "panel_header", {0, 330}, {720, 130});
  Text* title = AddLabel(panel, "Title", Localization::Get(302, "A new version is available"), 46,
                         kTextLight, {0, 338}, {680, 100}, true);
  title->set_wrap(false);
  Text* message = AddLabel(panel, "Text", "", 46, kTextDark, {0, 60}, {760, 320});
  message->set_wrap(true);
  AddButton(panel, "Button", "button_green", Localization::Get(1121, "立即前往"), {0, -220},
            {460, 150}, 54);
  // Only the inner "Panel" is hidden; the root with the component isn't switched off here. Show
  // and IsShown therefore work on panel_ and not on the component's own node.
  panel->SetActive(false);
  return root->AddComponent<UpdatePanel>();
}

void UpdatePanel::OnCreate() {
  panel_ = &node().Get("Panel");
  message_ = &panel_->Get("Text").Require<Text>();
  button_ = &panel_->Get("Button").Require<Button>();
  button_->on_click().AddListener(this, [this] { ClickUpdate(); });
}

void UpdatePanel::Show(const std::string& msg, const std::string& update_url) {
  update_url_ = update_url;
  message_->set_text(msg);
  panel_->SetActive(true);
}

// Also false while a node above the panel is inactive, even after Show.
bool UpdatePanel::IsShown() const { return panel_->active_in_hierarchy(); }

void UpdatePanel::ClickUpdate() {
  // An accepted address ends the press with the panel left open. A refused one is logged first, so
  // there is a trace even when no hub exists to tell the player.
  if (world().platform().OpenUrl(update_url_)) return;
  LogError("update address refused: " + update_url_);
  if (CommunicationCenter* hub = CommunicationCenter::Existing())
    hub->ShowError(Localization::Get(303, "The update link cannot be opened"));
}

}  // namespace tb
