#pragma once

#include <functional>
#include <vector>

// The account screen: the player's personal centre, opened from the map and from the menus of a
// level. Its root "Account" is the screen: showing it opens the first page ("Main") and, while a
// level is in progress, hides the level's interface until the page is closed. Its buttons send
// their messages and await them, then open a page; a refused or failed message leaves the page
// closed and the button ready for another press. The pages built beside this one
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
#include "net/request.h"

namespace tb {

class MainPanel;
class Node;
class ServerLink;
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
  // Handed in by InstallAccountScreens.
  ServerLink* server_link = nullptr;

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
  // Sends `messages` one after another, each once the one before was accepted, then opens the
  // page; a refusal or a failure leaves the page closed.
  void Open(std::vector<Message> messages, std::function<void()> page);
  Routine OpenRoutine(std::vector<Message> messages, std::function<void()> page);
  void CloseScreen();
  void ShowSubScreen(const char* name);
  bool InLevel() const;

  Request request_;
};

// Builds the account screen under `canvas` and the map's account button, and offers the screen
// to the level's menus. Returns the screen.
Account* InstallAccountScreens(Node* canvas, ServerLink& link);

}  // namespace tb
