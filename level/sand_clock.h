#pragma once

// The sand clock of the continue offer: five seconds counted down while the sand runs from the
// upper bulb ("Glass/Top", emptying over 5 s) into the lower one ("Glass/Below", filling over 4 s
// once the first second has passed), the grain stream ("Glass/Water") sliding down over the first
// second, the count in "Time" (4 at once, then 3, 2, 1, 0 a second apart) and, five seconds after
// the clock was shown, the no-thanks button "NoThanks". Every showing starts it all again; hiding
// it stops its routines and tweens.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/tween.h"

namespace tb {

class Image;
class Node;

class SandClock : public Component {
 public:
  static constexpr int kSeconds = 5;
  static constexpr int kTopSeconds = 5;
  static constexpr int kBelowSeconds = 4;
  // Where the grain stream ends up, in the clock's own coordinates.
  static constexpr float kWaterEndY = 74;

  bool startdown() const { return startdown_; }
  int remaining() const { return remaining_; }

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnFixedUpdate() override;

 private:
  Routine ReduceTime(int t);
  Routine Timekeeping();

  Ref<Image> top_;
  Ref<Image> below_;
  Ref<Node> water_;
  Ref<Node> time_text_;
  Ref<Node> no_thanks_;
  Vec3 origin_pos_{};
  Tween water_tween_;
  bool startdown_ = false;
  int remaining_ = 0;
};

}  // namespace tb
