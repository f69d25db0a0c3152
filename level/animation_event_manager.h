#pragma once

// The handler of the menus around a level: one component on each menu, deciding by the menu's
// object name what its buttons and its animation events do, so one kind of component serves
// every menu. It carries a level from the level-start menu to its end and on:
//
//  - MenuPlay: the boost toggles write the pre-level choices; Play sends "/game/gameStart" and,
//    once it has passed, starts the level (one life less, the continue offers counted from 0).
//    With no lives nothing is sent and the add-life check runs instead.
//  - The win sequence reports "/game/gameOver" (won, with the boosts spent), waits 3 s and
//    enters Win; MenuComplete shows its stars one by one and counts its score up, then either
//    claims the level's reward ("/game/gameReward" and then "/game/gameNext", back to the map,
//    where the gold pieces fly to the counter) or goes on ("/game/gameNext", then the reward list,
//    then the map).
//  - MenuFailed reports "/game/gameOver" (lost) when it has come on screen; Again replays the
//    level through a new start, Play goes back to the map state.
//  - MenuPause pauses a running level and resumes it.
//  - The win sequence shows the PreComplete banner for its 3 s; BoostInfo, opened from the
//    level-start card, closes by its cross and the back key.
//
// A routine that waits for a server reply belongs to the menu that started it and ends when the
// menu is hidden or the scene reloads. While its message is on its way, a second press of the
// button that started it is ignored: two routines would both go on once the reply passed, and
// start, claim or charge twice. Once the server has refused it (the wait can no longer pass),
// a press replaces the waiting routine with a new one that asks again.
//
// Until a player record has come from the server the game plays offline: the level messages are
// not sent and their waits pass at once.

#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "kit/level/level_controller.h"
#include "net/request.h"

namespace tb {

class MenuReferences;
class Node;
class ServerLink;

// What the level flow needs from screens it cannot include; set by the scene that composes the
// game. Lives in the running world.
struct LevelFlowLinks {
  // Starts the level the controller has selected (the level's screen is the scene's).
  std::function<void(LevelController&)> start_level;
  // Loads the scene "game" again; `retry` when the same level reopens.
  std::function<void()> reload;
  // The continue offer when the limit runs out. Returns false when it offers nothing (it then
  // leaves the decision here: the level is lost). Unset: every limit loss is final.
  std::function<bool(LevelController&, FailReason)> continue_offer;

  static LevelFlowLinks& Current();
};

class AnimationEventManager : public Component {
 public:
  // The wait of the win sequence between the result report and the level-complete menu.
  static constexpr double kWinReportSeconds = 3.0;
  static constexpr double kStarSeconds = 0.5;
  static constexpr int kScoreStep = 500;
  static constexpr double kReturnSeconds = 0.3;
  // The continue offers one attempt may show.
  static constexpr int kContinueOffers = 2;

  // Puts a handler on every menu of `refs`, binds its buttons and animation events, and hooks the
  // level flow into `controller`: the goal banner, the win sequence, the limit decision and the
  // menus each state shows.
  static void InstallLevelFlow(LevelController& controller, MenuReferences& refs, ServerLink& link);

  explicit AnimationEventManager(ServerLink& link) : link_(&link) {}

  // --- operations bound to the menus ---
  void OnFinished();
  void CloseMenu();
  void OpneMenu(Node& menu);
  void Play();
  void Next();
  void GetGameRewad();
  // The level-complete menu's Account button: the account screen, over the menu.
  void OpenAccount();
  void Again();
  void BackToMap();
  void ShowGameOver();
  // The tutorial plays again and this menu closes (the pause menu's "Image/Tutorial").
  void Info();
  // Shows the boosts' guide "BoostInfo" (the level-start card's "Image/Info").
  void ShowInfo();

  // Shows the level-start menu for `level` (selected on the controller first). False when the
  // level cannot be opened.
  static bool OpenLevelStart(int level);

  // A routine of this menu waits for a reply (presses of its button are ignored meanwhile).
  bool waiting() const { return waiting_.running(); }
  const std::string& menu_name() const { return name_; }

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  Routine StartRoutine_();
  Routine RetryRoutine();
  Routine NextRoutine();
  Routine RewardRoutine();
  Routine StarRoutine(int stars);
  Routine ScoreRoutine(int score);
  bool StartWaiting(Routine routine);
  // Sends `message` as this menu's request; true when offline (nothing sent, nothing to await).
  bool Ask(Message message, RequestArgs args = {});

  std::string name_;
  ServerLink* link_;
  RoutineHandle waiting_;
  Request request_;
};

}  // namespace tb
