#include "account/gold_panel.h"

#include <string>

#include "engine/node.h"
#include "engine/ui/text.h"

namespace tb {

GoldPanel* GoldPanel::Build(Node* parent) {
  Node* root = BuildWayPanelLayout(parent, "GoldPanel",
                                   {.title_number = 2034,
                                    .title_text = "Gold",
                                    .fields = WayLayout::Fields::kNone,
                                    .two_vouchers = false});
  return root->AddComponent<GoldPanel>();
}

void GoldPanel::SetTexts() {
  if (Car.empty()) {
    priceText->set_text("");
    pointText->set_text("");
    return;
  }
  priceText->set_text(Car[0].price);
  pointText->set_text("兌換" + std::to_string(Car[0].point) + "金條");
}

}  // namespace tb
