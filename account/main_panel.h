#pragma once

// The account screen's first page ("Main"): the player's picture, nickname, id, invitation code
// and coin line, with the buttons that lead to the other pages. Each showing starts a re-read of
// the player record and fills the lines from what is held at that moment; the lines change again
// at the next showing or after a login from this page. Texts from the server are shown as they
// are, never read as markup.
//
// Layout under "Main": Box/icon, Box/TpNameText, Box/UidText, Box/InviteCodeText, Box/Copy,
// Box/CoinText, Box/FacebookButton (logged out) or Box/SignedIn (logged in), Box/Close and
// Box/Buttons/{Wallet, Exchange, History, Invite, GetGoldBars, Contact}.

#include "engine/component.h"
#include "engine/routine.h"

namespace tb {

class Image;
class LocalizedText;
class Node;

class MainPanel : public Component {
 public:
  Image* icon = nullptr;
  LocalizedText* UidText = nullptr;
  LocalizedText* TpNameText = nullptr;
  LocalizedText* InviteCodeText = nullptr;
  LocalizedText* CoinText = nullptr;

  static MainPanel* Build(Node* parent);

  void RefreshInformation();
  void ClickFaceBooklogin();
  // Copies the invitation line as shown, label included.
  void CopyInvitationCodeToClipboard();

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Routine LoginThenRefresh();
};

}  // namespace tb
