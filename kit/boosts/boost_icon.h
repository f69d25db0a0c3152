#pragma once

// A boost's icon with its stock badge, in one of two roles:
//  - pre-level (the level-start menu's toggles: multicolour candy, striped, marmalade): a tap
//    checks or unchecks it and writes the choice (BoostChoices). Checking needs one in stock;
//    with none the boost shop seam is offered (the level controller's boost_shop hook), with a
//    call that checks the icon once the stock is there. Nothing is taken from the stock here:
//    the level's start takes the chosen boosts.
//  - in play (extra moves or extra time, bomb, explode area, free move): a tap uses the boost
//    through the level controller (one from the stock, or the boost shop seam when empty); each
//    use of the icon's kind, whoever asked for it, adds one to its spend counter.
// The badge shows the stock and follows it; the icon greys out while the boost cannot be used.
// Paths: "<root>/Icon", "<root>/Count/Value", "<root>/Check" (pre-level only).

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "kit/level/level_controller.h"
#include "kit/resources/boost_type.h"

namespace tb {

class Image;
class Node;
class Text;

class BoostIcon : public Component {
 public:
  enum class Role { kPreLevel, kInPlay };

  // A node named "Boost_<Kind>" under `parent`.
  static BoostIcon* Build(Node* parent, BoostType kind, Role role, Vec2 at);
  static const char* KindName(BoostType kind);

  BoostType kind() const { return kind_; }
  Role role() const { return role_; }
  bool checked() const;
  // What a player's tap does.
  void Tap();

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  void Listen(LevelController& controller);
  void ShowCount();
  // The in-play icon's state: greyed while the boost cannot be used, breathing while armed.
  void Refresh(bool force);
  void Check(bool on);

  BoostType kind_ = BoostType::kNone;
  Role role_ = Role::kInPlay;
  Ref<Image> icon_;
  Ref<Text> count_;
  Ref<Node> check_;
  int shown_usable_ = -1;
  Ref<LevelController> listening_;
};

}  // namespace tb
