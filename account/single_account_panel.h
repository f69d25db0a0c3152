#pragma once

// A payout way screen with one account field ("userinput"): WeChat, PayPal and OCTOPUS.

#include "account/way_panel.h"

namespace tb {

class SingleAccountPanel : public WayPanel {
 public:
  InputField* userinput = nullptr;

  void Gain() override;

 protected:
  void OnCreate() override;
  void ClearFields() override;
  virtual AccountRule Rule() const = 0;
};

}  // namespace tb
