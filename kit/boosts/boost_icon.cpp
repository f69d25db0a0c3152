/*
 * Builds a boost's icon and keeps it in step with the stock, the chosen boosts and the level's
 * state. Build makes the nodes and hooks up the listeners, after which the badge changes only when
 * the stock reports a change. Before a level, a tap flips the choice held in BoostChoices. In
 * play, a tap goes to the level controller, whose boost_activated signal adds to the spend
 * counter, while OnUpdate polls the controller for the greyed or armed look.
 */
#include "kit/boosts/boost_icon.h"

#include <string>

#include "engine/audio/sound_player.h"
#include "engine/node.h"
#include "engine/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "kit/boosts/boost_choices.h"
#include "kit/level/level_controller.h"
#include "kit/resources/resources_keeper.h"

namespace tb {
namespace {

constexpr Color kBadge = Color::Rgba(222, 44, 60);
constexpr Color kGreyed = Color::Rgba(140, 140, 150, 200);

Node* Child(Node* parent, const char* name, Vec2 at, Vec2 size) {
  Node* node = parent->AddChild(name);
  node->set_local_position({at.x, at.y, 0});
  node->set_size(size);
  return node;
}

}  // namespace

// Build uses this string for both the node's name and the picture's sprite, so changing one here
// changes both.
const char* BoostIcon::KindName(BoostType kind) {
  switch (kind) {
    case BoostType::kExtraMoves:
      return "ExtraMoves";
    case BoostType::kPackages:
      return "Packages";
    case BoostType::kStripes:
      return "Stripes";
    case BoostType::kExtraTime:
      return "ExtraTime";
    case BoostType::kBomb:
      return "Bomb";
    case BoostType::kMulticolorCandy:
      return "MulticolorCandy";
    case BoostType::kFreeMove:
      return "FreeMove";
    case BoostType::kExplodeArea:
      return "ExplodeArea";
    case BoostType::kMarmalade:
      return "Marmalade";
    case BoostType::kGold:
      return "Gold";
    case BoostType::kGoldBar:
      return "GoldBar";
    case BoostType::kNone:
      break;
  }
  return "None";
}

BoostIcon* BoostIcon::Build(Node* parent, BoostType kind, Role role, Vec2 at) {
  Node* root = Child(parent, (std::string("Boost_") + KindName(kind)).c_str(), at, {150, 150});
  auto* icon = root->AddComponent<BoostIcon>();
  icon->kind_ = kind;
  icon->role_ = role;
  Node* picture = Child(root, "Icon", {}, {140, 140});
  auto* image = picture->AddComponent<Image>();
  image->set_sprite(std::string("boost_") + KindName(kind));
  icon->icon_ = image;
  Node* badge = Child(root, "Count", {50, -48}, {56, 56});
  auto* disc = badge->AddComponent<Image>();
  disc->set_sprite("circle");
  disc->set_color(kBadge);
  // The badge takes no part in raycasts, so it does not come between the pointer and the picture
  // beneath.
  disc->set_raycast_target(false);
  auto* value = Child(badge, "Value", {0, 1}, {56, 56})->AddComponent<Text>();
  value->set_font_size(32);
  value->set_bold(true);
  icon->count_ = value;
  if (role == Role::kPreLevel) {
    Node* check = Child(root, "Check", {-48, -48}, {64, 64});
    auto* mark = check->AddComponent<Image>();
    mark->set_sprite("pitch");
    mark->set_raycast_target(false);
    check->SetActive(false);
    icon->check_ = check;
  }
  root->AddComponent<Button>()->on_click().AddListener(icon, [icon] { icon->Tap(); });
  // The badge follows the stock as it changes, not by looking at it every frame.
  if (const Counter* stock = ResourcesKeeper::Current().StockOf(kind))
    stock->changed().AddListener(icon, [icon](int32_t) { icon->ShowCount(); });
  // The listener above reports only later changes, so the first value has to be written here.
  icon->ShowCount();
  icon->Refresh(true);
  // The choice outlives the icon, so a rebuilt menu shows again what was checked before.
  if (role == Role::kPreLevel) icon->Check(BoostChoices::Current().chosen(kind));
  return icon;
}

bool BoostIcon::checked() const { return BoostChoices::Current().chosen(kind_); }

// Writes the choice and shows it in one place, so the mark and the stored value change together.
// In-play icons have no check node, hence the test.
void BoostIcon::Check(bool on) {
  BoostChoices::Current().SetChosen(kind_, on);
  if (Node* check = check_.get()) check->SetActive(on);
}

void BoostIcon::Tap() {
  Sounds(world()).Play("click");
  LevelController* controller = LevelController::Instance();
  if (role_ == Role::kPreLevel) {
    // Unchecking comes before the look at the stock, so it works even when none are left.
    if (checked()) {
      Check(false);
      return;
    }
    if (ResourcesKeeper::Current().Count(kind_) > 0) {
      Check(true);
      return;
    }
    // The shop may answer after the icon is gone, so the callback holds a Ref and tests it. It
    // also counts the stock again, and without one there the icon stays unchecked.
    Ref<BoostIcon> self = this;
    controller->boost_shop.Call(kind_, [self] {
      if (self && ResourcesKeeper::Current().Count(self->kind_) > 0) self->Check(true);
    });
    return;
  }
  // Must come before ActivateBoost, so that this very use is counted even if OnStart found no
  // controller.
  Listen(*controller);
  if (controller->ActivateBoost(kind_)) {
    Node& n = node();
    // Running tweens are stopped first, or the breathing loop would go on driving the same scale
    // as this short pop from 1.2 back to 1.
    world().tweens().KillAll(&n);
    n.set_local_scale({1.2f, 1.2f, 1});
    world().tweens().Scale(&n, 1.f, 0.25).SetEase(Ease::kOutBack);
  }
}

void BoostIcon::Listen(LevelController& controller) {
  // A second listener on the same controller would count each use twice. A different controller
  // gets its own listener.
  if (listening_.get() == &controller) return;
  listening_ = &controller;
  // Counted on the controller's word, so a use that the shop's callback makes counts too.
  controller.boost_activated.AddListener(this, [this](BoostType used) {
    // The signal carries the kind that was used, and each icon counts only its own.
    if (used == kind_) BoostChoices::Current().AddSpend(kind_);
  });
}

void BoostIcon::OnStart() {
  if (role_ != Role::kInPlay) return;
  if (LevelController* controller = LevelController::Existing()) Listen(*controller);
}

void BoostIcon::OnUpdate() {
  if (role_ == Role::kInPlay) Refresh(false);
}

void BoostIcon::ShowCount() {
  const int count = ResourcesKeeper::Current().Count(kind_);
  // An empty stock shows "+" instead of 0.
  if (Text* text = count_.get()) text->set_text(count > 0 ? std::to_string(count) : "+");
}

void BoostIcon::Refresh(bool force) {
  if (role_ != Role::kInPlay) return;
  const LevelController* controller = LevelController::Existing();
  const bool armed = controller && controller->armed_boost() == kind_;
  const bool usable = controller && controller->game_state() == GameState::kPlaying;
  // 0 is not playing, 1 playing, 2 playing with this boost armed.
  const int state = usable ? (armed ? 2 : 1) : 0;
  // OnUpdate comes here every frame, so the look is touched only when the state changes; otherwise
  // the breathing would restart each frame and never get going.
  if (force || state != shown_usable_) {
    shown_usable_ = state;
    if (Image* image = icon_.get()) image->set_color(usable ? Color{} : kGreyed);
    Node& n = node();
    world().tweens().KillAll(&n);
    // A stopped breathing tween can leave the scale anywhere up to 1.12, so it is put back to 1
    // before a new loop starts from it.
    n.set_local_scale({1, 1, 1});
    // An armed boost waits for its tap on the board: it breathes until then.
    if (armed)
      world()
          .tweens()
          .Scale(&n, 1.12f, 0.35)
          .SetEase(Ease::kInOutSine)
          .SetLoops(-1, LoopType::kYoyo);
  }
}

}  // namespace tb
