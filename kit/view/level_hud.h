#pragma once

// The level's head-up display: level number, moves or seconds left, score, the goal and a bar
// with the three stars. A level with goals of its own shows one counter a goal instead of the
// target line: the goal's picture (a piece of the colour to collect, jelly, an item) and what is
// left of it, green once it is met. It reads the level controller and changes a label only when its
// value changed, so a still level costs it a few comparisons a frame. Paths: "<root>/LevelNumber",
// "<root>/Limit/Value", "<root>/Limit/Caption", "<root>/Score/Value",
// "<root>/Goal", "<root>/Goals/Goal1".."Goal2" (each "Icon" and "Value"), "<root>/Bar/Fill",
// "<root>/Bar/Star1".."Star3".

#include <array>
#include <cstdint>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace tb {

class Image;
class LevelController;
class Node;
class Text;

class LevelHud : public Component {
 public:
  static LevelHud* Build(Node* parent, LevelController& controller, Vec2 at);

 protected:
  void OnUpdate() override;

 private:
  void Refresh(bool force);

  Ref<LevelController> controller_;
  Ref<Text> level_;
  Ref<Text> limit_;
  Ref<Text> caption_;
  Ref<Text> score_;
  Ref<Text> goal_;
  Ref<Image> fill_;
  std::array<Ref<Image>, 3> stars_;
  struct GoalCounter {
    Ref<Image> icon;
    Ref<Text> value;
    int shown = -1;
  };
  std::array<GoalCounter, 2> goal_counters_;
  int shown_level_ = -1;
  uint64_t shown_texts_ = 0;
  int shown_limit_ = -1;
  int shown_score_ = -1;
  int shown_stars_ = -1;
};

}  // namespace tb
