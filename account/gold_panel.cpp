/*
 * Shows the Gold way: what the first voucher costs in gold bars, what it gives, and how many bars
 * the player holds. The content arrives by two routes: OnShown fills the balance and the way's
 * description, while SetTexts, called from outside, fills the voucher's price and cost from Car.
 */
#include "account/gold_panel.h"

#include <string>

#include "data/local_data.h"
#include "data/user_data.h"
#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"

namespace tb {

GoldPanel* GoldPanel::Build(Node* parent) {
  Node* root = BuildWayPanelLayout(parent, "GoldPanel",
                                   {.title_number = 2034,
                                    .title_text = "Gold",
                                    .fields = WayLayout::Fields::kNone,
                                    .two_vouchers = false});
  // Gold bars in, coins out: the voucher between the two, and what the player holds below.
  Node& box = root->Get("Box");
  // The pictures and the balance strip are decoration, so they are taken out of tap handling and
  // cannot block a control beneath them.
  ui::AddImage(&box, "BarsPicture", "goldbar", {-330, 220}, {160, 120})->set_raycast_target(false);
  ui::AddImage(&box, "CoinsPicture", "glodcoin", {330, 220}, {130, 130})->set_raycast_target(false);
  Image* held = ui::AddImage(&box, "Balance", "panel_inset", {0, -110}, {760, 130});
  held->set_raycast_target(false);
  ui::AddImage(&held->node(), "Icon", "goldbar", {-300, 0}, {106, 80})->set_raycast_target(false);
  AddLocalizedLabel(&held->node(), "Text", 1150, "Your gold bars: {0}", {60, 0}, {560, 100},
                    {.size = 42,
                     .color = Color::Rgba(70, 45, 25),
                     .bold = true,
                     .alignment = Alignment::kMiddleLeft});
  return root->AddComponent<GoldPanel>();
}

// The label keeps its localized pattern and only its argument is set: a balance of 25 reads "Your
// gold bars: 25".
void GoldPanel::OnShown() {
  box_->Get("Balance/Text")
      .Require<LocalizedText>()
      .set_args({std::to_string(LocalData::counts().balance)});
  // The way's own words, as the other way screens show theirs.
  const auto& ways = UserData::waysToConverts();
  // Without a list of ways, or without one whose id is kWayId, describeText keeps the text it had.
  if (!ways) return;
  for (const WaysToConvert& way : *ways)
    if (way.id == kWayId) describeText->set_text(way.describe);
}

// With no voucher in Car both texts are reset, so nothing from an earlier list stays; the check
// also guards the Car[0] reads below.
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
