/*
 * Runs MenuAnimation on a small menu with one card and counts how often it reports its pause point
 * and its end. Showing the menu node starts the animation and hiding it stops it, so the tests
 * steer it mostly with SetActive and then advance the clock by the published durations plus or
 * minus a small margin. Menu() must come first in a test, as it creates the nodes and connects the
 * counters.
 */
#include "kit/menus/menu_animation.h"

#include <gtest/gtest.h>

#include "engine/node.h"
#include "kit/ui/layout.h"
#include "tests/harness/game_fixture.h"

namespace tb::testing {
namespace {

class Animation : public GameTest {
 protected:
  // A hidden menu with a card, as the menus are built.
  MenuAnimation* Menu(MenuAnimation::Kind kind) {
    menu_ = ui::Screen(ui::CanvasRoot("CanvasGlobal"), "Menu");
    card_ = ui::AddGroup(menu_, "Image", {0, 40}, {900, 1000});
    // Hidden before the component is added, so the animation starts with the test's own
    // SetActive(true) and not while the menu is being put together.
    menu_->SetActive(false);
    auto* animation = menu_->AddComponent<MenuAnimation>(kind, card_);
    animation->finished.AddUnboundListener([this] { ++finished_; });
    animation->pause_point.AddUnboundListener([this] { ++paused_; });
    return animation;
  }

  Node* menu_ = nullptr;
  Node* card_ = nullptr;
  int finished_ = 0;
  int paused_ = 0;
};

TEST_F(Animation, EachKindFinishesOnceAtItsEndAndLeavesThePartAtRest) {
  for (auto kind :
       {MenuAnimation::Kind::kPopIn, MenuAnimation::Kind::kBanner, MenuAnimation::Kind::kWord}) {
    SCOPED_TRACE(static_cast<int>(kind));
    finished_ = 0;
    MenuAnimation* animation = Menu(kind);
    menu_->SetActive(true);
    EXPECT_TRUE(animation->playing());
    // Stops 0.05 seconds short of the end. The next step of 0.1 carries it just past, and three
    // more seconds show that the end is not reported again.
    Advance(animation->duration() - 0.05);
    EXPECT_EQ(finished_, 0);
    Advance(0.1);
    EXPECT_EQ(finished_, 1);
    EXPECT_FALSE(animation->playing());
    Advance(3);
    EXPECT_EQ(finished_, 1);
    // A word ends shrunk to 0.05 of its size and a popped-in card at full size. The banner's scale
    // is not checked.
    if (kind != MenuAnimation::Kind::kBanner) {
      EXPECT_NEAR(card_->local_scale().x, kind == MenuAnimation::Kind::kWord ? 0.05f : 1.f, 1e-3);
    }
    menu_->SetActive(false);
    EXPECT_EQ(card_->local_position().y, 40) << "back at rest once hidden";
    EXPECT_EQ(card_->local_scale().x, 1);
    // Menu() makes a new CanvasGlobal on each round, so the old canvas goes first, and the frame
    // lets the removal take effect.
    menu_->parent()->Destroy();
    Frame();
  }
}

TEST_F(Animation, RunsOnAFrozenGameClock) {
  Menu(MenuAnimation::Kind::kPopIn);
  // A time scale of zero stops game time, so the animation can only finish if it runs on unscaled
  // time.
  world_.set_time_scale(0);
  menu_->SetActive(true);
  Advance(MenuAnimation::kPopInSeconds + 0.05);
  EXPECT_EQ(finished_, 1);
}

TEST_F(Animation, HidingMidwayStopsWithoutFinishingAndShowingAgainStartsOver) {
  MenuAnimation* animation = Menu(MenuAnimation::Kind::kBanner);
  menu_->SetActive(true);
  // Just past the slide-in, so the banner is resting at its pause point when it is hidden.
  Advance(MenuAnimation::kSlideInSeconds + 0.05);
  EXPECT_EQ(paused_, 1);
  menu_->SetActive(false);
  Advance(5);
  EXPECT_EQ(finished_, 0) << "the pause of the stopped banner does not go on";
  EXPECT_EQ(card_->local_position().x, 0);
  menu_->SetActive(true);
  // Read without advancing a frame: showing the menu must put the card at its starting place at
  // once, or it would flash in the middle.
  EXPECT_GT(card_->local_position().x, 1000) << "slides in from the right again";
  Advance(animation->duration() + 0.05);
  EXPECT_EQ(paused_, 2);
  EXPECT_EQ(finished_, 1);
}

TEST_F(Animation, AHeldBannerWaitsAtItsPausePointUntilResumed) {
  MenuAnimation* animation = Menu(MenuAnimation::Kind::kBanner);
  animation->set_hold_at_pause_point(true);
  // Resume before the pause point answers false and must not be remembered, or the banner would
  // run on later without waiting.
  EXPECT_FALSE(animation->Resume()) << "not there yet";
  menu_->SetActive(true);
  Advance(10);
  EXPECT_EQ(paused_, 1);
  EXPECT_TRUE(animation->waiting_at_pause_point());
  EXPECT_EQ(finished_, 0);
  EXPECT_NEAR(card_->local_position().x, 0, 1e-3) << "in the middle of the screen";
  int then = 0;
  // The callback given to Resume runs once, by the time the slide-out has ended.
  EXPECT_TRUE(animation->Resume([&] { ++then; }));
  Advance(MenuAnimation::kSlideOutSeconds + 0.05);
  EXPECT_EQ(finished_, 1);
  EXPECT_EQ(then, 1);
}

}  // namespace
}  // namespace tb::testing
