#pragma once

// How a menu comes on screen, and the two moments its handler binds to: `finished` at the end
// of the animation, `pause_point` when a banner has arrived in the middle of the screen. Each
// time the menu is shown the animation plays from the start; hiding the menu stops it silently
// (no `finished`) and puts the animated part back at rest. Menus animate in real time, so a
// frozen game clock does not hold them up.
//
//  kPopIn   the card grows from 60 % with a little overshoot (0.35 s), then finishes
//  kBanner  the part slides in from the right (0.45 s), pauses in the middle (1.2 s; with
//           hold_at_pause_point, until Resume()), slides out to the left (0.35 s), finishes
//  kWord    the part springs up from 20 % (0.35 s), stays (0.8 s), shrinks away (0.2 s),
//           finishes

#include <cstdint>
#include <functional>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/ui_event.h"

namespace tb {

class Node;

class MenuAnimation : public Component {
 public:
  enum class Kind { kPopIn, kBanner, kWord };

  static constexpr double kPopInSeconds = 0.35;
  static constexpr double kSlideInSeconds = 0.45;
  static constexpr double kBannerPauseSeconds = 1.2;
  static constexpr double kSlideOutSeconds = 0.35;
  static constexpr double kWordInSeconds = 0.35;
  static constexpr double kWordStaySeconds = 0.8;
  static constexpr double kWordOutSeconds = 0.2;

  explicit MenuAnimation(Kind kind = Kind::kPopIn, Node* target = nullptr)
      : kind_(kind), target_(target) {}

  Kind kind() const { return kind_; }
  // The animated part (the menu's node when none was given).
  Node& target() const;
  // The whole length, pause included.
  double duration() const;
  bool playing() const { return playing_; }

  // A banner that waits at its pause point until Resume() (the continue offer waits for the
  // player's choice).
  bool hold_at_pause_point() const { return hold_; }
  void set_hold_at_pause_point(bool hold) { hold_ = hold; }
  bool waiting_at_pause_point() const { return waiting_; }
  // Goes on from the pause point; `then` runs when the animation has finished. Does nothing
  // (false) unless the banner waits there.
  bool Resume(std::function<void()> then = nullptr);

  UiEvent<> finished;
  UiEvent<> pause_point;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Play();
  void SlideOut(std::function<void()> then);
  bool Finish(uint64_t epoch);
  void Rest();

  Kind kind_;
  Ref<Node> target_;
  Vec3 rest_position_{};
  Vec3 rest_scale_{1, 1, 1};
  bool hold_ = false;
  bool playing_ = false;
  bool waiting_ = false;
  uint64_t epoch_ = 0;
};

}  // namespace tb
