#pragma once

// The start screen and its Play button: the start-up sequence from Play to the scene "game".
//
//  1. wait until the device description exists;
//  2. "/comm/appstart", then the setting "TTtime" = 0 (the first lives counter takes the
//     server's countdown);
//  3. the boost catalogue, the sign-in calendar, the level reward ladder, the purchase
//     catalogue and the activity pop-ups, one after another, each sent once the previous one
//     ended (the sign-in calendar, the ladder and the pop-ups may end refused or failed: the
//     game starts without them);
//  4. the purchase service is started (StartUpSeams::init_store), then the player record is
//     read into the local record;
//  5. the loading bar full, the click sound, free memory handed back; one second of game time
//     later the scene "game" replaces the start scene.
// Each step awaits its own request without a time limit. A transport error or a time-out offers
// the hub's retry panel, whose press carries the same request on; a refusal, or a retry panel
// left another way, ends the sequence at its step (the notice or the panel said why), and Play
// starts it again.
//
// A press of Play while an earlier press's sequence (or its final wait) still runs is ignored:
// two sequences would send every message twice and load the scene twice.

#include <functional>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "net/request.h"

namespace tb {

class Image;
class Node;
class ServerLink;

// Calls of the start-up into screens that come later, filled by the game's composition.
struct StartUpSeams {
  // Starts the in-app purchase service (the shop's store); nothing until the shop is built.
  std::function<void()> init_store;

  static StartUpSeams& Current();
};

class GUIEvents : public Component {
 public:
  // The steps the loading bar counts: appstart, five catalogues, the player record.
  static constexpr int kSteps = 7;

  // "StartCanvas" as a root: background, title, "Panel/Play" (caption "Panel/Play/Text") and
  // the loading bar "Panel/Loading" ("Fill", "Text"), hidden until Play is pressed.
  static GUIEvents* Build(ServerLink& link);

  // The Play button: starts the start-up sequence (ignored while one runs).
  void Play();
  // The in-level pause button: the click sound; only while the level is being played, shows
  // the menu "CanvasGlobal/MenuPause".
  void Pause();

  // The loading visual, shown from Play until the scene changes.
  Node* loading = nullptr;

  bool sequence_running() const;
  // Steps passed so far (0 to kSteps), as the loading bar shows them.
  int steps_passed() const { return steps_passed_; }

 protected:
  void OnCreate() override;

 private:
  Routine StartUp();
  void SetProgress(int steps);
  void LoadGame();

  Image* fill_ = nullptr;
  ServerLink* link_ = nullptr;
  Request request_;
  RoutineHandle sequence_;
  RoutineHandle load_call_;
  int steps_passed_ = 0;
};

}  // namespace tb
