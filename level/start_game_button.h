#pragma once

// The map's start button: it always opens the player's current level (the server's number,
// held by the local record), whichever level node is in view. Above the last level nothing
// opens and the player is told to stay tuned. Opening a level this way starts it from no
// pre-level choices and no spends. A hand over the button draws the eye: first after 4 s, then
// 0.8 s on and 3 s off for as long as the button exists. On its first frame it shows the
// activity pop-up when all the activity pictures are there.

#include <functional>

#include "engine/component.h"
#include "engine/object.h"

namespace tb {

class LevelMap;
class Node;

class StartGameButton : public Component {
 public:
  static constexpr double kFirstHandSeconds = 4.0;
  static constexpr double kHandShownSeconds = 0.8;
  static constexpr double kHandHiddenSeconds = 3.0;

  // How the button reaches the activity pop-up, which belongs to the loading canvas in a sibling
  // folder: the composition root installs it once. Without one there is no pop-up, which is no
  // fault (a map opened without the start-up road).
  struct ActivityPopUp {
    std::function<bool()> ready;  // every activity picture is there
    std::function<void()> show;
  };
  // Replaces the installed pop-up (empty functions: none).
  static void InstallActivityPopUp(ActivityPopUp pop_up);

  // The hand picture.
  Ref<Node> OBJ;
  // The map whose selection opens the level-start menu.
  Ref<LevelMap> map;

  // The open-level action (the button's press).
  void OpenLevel();
  // The same after `seconds` (the map goes straight on to the next level this way).
  void OpenLevelAfter(double seconds);
  // A node tap on `map`: the current level, without the cap check or the clearing.
  static void TapNode(LevelMap& map);

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  void ShowHand();
  void CloseHand();
};

}  // namespace tb
