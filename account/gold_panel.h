#pragma once

// Gold: no account; the first voucher, its texts set by the hub each time the hub is shown,
// between the gold bars it costs ("Box/BarsPicture") and the coins it gives
// ("Box/CoinsPicture"), over the player's gold bars ("Box/Balance/Text"). Open to players who
// are not logged in.

#include "account/way_panel.h"

namespace tb {

class GoldPanel : public WayPanel {
 public:
  static GoldPanel* Build(Node* parent);

  // The server's id of the Gold way.
  static constexpr int kWayId = 6;

  // The hub's texts of the first voucher (traditional characters, as the way is offered).
  void SetTexts();

 protected:
  int ListPosition() const override { return -1; }
  // The way's description and the player's gold bars, at every showing.
  void OnShown() override;
};

}  // namespace tb
