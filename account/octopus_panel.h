#pragma once

#include "account/single_account_panel.h"

namespace tb {

// OCTOPUS: the card number.
class OCTOPUSPanel : public SingleAccountPanel {
 public:
  static OCTOPUSPanel* Build(Node* parent);

 protected:
  int ListPosition() const override { return 3; }
  AccountRule Rule() const override;
};

}  // namespace tb
