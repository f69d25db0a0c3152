#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "kit/resources/counter.h"

namespace tb {

class Button;
class Node;

// The map's red packet button: how many level rewards wait on the ladder, a tap opens the ladder
// tab of the daily panel. It counts the ladder's steps when it is created and one fewer after
// each granted claim, hiding itself at none; it is counted afresh when the map is built again.
// Coming from a level the player moved on from, the button greets with a packet flying to it
// and the new count sliding over the old one. Offered only while the player record allows
// invitations and the ladder's message was accepted; otherwise it hides itself.
class RedPacketButton : public Component {
 public:
  static constexpr double kFlySeconds = 2;
  static constexpr double kSlideSeconds = 0.5;
  // How far the count labels slide to show the new count.
  static constexpr float kSlide = 82;

  // "RedPacketButton" under `parent` at `at`: the packet picture with "Label" (the caption),
  // "Badge/TextGroup" holding "RedPacketNum" (the old count) and "RedPacketNum2" (the new one,
  // above it, shown once the group slides down), and the hidden flying packet "Effects".
  static RedPacketButton* Build(Node* parent, Vec2 at);
  // The button of the map being shown; none while there is none.
  static RedPacketButton* instance();

  // The arrival: a packet flies from the bottom of the screen to the button while the count
  // goes from one fewer to the new one.
  void showRedPacket();
  // One reward fewer waiting; at none the button hides.
  void NumCutDown();

  // The rewards waiting; "RedPacketNum2" shows it, and "RedPacketNum" too while invitations are
  // open.
  Counter RedPacketNum;
  Button& button() const { return *button_; }
  // The flying packet while it flies.
  Node* effect() const { return effect_; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  Button* button_ = nullptr;
  Node* reward_num_ = nullptr;
  Node* reward_num2_ = nullptr;
  Node* text_group_ = nullptr;
  Node* effects_ = nullptr;
  Node* effect_ = nullptr;
};

}  // namespace tb
