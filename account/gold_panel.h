#pragma once

// Gold: no account; the first voucher, its texts set by the hub each time the hub is shown.
// Open to players who are not logged in.

#include "account/way_panel.h"

namespace tb {

class GoldPanel : public WayPanel {
 public:
  static GoldPanel* Build(Node* parent);

  // The hub's texts of the first voucher (traditional characters, as the way is offered).
  void SetTexts();

 protected:
  int ListPosition() const override { return -1; }
};

}  // namespace tb
