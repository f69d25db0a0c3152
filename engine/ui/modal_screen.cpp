#include "engine/ui/modal_screen.h"

#include <utility>
#include <vector>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui/back_key.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/world.h"

namespace tb {
namespace {

struct ModalNotice {
  std::function<void(const std::string&)> show;
};

// The last-drawn shown modal screen in `node`'s subtree, within its layer (an enabled canvas
// below the layer's root is a layer of its own). Later children are drawn over earlier ones and
// over their parent, so the search goes backwards and looks at children first.
ModalScreen* TopmostIn(Node& node, bool layer_root) {
  if (!node.active_in_hierarchy()) return nullptr;
  if (!layer_root)
    if (const auto* canvas = node.GetComponent<Canvas>(); canvas && canvas->enabled())
      return nullptr;
  for (size_t i = node.child_count(); i-- > 0;)
    if (ModalScreen* modal = TopmostIn(*node.child(i), false)) return modal;
  auto* modal = node.GetComponent<ModalScreen>();
  return modal && modal->is_active_and_enabled() ? modal : nullptr;
}

}  // namespace

ModalScreen::ModalScreen(Button& close_button, std::string why_not)
    : close_button_(&close_button), why_not_(std::move(why_not)) {}

ModalScreen::ModalScreen(std::string why_not) : why_not_(std::move(why_not)) {}

ModalScreen* ModalScreen::Topmost(World& world) {
  const std::vector<Canvas*> canvases = CanvasesInDrawOrder(world);
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
    if (ModalScreen* modal = TopmostIn((*it)->node(), true)) return modal;
  return nullptr;
}

bool ModalScreen::Reaches(const ModalScreen& modal, const Node& hit) {
  for (const Node* n = &hit; n; n = n->parent())
    if (n == &modal.node()) return true;
  return false;
}

void ModalScreen::SetNotice(World& world, std::function<void(const std::string&)> notice) {
  world.Global<ModalNotice>().show = std::move(notice);
}

Button* ModalScreen::close_button() const { return close_button_.get(); }

void ModalScreen::Back() {
  if (Button* button = close_button_.get(); button && button->node().active_in_hierarchy()) {
    button->Click();
    return;
  }
  const auto& notice = world().Global<ModalNotice>().show;
  if (notice) {
    notice(why_not_);
  } else {
    LogInfo("back key: " + node().name() + " cannot be left: " + why_not_);
  }
}

void DeliverBack(World& world) {
  if (ModalScreen* modal = ModalScreen::Topmost(world)) {
    modal->Back();
    return;
  }
  BackKeyOf(world).Press();
}

}  // namespace tb
