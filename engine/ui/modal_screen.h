#pragma once

// A modal screen: while it is shown, it owns the player's input.
//  - The back key (Escape on the desktop) goes to the top-most shown modal screen, whichever it
//    is: top-most as drawn (canvas sorting order, then tree order, as taps find their target).
//    It presses that screen's close button, so the key and the button always do the same; a
//    close button that is not interactable (a purchase on its way) takes the key as it takes a
//    tap: nothing happens. A screen without a close button says why it cannot be left (its
//    `why_not`, shown through the world's notice) and stays.
//  - A tap reaches only the top-most modal screen: nothing else answers, whatever its layer (a
//    gear drawn on a canvas above a dialog is still outside it). The panels that must answer
//    over a screen (the retry panel, a purchase sheet) are modal screens themselves, and the
//    notices take no taps.
//  - With no modal screen shown, the back key goes to the listeners of BackKeyOf(world).
// One rule for every screen: a screen marks its root with ModalScreen when it is built and
// writes no back-key handler of its own.

#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/object.h"

namespace tb {

class Button;
class Node;
class World;

class ModalScreen : public Component {
 public:
  // Closes with `close_button`; while that button is not shown, the back key shows `why_not`.
  explicit ModalScreen(Button& close_button, std::string why_not = {});
  // Cannot be closed: the back key shows `why_not` and leaves the screen up.
  explicit ModalScreen(std::string why_not);

  // The top-most shown modal screen of `world`; nullptr when none is shown.
  static ModalScreen* Topmost(World& world);
  // Whether a tap on `hit` may reach it while `modal` is up: `hit` lies in the modal screen.
  static bool Reaches(const ModalScreen& modal, const Node& hit);
  // Where a screen that cannot be closed says why (the game's notice); logged when unset.
  static void SetNotice(World& world, std::function<void(const std::string&)> notice);

  // The back key reached this screen.
  void Back();
  Button* close_button() const;

 private:
  Ref<Button> close_button_;
  std::string why_not_;
};

// What the back key does in `world`: the top-most modal screen's Back, else BackKeyOf(world).
void DeliverBack(World& world);

}  // namespace tb
