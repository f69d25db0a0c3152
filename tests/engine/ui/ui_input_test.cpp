/*
 * Feeds pointer and back-key events to a world and checks which buttons click. The fixture's
 * buttons write their name to `clicks_`, so the list shows what was hit and how often. Events wait
 * in the world's queue until Frame() runs, so results are read after a frame. The table-driven
 * tests keep one world for all their cases: a loop has to undo what the last case changed and
 * clear `clicks_` before it taps.
 */
#include "engine/ui/ui_input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/back_key.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

namespace tb {
namespace {

using Clicks = std::vector<std::string>;

class UiInputTest : public testing::UiTest {};

TEST_F(UiInputTest, TapGoesToTheTopmostButtonUnderIt) {
  AddButton(canvas_, "A", {0, 0});
  AddButton(canvas_, "B", {150, 0});  // later sibling: drawn over A where they overlap
  Button* c = AddButton(canvas_, "C", {0, 400});
  AddPicture(&c->node(), "Icon", {-50, 0}, {60, 60});  // a picture on a button is part of it
  Node* label = c->node().AddChild("Label");
  label->set_size({200, 100});
  label->AddComponent<Text>();             // texts let taps through by default
  Node* bare = canvas_->AddChild("Bare");  // a button with nothing drawn still has its area
  // No size is set here, and the tap at {30, -620} lands 30 off this centre in x and 20 in y, so
  // the node's default size must reach that far.
  bare->set_local_position({0, -600, 0});
  bare->AddComponent<Button>()->on_click().AddUnboundListener(
      [this] { clicks_.push_back("Bare"); });

  // A covers x -100..100 and B x 50..250, so x 80 lies in both, -80 only in A and 220 only in B.
  // The point {-100, 50} is exactly a corner of A: the border counts as inside.
  struct Case {
    const char* name;
    Vec2 point;
    Clicks expected;
  } cases[] = {
      {"only A", {-80, 0}, {"A"}},        {"overlap of A and B", {80, 0}, {"B"}},
      {"only B", {220, 0}, {"B"}},        {"icon on C", {-50, 400}, {"C"}},
      {"label over C", {60, 400}, {"C"}}, {"edge of A", {-100, 50}, {"A"}},
      {"nothing", {0, -300}, {}},         {"button without a picture", {30, -620}, {"Bare"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clicks_.clear();
    Tap(c.point);
    EXPECT_EQ(clicks_, c.expected);
  }
}

TEST_F(UiInputTest, ANonButtonGraphicOnTopBlocksTheTap) {
  AddButton(canvas_, "Play", {0, 0});
  Node* overlay = AddPicture(canvas_, "LoadingPanel", {0, 0}, {1080, 1920});
  auto* picture = overlay->GetComponent<Image>();

  struct Case {
    const char* name;
    std::function<void()> set_up;
    Clicks expected;
  } cases[] = {
      {"overlay shown", [] {}, {}},
      {"overlay hidden", [&] { overlay->SetActive(false); }, {"Play"}},
      {"picture disabled", [&] { picture->set_enabled(false); }, {"Play"}},
      {"not a raycast target", [&] { picture->set_raycast_target(false); }, {"Play"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case flips at most one of these three switches, so all are put back first; otherwise a
    // hidden overlay would let the later cases pass without testing their own switch.
    overlay->SetActive(true);
    picture->set_enabled(true);
    picture->set_raycast_target(true);
    c.set_up();
    clicks_.clear();
    Tap({0, 0});
    EXPECT_EQ(clicks_, c.expected);
  }
}

TEST_F(UiInputTest, HiddenDisabledOrBlockedButtonsGetNoClick) {
  Button* below = AddButton(canvas_, "Below", {0, 0});
  Node* panel = canvas_->AddChild("Panel");
  Button* top = AddButton(panel, "Top", {0, 0});

  struct Case {
    const char* name;
    std::function<void()> set_up;
    Clicks expected;
  } cases[] = {
      {"all usable", [] {}, {"Top"}},
      {"top hidden", [&] { top->node().SetActive(false); }, {"Below"}},
      {"parent of top hidden", [&] { panel->SetActive(false); }, {"Below"}},
      // A button that is not clickable still covers what lies below it.
      {"top not interactable", [&] { top->set_interactable(false); }, {}},
      {"both not interactable",
       [&] {
         // With Top hidden the tap gets down to Below, which takes it but gives no click.
         top->node().SetActive(false);
         below->set_interactable(false);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (Button* b : {below, top}) {
      b->node().SetActive(true);
      b->set_interactable(true);
    }
    panel->SetActive(true);
    c.set_up();
    clicks_.clear();
    Tap({0, 0});
    EXPECT_EQ(clicks_, c.expected);
  }
}

// Inner's picture still lies under the finger, but as a child of Outer it counts as part of that
// button. Disabling the component thus differs from set_interactable(false), which keeps the tap
// and clicks nothing.
TEST_F(UiInputTest, DisabledButtonComponentPassesTheTapToTheButtonAroundIt) {
  Button* outer = AddButton(canvas_, "Outer", {0, 0}, {400, 400});
  Button* inner = AddButton(&outer->node(), "Inner", {0, 0});
  inner->set_enabled(false);
  Tap({0, 0});
  EXPECT_EQ(clicks_, Clicks{"Outer"});
}

TEST_F(UiInputTest, CanvasesStackByLayerThenByTreeOrder) {
  using L = DrawLayer;
  struct Case {
    const char* name;
    DrawLayer first_layer, second_layer;
    Clicks expected;
  } cases[] = {
      {"second higher", L::kScreen, L::kShop, {"Second"}},
      {"first higher", L::kRetry, L::kShop, {"First"}},
      {"equal: later in tree on top", L::kLevelMenus, L::kLevelMenus, {"Second"}},
      {"the lowest layers", L::kOverScreen, L::kScreen, {"First"}},
  };
  canvas_->SetActive(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* first = AddCanvas("FirstCanvas", c.first_layer);
    Node* second = AddCanvas("SecondCanvas", c.second_layer);
    AddButton(first, "First", {0, 0});
    AddButton(second, "Second", {0, 0});
    clicks_.clear();
    Tap({0, 0});
    EXPECT_EQ(clicks_, c.expected);
    // Canvases left standing would compete for the next tap: "First" in kRetry would win over the
    // kLevelMenus pair, where "Second" is expected.
    first->Destroy();
    second->Destroy();
    Frame();
  }
}

TEST_F(UiInputTest, NestedCanvasIsALayerOfItsOwn) {
  Node* popup_layer = canvas_->AddChild("Popups");
  popup_layer->set_size({1080, 1920});
  auto* popup_canvas = popup_layer->AddComponent<Canvas>();
  popup_canvas->set_layer(DrawLayer::kShop);
  canvas_->Require<Canvas>().set_layer(DrawLayer::kLevelMenus);
  // Popup reaches y -150..150 and Later only -50..50, so y 0 tests which one is on top, while y 80
  // and 100 can hit Popup alone.
  AddButton(popup_layer, "Popup", {0, 0}, {200, 300});
  AddButton(canvas_, "Later", {0, 0});  // later in the tree, but in the lower layer

  Tap({0, 0});
  EXPECT_EQ(clicks_, Clicks{"Popup"});

  popup_canvas->set_layer(DrawLayer::kScreen);
  clicks_.clear();
  Tap({0, 0});
  EXPECT_EQ(clicks_, Clicks{"Later"});

  // Disabled, it is part of the layer around it again, where "Later" lies on top of it.
  popup_canvas->set_enabled(false);
  // The higher layer is set while the canvas is disabled, to show that it then has no effect: tree
  // order decides.
  popup_canvas->set_layer(DrawLayer::kShop);
  clicks_.clear();
  Tap({0, 0});
  EXPECT_EQ(clicks_, Clicks{"Later"});
  clicks_.clear();
  Tap({0, 100});  // only the popup's button reaches here
  EXPECT_EQ(clicks_, Clicks{"Popup"});

  // An enabled nested layer still lies inside a mask around it.
  popup_canvas->set_enabled(true);
  canvas_->AddComponent<RectMask>();
  // The mask now ends at y 50. The tap at y 80 is inside Popup's own area but outside the mask, so
  // it hits nothing, although Popup's canvas is back in the higher layer.
  canvas_->set_size({100, 100});
  clicks_.clear();
  Tap({0, 80});
  EXPECT_EQ(clicks_, Clicks{});
}

TEST_F(UiInputTest, HitAreasFollowRotationAndScale) {
  Node* holder = canvas_->AddChild("Holder");
  holder->set_local_position({100, 0, 0});
  Button* button = AddButton(holder, "Wide", {0, 0}, {200, 60});  // x -100..100, y -30..30

  // The holder stands at x 100, so the plain button covers x 0..200, y -30..30. Turned by 90 it
  // covers x 70..130, y -100..100. Turned by 45, a point 90 to the right is about 64 off along
  // each of the button's axes, past the half height of 30. Scale 2 gives x -100..300; the holder
  // at half gives x 50..150, y -15..15. Scale 0 leaves no area, so even the centre misses.
  struct Case {
    const char* name;
    float rotation;
    Vec3 scale, holder_scale;
    Vec2 point;
    bool hit;
  } cases[] = {
      {"plain, inside", 0, {1, 1, 1}, {1, 1, 1}, {190, 0}, true},
      {"plain, above", 0, {1, 1, 1}, {1, 1, 1}, {100, 50}, false},
      {"turned 90: tall now", 90, {1, 1, 1}, {1, 1, 1}, {100, 90}, true},
      {"turned 90: no longer wide", 90, {1, 1, 1}, {1, 1, 1}, {190, 0}, false},
      {"turned 45: corner cut", 45, {1, 1, 1}, {1, 1, 1}, {190, 0}, false},
      {"scaled 2", 0, {2, 2, 1}, {1, 1, 1}, {290, 0}, true},
      {"parent scaled half", 0, {1, 1, 1}, {0.5f, 0.5f, 1}, {160, 0}, false},
      {"parent scaled half, inside", 0, {1, 1, 1}, {0.5f, 0.5f, 1}, {140, 10}, true},
      {"scaled to zero", 0, {0, 0, 1}, {1, 1, 1}, {100, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    button->node().set_local_rotation(c.rotation);
    button->node().set_local_scale(c.scale);
    holder->set_local_scale(c.holder_scale);
    clicks_.clear();
    Tap(c.point);
    EXPECT_EQ(clicks_.size(), c.hit ? 1u : 0u);
  }
}

TEST_F(UiInputTest, ClickNeedsDownAndUpOnTheSameButton) {
  Button* a = AddButton(canvas_, "A", {0, 0});
  AddButton(canvas_, "B", {0, 300});

  // The press gets a frame of its own so that pressed() can be seen before the release.
  Input(InputEvent::Type::kPointerDown, {0, 0});
  Frame();
  EXPECT_TRUE(a->pressed());
  Input(InputEvent::Type::kPointerMove, {10, 5});  // within the drag threshold, still on A
  Input(InputEvent::Type::kPointerUp, {10, 5});
  Frame();
  EXPECT_FALSE(a->pressed());
  EXPECT_EQ(clicks_, Clicks{"A"});

  clicks_.clear();
  // Down on A and up on B clicks neither, and A must still let go of its pressed state.
  Input(InputEvent::Type::kPointerDown, {0, 0});
  Input(InputEvent::Type::kPointerUp, {0, 300});
  Frame();
  EXPECT_EQ(clicks_, Clicks{});
  EXPECT_FALSE(a->pressed());

  // Made unclickable while held: the release does nothing.
  Input(InputEvent::Type::kPointerDown, {0, 0});
  Frame();
  // The button is interactable again by the time of the release, so checking the flag only then
  // would click. Switching it off has to end the press for good.
  a->set_interactable(false);
  a->set_interactable(true);
  Input(InputEvent::Type::kPointerUp, {0, 0});
  Frame();
  EXPECT_EQ(clicks_, Clicks{});
}

TEST_F(UiInputTest, ListenersMayChangeTheListWhileAClickRuns) {
  Button* retry = AddButton(canvas_, "Retry", {0, 0});
  // Drops the fixture's own listener, which would write "Retry" to `clicks_` and add to the
  // listener count.
  retry->on_click().RemoveAllListeners();
  int replaced = 0;
  // The way a panel rebinds its one button: clear everything, add exactly one.
  retry->on_click().AddUnboundListener([&] {
    // The running listener removes itself here and still uses its captures on the next line, so it
    // has to stay alive until it returns.
    retry->on_click().RemoveAllListeners();
    retry->on_click().AddUnboundListener([&] { ++replaced; });
  });
  retry->on_click().AddUnboundListener([&] { clicks_.push_back("old"); });
  Tap({0, 0});
  EXPECT_EQ(clicks_, Clicks{});  // removed by the first listener before its turn
  EXPECT_EQ(replaced, 0);        // added during the click: runs from the next one
  EXPECT_EQ(retry->on_click().listener_count(), 1u);
  Tap({0, 0});
  EXPECT_EQ(replaced, 1);
}

TEST_F(UiInputTest, BackKeyReachesEveryLiveListenerInOrder) {
  struct Menu : Component {};
  std::vector<std::string> log;
  // Captured by reference in the listener below and set further down, which must happen before the
  // first press.
  Menu* hidden = nullptr;
  // Opens "Hidden" on every press: a menu opened by the press must not take the same press.
  BackKeyOf(world_).Add(nullptr, [&] { hidden->node().SetActive(true); });
  auto menu = [&](const std::string& name) {
    Menu* m = canvas_->AddChild(name)->AddComponent<Menu>();
    // The menu is passed as the listener's owner: an inactive owner is skipped and a destroyed one
    // loses its listener. The callback holds a plain pointer to the menu, so it must not run once
    // the menu is gone.
    BackKeyOf(world_).Add(m, [&log, m, name] {
      log.push_back(name);
      m->node().SetActive(false);
    });
    return m;
  };
  Menu* settings = menu("Settings");
  menu("Shop");
  hidden = menu("Hidden");
  Menu* gone = menu("Gone");
  hidden->node().SetActive(false);
  gone->node().Destroy();
  Frame();

  Input(InputEvent::Type::kBack);
  Frame();
  // The listener without an owner was added first and has already shown Hidden when the menus'
  // turn comes. Who hears a press must therefore be settled before the first listener runs.
  EXPECT_EQ(log, (std::vector<std::string>{"Settings", "Shop"}));
  EXPECT_FALSE(settings->node().active_self());
  // The four are the listener without an owner, Settings, Shop and Hidden; being inactive does not
  // remove a listener.
  EXPECT_EQ(BackKeyOf(world_).size(), 4u);  // the destroyed menu's listener is dropped

  log.clear();
  // Settings and Shop hid themselves on the first press, so Hidden is the only menu left to
  // answer.
  Input(InputEvent::Type::kBack);
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"Hidden"}));
}

}  // namespace
}  // namespace tb
