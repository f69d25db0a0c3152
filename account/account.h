#pragma once

// The account screen: the player's personal centre, opened from the map and from the menus of a
// level. Its root "Account" is the screen: showing it opens the first page ("Main") and, while a
// level is in progress, hides the level's interface until the page is closed. The routines here
// send a message, wait for it (once per frame, no limit) and then open a page; a message that
// does not pass leaves its routine waiting and the page closed. The pages built beside this one
// (wallet, history, invitations, enter-a-code, contact) are reached through AccountSubScreens.
//
//   Account                  this screen (MenuReferences role "Account" when the scene has menus)
//     Main                   MainPanel
//     WithdrawDepositPanel   the exchange hub with the five way screens
//     LoginPromptPanel       "Box/Facebook", "Box/Close"
//   AccountButton            the map's way in (under the canvas given to the installer)

#include <string>

#include "engine/mono_singleton.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace tb {

class MainPanel;
class Node;
class WithdrawDepositPanel;

class Account : public MonoSingleton<Account> {
 public:
  static constexpr float kClosedX = 1700;
  static constexpr double kSlideSeconds = 0.3;

  tb::MainPanel* MainPanel = nullptr;
  tb::WithdrawDepositPanel* WithdrawDepositPanel = nullptr;
  Node* LoginPromptPanel = nullptr;
  // The level's own interface (hidden while the screen is up during a level).
  Ref<Node> LevelCanvas;
  Node* InvittButton = nullptr;

  void fblogin();
  void Return(Node* obj);
  void closeSelf(Node* obj);
  void GainGoldBar();
  void InvitationButton();
  void userwalletButton();
  void ContacUsButton();
  void ForRecordButton();
  void WaysToConvertButton();

  // Shows a page in its place (a page closed by Return waits off screen).
  static void ShowPage(Node* page);

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  Routine Login();
  Routine Invitation();
  Routine Wallet();
  Routine Contact();
  Routine ExchangeHistory();
  Routine Exchange();
  void CloseScreen();
  void ShowSubScreen(const char* name);
  bool InLevel() const;
};

// Builds the account screen under `canvas` and the map's account button, and offers the screen
// to the level's menus. Returns the screen.
Account* InstallAccountScreens(Node* canvas);

}  // namespace tb
