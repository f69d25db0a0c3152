#pragma once

// EMS: a number and a name, sent as "number#name". The exchange asks first through the screen's
// own notice (Hint), which also offers PayPal instead.

#include "account/way_panel.h"

namespace tb {

class EMSPanel : public WayPanel {
 public:
  InputField* usernumber = nullptr;
  InputField* username = nullptr;
  Node* Hint = nullptr;

  static EMSPanel* Build(Node* parent);

  void Gain() override;
  void Withdraw();
  void JumpToPaypal();
  void CloseHint();

 protected:
  void OnCreate() override;
  int ListPosition() const override { return 2; }
  void ClearFields() override;
};

// The EMS notice: the way's explanation and three buttons ("JumpToPaypal", "OpenEMS" or the
// confirm button named by `confirm`, "CloseHint"); hidden. Used by the hub and the EMS screen.
Node* BuildEmsHint(Node* parent, int confirm_number, const char* confirm_text);
// The explanation of the EMS way (list position 2), or "" when the list has none.
std::string EmsDescribe();

}  // namespace tb
