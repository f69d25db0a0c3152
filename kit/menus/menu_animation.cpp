/*
 * Plays one of three tween sequences on a target node and reports the end through `finished`.
 * OnCreate records the rest pose; enabling calls Play, which sets a start pose and tweens from
 * there. Callbacks compare the epoch they captured with epoch_, which Play and OnDisable advance,
 * so those of a stopped run do nothing. A banner leaves through SlideOut, reached from the pause
 * timer or from Resume.
 */
#include "kit/menus/menu_animation.h"

#include <utility>

#include "engine/node.h"
#include "engine/tween.h"
#include "engine/world.h"

namespace tb {
namespace {

// Far enough to be off the 1080-unit wide screen whatever the part's width.
constexpr float kOffScreen = 1300;

}  // namespace

Node& MenuAnimation::target() const {
  if (Node* t = target_.get()) return *t;
  return node();
}

double MenuAnimation::duration() const {
  switch (kind_) {
    case Kind::kPopIn:
      return kPopInSeconds;
    case Kind::kBanner:
      // 0.45 + 1.2 + 0.35 gives 2.0 s; a banner held at its pause point takes longer than this
      // reports.
      return kSlideInSeconds + kBannerPauseSeconds + kSlideOutSeconds;
    case Kind::kWord:
      return kWordInSeconds + kWordStaySeconds + kWordOutSeconds;
  }
  return 0;
}

void MenuAnimation::OnCreate() {
  rest_position_ = target().local_position();
  rest_scale_ = target().local_scale();
}

void MenuAnimation::OnEnable() { Play(); }

void MenuAnimation::OnDisable() {
  ++epoch_;
  world().tweens().KillAll(&target());
  Rest();
}

void MenuAnimation::Rest() {
  target().set_local_position(rest_position_);
  target().set_local_scale(rest_scale_);
  playing_ = false;
  waiting_ = false;
}

void MenuAnimation::Play() {
  Node* part = &target();
  TweenManager& tweens = world().tweens();
  tweens.KillAll(part);
  // A replay can start in mid-motion, so the part goes back to rest before its start pose is set.
  // Rest also clears playing_, so the flag has to be set after it.
  Rest();
  playing_ = true;
  const uint64_t epoch = ++epoch_;
  Sequence sequence = tweens.NewSequence(this).SetUpdate(true);
  switch (kind_) {
    case Kind::kPopIn:
      part->set_local_scale(rest_scale_ * 0.6f);
      sequence.Append(tweens.Scale(part, rest_scale_, kPopInSeconds).SetEase(Ease::kOutBack))
          .AppendCallback([this, epoch] { Finish(epoch); });
      break;
    case Kind::kBanner:
      part->set_local_position(rest_position_ + Vec3{kOffScreen, 0, 0});
      sequence
          .Append(tweens.MoveLocal(part, rest_position_, kSlideInSeconds).SetEase(Ease::kOutBack))
          .AppendCallback([this, epoch] {
            if (epoch != epoch_) return;
            pause_point.Invoke();
            // hold_ is read after the listeners have run, so a pause_point listener can still turn
            // the hold on for this run.
            if (hold_) {
              waiting_ = true;
              return;
            }
            world()
                .tweens()
                .NewSequence(this)
                .SetUpdate(true)
                .AppendInterval(kBannerPauseSeconds)
                .AppendCallback([this, epoch] {
                  // SlideOut captures whatever epoch_ is current, so a stale timer must be stopped
                  // here; otherwise it would slide out the newer run.
                  if (epoch == epoch_) SlideOut(nullptr);
                });
          });
      break;
    case Kind::kWord:
      part->set_local_scale(rest_scale_ * 0.2f);
      sequence.Append(tweens.Scale(part, rest_scale_, kWordInSeconds).SetEase(Ease::kOutBack))
          .AppendInterval(kWordStaySeconds)
          .Append(tweens.Scale(part, rest_scale_ * 0.05f, kWordOutSeconds).SetEase(Ease::kInQuad))
          .AppendCallback([this, epoch] { Finish(epoch); });
      break;
  }
}

bool MenuAnimation::Resume(std::function<void()> then) {
  if (!waiting_) return false;
  // Cleared first, so a second Resume returns false and cannot start another slide.
  waiting_ = false;
  SlideOut(std::move(then));
  return true;
}

void MenuAnimation::SlideOut(std::function<void()> then) {
  Node* part = &target();
  TweenManager& tweens = world().tweens();
  const uint64_t epoch = epoch_;
  tweens.NewSequence(this)
      .SetUpdate(true)
      .Append(tweens.MoveLocal(part, rest_position_ - Vec3{kOffScreen, 0, 0}, kSlideOutSeconds)
                  .SetEase(Ease::kInQuad))
      .AppendCallback([this, epoch, then = std::move(then)] {
        // `then` runs after the `finished` listeners and is dropped when the run was stopped
        // during the slide.
        if (!Finish(epoch)) return;
        if (then) then();
      });
}

bool MenuAnimation::Finish(uint64_t epoch) {
  // A callback of an animation that was stopped or played again since.
  if (epoch != epoch_) return false;
  // The part keeps its end pose here, a banner 1300 units left of rest or a word at 5 % scale,
  // until the next Rest.
  playing_ = false;
  finished.Invoke();
  return true;
}

}  // namespace tb
