#pragma once

// The enter-a-code screen: a friend's invitation code is sent to the server, and the server's
// answer about the reward is shown. The account screen builds it once with
// GetGoldBarsPanel::Build under its canvas, sets `login_prompt` to its login prompt, and calls
// Open(). Close() (also "Panel/Close") hides it.
//
// A code is checked before it goes out: empty, longer than kMaxCodeLength or holding anything
// but ASCII letters and digits (blanks around it are dropped) gives a notice and sends
// nothing. A press while a code is on its way is ignored. A refused code shows the server's
// message and keeps the typed text, so it can be corrected and sent again; a network failure
// leaves the retry panel, whose later success still shows the reward.
//
// Layout: "GetGoldBarsPanel/Panel" with "userinput" (an input field), "Send", and
// "rewardpanel" (hidden; its third child is the message line, its "OK" button hides it).

#include <string>

#include "engine/component.h"
#include "engine/routine.h"
#include "net/request.h"

namespace tb {

class InputField;
class Node;
class ServerLink;

class GetGoldBarsPanel : public Component {
 public:
  static constexpr int kMaxCodeLength = 16;

  static GetGoldBarsPanel* Build(Node* parent);

  InputField* userinput = nullptr;
  Node* rewardpanel = nullptr;
  // Shown instead of sending when the player is not logged in (the account screen's prompt).
  Node* login_prompt = nullptr;
  // Handed in by the account screen's installer.
  ServerLink* server_link = nullptr;

  void Open();
  void Close();
  bool IsShown() const;

  void SendGetGoldBar();
  bool sending() const { return request_.pending(); }

  // The code to send, or empty when `typed` cannot be a code.
  static std::string CheckedCode(const std::string& typed);

 protected:
  void OnCreate() override;
  void OnDisable() override;

 private:
  Routine SendRoutine(std::string code);

  Request request_;
};

}  // namespace tb
