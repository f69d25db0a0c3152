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
    ShowVoucherCost(*pointText, std::nullopt, /*gold=*/true);
    return;
  }
  priceText->set_text(Car[0].price);
  ShowVoucherCost(*pointText, Car[0].point, /*gold=*/true);
}

}  // namespace tb
