#pragma once

#include "account/single_account_panel.h"

namespace tb {

// PayPal: an e-mail address or a phone number.
class PayPalPanel : public SingleAccountPanel {
 public:
  static PayPalPanel* Build(Node* parent);

 protected:
  int ListPosition() const override { return 1; }
  AccountRule Rule() const override;
};

}  // namespace tb
