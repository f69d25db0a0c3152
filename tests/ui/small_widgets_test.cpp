/*
 * Runs two UI components in a simulated world and checks what they do to their nodes as time
 * passes. Each fixture builds its nodes in the world of the base class; the tests then step that
 * world with Frame() or Advance() and read back positions, angles and scales. The spinner is
 * tested both with one step a frame and with a turn that follows game time. The ticker tests also
 * count the world's tweens, to see that the scroll starts and stops with its element.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/node.h"
#include "engine/tween.h"
#include "engine/ui/text.h"
#include "tests/harness/world_fixture.h"
#include "ui/rotate_ani.h"
#include "ui/tool_tip.h"

namespace tb::testing {
namespace {

class SpinTest : public WorldTest {
 protected:
  RotateAni* Spinner(RotateAni::RotateDir dir, bool fixed_steps, float speed = 1) {
    node_ = world_.CreateNode("Spinner");
    // Three different scale values, so a fold along the wrong axis or a lost original size shows
    // up in the checks.
    node_->set_local_scale({2, 3, 1});
    auto* spin = node_->AddComponent<RotateAni>();
    spin->_RotateDir = dir;
    spin->isDeadLock = fixed_steps;
    spin->Speed = speed;
    return spin;
  }
  Node* node_ = nullptr;
};

TEST_F(SpinTest, FixedStepsAroundTheFacingAxisReach360AndThenShowZero) {
  RotateAni* spin = Spinner(RotateAni::RotateDir::Z, /*fixed_steps=*/true);
  // 360 steps of 1 degree, on frames of alternately 0.001 and 0.5 seconds. The wrap comes on the
  // step after 360, and that step shows 0, not 1.
  for (int i = 0; i < 360; ++i) Frame(i % 2 ? 0.5 : 0.001);  // the frame's length does not count
  EXPECT_FLOAT_EQ(spin->Z, 360);
  EXPECT_FLOAT_EQ(node_->local_rotation(), 360);
  Frame();
  EXPECT_FLOAT_EQ(spin->Z, 0);
  EXPECT_FLOAT_EQ(node_->local_rotation(), 0);
  EXPECT_EQ(node_->local_scale(), (Vec3{2, 3, 1})) << "a flat turn leaves the size alone";
}

TEST_F(SpinTest, FixedStepsTurnTheVerticalAxisTheOtherWay) {
  struct Case {
    RotateAni::RotateDir dir;
    float after_90;  // the angle after 90 steps
  };
  for (const Case c : {Case{.dir = RotateAni::RotateDir::X, .after_90 = 90},
                       Case{.dir = RotateAni::RotateDir::Y, .after_90 = -90},
                       Case{.dir = RotateAni::RotateDir::Z, .after_90 = 90}}) {
    RotateAni* spin = Spinner(c.dir, /*fixed_steps=*/true);
    for (int i = 0; i < 90; ++i) Frame();
    // Listed in enum order, because the case's direction is used as the index.
    const float angles[] = {spin->X, spin->Y, spin->Z};
    EXPECT_FLOAT_EQ(angles[static_cast<int>(c.dir)], c.after_90) << static_cast<int>(c.dir);
    node_->Destroy();
    Frame();
  }
}

TEST_F(SpinTest, VerticalAxisStepsWrapBelowMinus360) {
  // The steps give -90, -180, -270 and -360; the fifth shows 0 instead of -450.
  RotateAni* spin = Spinner(RotateAni::RotateDir::Y, /*fixed_steps=*/true, /*speed=*/90);
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_FLOAT_EQ(spin->Y, -360);
  Frame();
  EXPECT_FLOAT_EQ(spin->Y, 0);
}

// A quarter second at speed 1 is 90 degrees. A time scale of 0 holds that angle, and a quarter
// second at speed 2 adds 180, which makes 270.
TEST_F(SpinTest, SmoothTurnGoesOnceAroundASecondAtSpeedOneAndFollowsGameTime) {
  RotateAni* spin = Spinner(RotateAni::RotateDir::Z, /*fixed_steps=*/false);
  Frame(0);  // starts
  Advance(0.25);
  EXPECT_NEAR(node_->local_rotation(), 90, 1e-2);
  world_.set_time_scale(0);
  Advance(1);
  EXPECT_NEAR(node_->local_rotation(), 90, 1e-2);
  world_.set_time_scale(1);
  spin->Speed = 2;
  Advance(0.25);
  EXPECT_NEAR(node_->local_rotation(), 270, 1e-2);
}

// The height follows the cosine of the angle: 3 * cos(180) is -3 after half a turn, and 3 *
// cos(270) is 0 after three quarters. The width and the node's own rotation stay as they were.
TEST_F(SpinTest, ATurnAboutAnAxisInThePlaneFoldsTheElementAlongIt) {
  Spinner(RotateAni::RotateDir::X, /*fixed_steps=*/false);
  Frame(0);
  Advance(0.5);  // half a turn: upside down
  EXPECT_NEAR(node_->local_scale().y, -3, 1e-2);
  EXPECT_NEAR(node_->local_scale().x, 2, 1e-4);
  Advance(0.25);  // edge on
  EXPECT_NEAR(node_->local_scale().y, 0, 1e-2);
  EXPECT_NEAR(node_->local_rotation(), 0, 1e-4);
}

class TickerTest : public WorldTest {
 protected:
  TickerTest() {
    panel_ = world_.CreateNode("Notice");
    label_ = panel_->AddChild("Text");
    // A height other than 0, so the tests can tell that the scroll moves x alone.
    label_->set_local_position({0, 12, 0});
    label_->AddComponent<Text>()->set_text("Cash out daily!");
    ticker_ = panel_->AddComponent<ToolTip>();
  }
  float LabelX() const { return label_->local_position().x; }

  Node* panel_ = nullptr;
  Node* label_ = nullptr;
  ToolTip* ticker_ = nullptr;
};

// The first checks run before any frame of the test, so adding the component must already put the
// label at 450. A lap covers 940 units in 3 seconds; at an even pace the tolerance of 30 units is
// about a tenth of a second.
TEST_F(TickerTest, ScrollsFromRightToLeftInThreeSecondsAndStartsAgainForEver) {
  EXPECT_FLOAT_EQ(LabelX(), 450);
  EXPECT_FLOAT_EQ(label_->local_position().y, 12);
  EXPECT_EQ(world_.tweens().endless(), 1u) << "decoration: the loop draws it at its own rate";
  for (int lap = 0; lap < 4; ++lap) {
    Advance(1.5);
    EXPECT_GT(LabelX(), -490) << "lap " << lap;
    EXPECT_LT(LabelX(), 450) << "lap " << lap;
    Advance(1.5);
    // A lap ends at the left and the next begins at once from the right.
    EXPECT_TRUE(std::fabs(LabelX() - 450) < 30 || std::fabs(LabelX() + 490) < 1) << LabelX();
  }
  Advance(0.1);
  EXPECT_GT(LabelX(), 300) << "back near the right";
  EXPECT_FLOAT_EQ(label_->local_position().y, 12);
}

TEST_F(TickerTest, HidingStopsItAndShowingStartsItFromTheRight) {
  Advance(1);
  panel_->SetActive(false);
  const float stopped = LabelX();
  Advance(5);
  EXPECT_FLOAT_EQ(LabelX(), stopped);
  EXPECT_EQ(world_.tweens().size(), 0u);
  panel_->SetActive(true);
  // No frame has run since SetActive(true), so showing the panel itself must reset the position.
  EXPECT_FLOAT_EQ(LabelX(), 450);
  Advance(1);
  EXPECT_LT(LabelX(), 450);
}

TEST_F(TickerTest, DestroyedWithItsElementLeavesNoMoveBehind) {
  Advance(1);
  panel_->Destroy();
  Frame();
  // Longer than a whole lap of 3 seconds, so a tween that outlived the label would run its course
  // here.
  Advance(4);
  EXPECT_EQ(world_.tweens().size(), 0u);
}

}  // namespace
}  // namespace tb::testing
