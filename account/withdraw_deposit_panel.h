#pragma once

// The exchange hub: one button per payout way of the last "/userCenter/exchangeView" reply
// (title and icon from the server), the invitation picture, and the EMS notice. Rebuilt from
// UserData each time it is shown; places beyond the server's ways hide. A way the client does
// not know gets its titled button that does nothing. Every way but Gold needs a login: a player
// who is not logged in gets the login prompt.
//
// Layout ("WithdrawDepositPanel"):
//   Box/Title, Box/Close, Box/inviteImage
//   Box/Buttons/Way1..5   each a button with "Text" (title) and "Icon"
//   Hint                  the EMS notice (see ems_panel.h)
//   WeChatPanel, PayPalPanel, EMSPanel, OCTOPUSPanel, GoldPanel

#include <vector>

#include "account/way_panel.h"
#include "engine/component.h"

namespace tb {

class Button;
class EMSPanel;
class GoldPanel;
class Image;
class OCTOPUSPanel;
class PayPalPanel;
class WeChatPanel;

class WithdrawDepositPanel : public Component {
 public:
  static constexpr int kPlaces = 5;

  WeChatPanel* WeChat = nullptr;
  PayPalPanel* PayPal = nullptr;
  EMSPanel* EMS = nullptr;
  OCTOPUSPanel* OCTOPUS = nullptr;
  GoldPanel* gold = nullptr;
  Node* LoginPromptPanel = nullptr;
  Image* inviteImage = nullptr;
  std::vector<Button*> buttons;
  Node* Hint = nullptr;

  // Builds the hub under `parent`; `login_prompt` is the account screen's prompt.
  static WithdrawDepositPanel* Build(Node* parent, Node* login_prompt);

  void ClickConvertButton(Ways way);
  void JumpToPaypal();
  void OpenEMS();
  void CloseHint();

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  WayPanel* ScreenOf(Ways way) const;
};

}  // namespace tb
