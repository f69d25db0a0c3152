/*
 * Runs the countdown as two routines and a fixed update. Enabling resets the pictures and starts
 * both routines: one writes the number and finally reveals the button, the other sets startdown_
 * after a second. The fixed update drains the top and, once startdown_ is set, fills the bottom.
 */
#include "level/sand_clock.h"

#include <string>

#include "engine/clock.h"
#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/world.h"
#include "kit/ui/layout.h"

namespace tb {

void SandClock::OnCreate() {
  UseFixedUpdate();
  Node& self = node();
  top_ = &self.Get("Glass/Top").Require<Image>();
  below_ = &self.Get("Glass/Below").Require<Image>();
  water_ = &self.Get("Glass/Water");
  time_text_ = &self.Get("Time");
  no_thanks_ = &self.Get("NoThanks");
  origin_pos_ = water_->local_position();
}

void SandClock::OnEnable() {
  no_thanks_->SetActive(false);
  StartRoutine(ReduceTime(kSeconds));
  startdown_ = false;
  top_->set_fill_amount(1);
  below_->set_fill_amount(0);
  // An earlier tween still running would go on moving the grains after the reset.
  water_tween_.Kill();
  water_->set_local_position(origin_pos_);
  water_tween_ =
      world().tweens().MoveLocal(water_.get(), {origin_pos_.x, kWaterEndY, origin_pos_.z}, 1);
  StartRoutine(Timekeeping());
}

void SandClock::OnDisable() { water_tween_.Kill(); }

void SandClock::OnFixedUpdate() {
  // With a step of 0.02 s the top loses 0.004 and the bottom gains 0.005, so both finish at five
  // seconds.
  const double step = world().time().fixed_delta;
  top_->set_fill_amount(top_->fill_amount() - static_cast<float>(step / kTopSeconds));
  if (startdown_)
    below_->set_fill_amount(below_->fill_amount() + static_cast<float>(step / kBelowSeconds));
}

Routine SandClock::ReduceTime(int t) {
  // One routine walks the whole count: a fresh routine per second would be the same steps.
  while (true) {
    // Counting down before showing makes 5 start at 4; the 0 also stays for a second.
    --t;
    remaining_ = t;
    ui::SetLabelText(*time_text_, std::to_string(t));
    co_await WaitSeconds{1};
    if (t <= 0) {
      no_thanks_->SetActive(true);
      co_return;
    }
  }
}

Routine SandClock::Timekeeping() {
  co_await WaitSeconds{1};
  startdown_ = true;
}

}  // namespace tb
