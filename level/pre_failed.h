#pragma once

// The continue offer ("PreFailed"): when a level runs out of moves or time, or a time bomb
// goes off, the player may continue for a rewarded video or for coins ("/game/gameDefeat"), at
// most twice per attempt; otherwise the failed menu follows.
//
// Public operations (the menus' handler calls these; the component binds the offer's own
// buttons, so the handler must not bind them again):
//   Decide(reason)   the level controller's limit decision: the offer while fewer than two were
//                    made in this attempt (LocalData::OpportunityNumber), else game over with
//                    the failed menu and an interstitial. InstallOffers makes it the
//                    controller's limit_decision hook.
//   SetFailed(), SetBombFailed(), IsFail()   which banner shows ("Banner" / "BombBanner")
//   Buy("Video" | "Buy")   a continue bought with a video (type 1) or with coins (type 2);
//                    while one purchase waits for the server, further presses are ignored
//   Continue()       grants the continue and resumes play (after the banner has slid out)
//   Close()          gives up (also while a refused purchase waits, which ends unbought):
//                    expired bombs explode, then game over
//
// Parts found by name (a missing part fails loudly with its path): "Light", "Banner" and
// "BombBanner", each with "Reason", "Offer", "Icon", "Buttons/Video/Text", "Buttons/Buy/Text"
// and "SandClock" (see level/sand_clock.h).

#include <functional>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "kit/level/game_state.h"
#include "net/request.h"

namespace tb {

class LevelController;
class MenuReferences;
class Node;
class ServerLink;

// Builds the screens of the offers that the kit's menus lack (LiveShop, BoostShop,
// NoGoldPanel) under the menus' canvas, registers them, puts the handlers on them and on the
// continue offer, and hooks the level controller of the scene (if there is one) to the continue
// offer (limit_decision) and to the boost shop (boost_shop).
void InstallOffers(MenuReferences& refs, ServerLink& link);

class PreFailed : public Component {
 public:
  explicit PreFailed(ServerLink& link) : link_(&link) {}

  // The out-of-time banner's picture.
  static constexpr char kTimeIcon[] = "boost_ExtraTime";

  void Decide(FailReason reason);
  void SetFailed();
  void SetBombFailed();
  bool IsFail() const;
  void Buy(std::string_view pack);
  void Continue();
  void Close();
  // Whether a bought continue waits for the server.
  bool buying() const { return buying_; }

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Routine SendRevive(int type);
  Routine LightRoutine();
  Routine ClockRoutine();
  // Lets the banner slide out and runs `call` when it is done; the call is owned by the level
  // controller, so it still runs when the menu is closed at once.
  void AnimAction(std::function<void()> call);
  void Fill(Node& banner);
  LevelController* Controller() const;

  Ref<Node> banner_;
  Ref<Node> bomb_banner_;
  Ref<Node> light_;
  RoutineHandle purchase_;
  bool buying_ = false;
  bool closing_ = false;
  ServerLink* link_;
  Request request_;
};

}  // namespace tb
