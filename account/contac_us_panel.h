#pragma once

// The contact screen. The account screen builds it once with ContacUsPanel::Build under its
// canvas and, once its contactUs message has passed, calls Open(): the rows are rebuilt from
// UserData.contactUsWayslist at each showing (through the pool), the privacy label is set the
// first time. Close() (also "Panel/Close") hides it.
//
// Layout: "ContacUsPanel/Panel" with "privacyPolicyName" (a button whose label is the link's
// name), the row template "contacus" (hidden) and the list "List/Viewport/Content" (Parent), whose
// rows are "contacus0", "contacus1", ... in the order of the reply.

#include "engine/component.h"

namespace tb {

class Button;
class Node;
class Text;

class ContacUsPanel : public Component {
 public:
  static constexpr char kPoolKey[] = "contacusEntry";

  static ContacUsPanel* Build(Node* parent);

  Text* privacyPolicyName = nullptr;
  Node* contacus = nullptr;
  Node* Parent = nullptr;

  void Open();
  void Close();
  bool IsShown() const;

  // Opens the game server's privacy page in the browser. Only a path on that server is
  // followed: anything else in the reply is refused with a notice.
  void PrivacyPolicy();

 protected:
  void OnCreate() override;

 private:
  bool label_set_ = false;
};

}  // namespace tb
