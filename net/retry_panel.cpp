#include "net/retry_panel.h"

#include <utility>

#include "engine/mono_singleton.h"
#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/modal_screen.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "kit/localization.h"
#include "kit/ui/layout.h"

namespace tb {
namespace {}  // namespace

RetryPanel* RetryPanel::Instance() { return FindSingleton<RetryPanel>(); }

RetryPanel* RetryPanel::Build(Node* parent) {
  World& world = World::Current();
  Node* root = parent ? parent->AddChild("RetryPanel") : world.CreateNode("RetryPanel");
  root->AddComponent<Canvas>()->set_layer(DrawLayer::kRetry);
  root->set_size({1080, 1920});

  // The backdrop catches every tap below the box.
  Node* shade = &ui::AddDim(root, "Panel", Color::Rgba(0, 0, 0, 160))->node();
  ui::AddImage(shade, "Box", "panel", {0, 0}, {860, 560});
  ui::AddLabel(shade, "Text1", "", {0, 80}, {760, 300},
               {.size = 48, .color = Color::Rgba(60, 40, 20)});
  // Leaving without a retry: the request it offered ends as failed, and its screen goes on.
  ui::AddButton(shade, "Close", "button_close", "", {380, 230}, {100, 100});
  Node* button = &ui::AddImage(shade, "Button", "button_green", {0, -170}, {420, 140})->node();
  button->AddComponent<Button>();
  ui::AddLabel(button, "Text", "", {0, 0}, {400, 120}, {.size = 52});

  shade->SetActive(false);
  shade->AddComponent<ModalScreen>(
      shade->Get("Close").Require<Button>(),
      Localization::Get(1124, "This session has ended: the button closes the game"));
  // Added last, so it finds its parts when it is created.
  return root->AddComponent<RetryPanel>();
}

void RetryPanel::FindParts() {
  panel = &node().Get("Panel");
  text1 = &panel->Get("Text1").Require<Text>();
  button = &panel->Get("Button").Require<Button>();
  buttontext = &panel->Get("Button/Text").Require<Text>();
}

void RetryPanel::OnCreate() { FindParts(); }

void RetryPanel::OnEnable() {
  // However often the panel is enabled, one press runs the action once.
  button->on_click().RemoveAllListeners();
  button->on_click().AddListener(this, [this] { OnButton(); });
  panel->Get("Close").Require<Button>().on_click().RemoveAllListeners();
  panel->Get("Close").Require<Button>().on_click().AddListener(this, [this] { Hide(); });
}

void RetryPanel::Show(const std::string& str1, const std::string& str2, Action callback, Action,
                      Action) {
  ShowDroppable(str1, str2, std::move(callback), nullptr, nullptr);
}

void RetryPanel::ShowDroppable(const std::string& str1, const std::string& str2, Action callback,
                               Action dropped, const void* key) {
  // The showing replaced is left without its button, unless the new one carries it on; told
  // after the new one is in place, so that whatever it does sees the panel as it now stands.
  Action replaced = std::exchange(droppedAction, std::move(dropped));
  if (key && key == std::exchange(droppedKey, key)) replaced = nullptr;
  btnAction = std::move(callback);
  panel->Get("Close").SetActive(true);
  text1->set_text(str1);
  buttontext->set_text(str2);
  panel->SetActive(true);
  if (replaced) replaced();
}

void RetryPanel::ShowFinal(const std::string& str1, const std::string& str2, Action callback) {
  Show(str1, str2, std::move(callback));
  panel->Get("Close").SetActive(false);
}

void RetryPanel::Hide() {
  panel->SetActive(false);
  droppedKey = nullptr;
  if (Action dropped = std::exchange(droppedAction, nullptr)) dropped();
}

bool RetryPanel::IsShown() const { return panel->active_in_hierarchy(); }

void RetryPanel::OnButton() {
  // The button ends this showing as its own: the action decides what follows.
  droppedAction = nullptr;
  droppedKey = nullptr;
  // Copied: the action may Show again with a new action.
  Action action = btnAction;
  // Hidden first: the action may Show again (a retry that fails at once) and must stay shown.
  panel->SetActive(false);
  if (action) action();
}

}  // namespace tb
