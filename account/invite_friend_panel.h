#pragma once

// The invite-friends screen. The account screen builds it once with InviteFriendPanel::Build
// under its canvas and, once its inviteView message has passed, calls Open(); each showing
// fills it from UserData.inviteInfo (Refresh). Close() (also "Panel/Close") hides it.
//
// Layout: "InviteFriendPanel/Panel" with "Image" (the invitation picture), "inviteCode",
// "inviteReward", "inviteNumber", and the buttons "Share" and "Copy".

#include <string>

#include "engine/component.h"

namespace tb {

class Image;
class Node;
class Text;

class InviteFriendPanel : public Component {
 public:
  static InviteFriendPanel* Build(Node* parent);

  Text* inviteCode = nullptr;
  Text* inviteReward = nullptr;
  Text* inviteNumber = nullptr;
  std::string image;
  tb::Image* Image = nullptr;

  void Open();
  void Close();
  bool IsShown() const;

  void Refresh();
  // The system's share dialog with the server's invitation text; nothing without one.
  void ShareContentBySystemDefault();
  // The bare code on the clipboard, with a short notice.
  void CopyInvitationCodeToClipboard();

 protected:
  void OnCreate() override;
  void OnEnable() override;
};

}  // namespace tb
