/*
 * Checks where layout groups and scroll views put their children, mostly by exact local positions.
 * A position is a node's centre measured from its parent's centre with y growing upwards, so the
 * top edge of a box 600 high lies at y = 300. The layout tests build nodes under the fixture's
 * canvas, let a frame run the layout and read the positions back. The scroll tests share a
 * ready-made list of rows and move it by pointer input or by its normalized position.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/grid_layout_group.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/vertical_layout_group.h"
#include "tests/engine/ui/ui_fixture.h"

namespace tb {
namespace {

class UiLayoutTest : public testing::UiTest {
 protected:
  Node* AddBox(Node* parent, const std::string& name, Vec2 size) {
    Node* node = parent->AddChild(name);
    node->set_size(size);
    return node;
  }
  // Drops z, which the layout test checks on its own.
  static Vec2 At(const Node* node) { return {node->local_position().x, node->local_position().y}; }
};

TEST_F(UiLayoutTest, VerticalLayoutStacksActiveChildrenByAlignment) {
  Node* list = AddBox(canvas_, "List", {400, 1000});
  auto* layout = list->AddComponent<VerticalLayoutGroup>();
  // Four different paddings make a mixed-up side show in the numbers: the free area is 370 x 930
  // and its centre lies at (-5, 5), not at the origin.
  layout->set_padding({.left = 10, .right = 20, .top = 30, .bottom = 40});
  layout->set_spacing(5);
  Node* small = AddBox(list, "Small", {100, 100});
  AddBox(list, "Hidden", {100, 999})->SetActive(false);  // takes no room
  Node* wide = AddBox(list, "Wide", {300, 200});
  wide->set_local_position({0, 0, 7});

  // Upper left counts down from 500 - 30 = 470: Small's centre is at 420, Wide's at 470 - 100 - 5
  // - 100 = 265. Lower right counts up from -500 + 40 = -460: Wide is at -360, Small at -460 + 200
  // + 5 + 50 = -205. Each row is aligned across by its own width, so the x values differ.
  struct Case {
    const char* name;
    Alignment alignment;
    bool fit_height;
    Vec2 small_at, wide_at;
  } cases[] = {
      {"upper left", Alignment::kUpperLeft, false, {-140, 420}, {-40, 265}},
      {"middle centre", Alignment::kMiddleCenter, false, {-5, 107.5f}, {-5, -47.5f}},
      {"lower right", Alignment::kLowerRight, false, {130, -205}, {30, -360}},
      // Fitted around its rows (305 + padding 70), any vertical alignment reads the same.
      {"fitted", Alignment::kLowerLeft, true, {-140, 107.5f}, {-40, -47.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fitting overwrites the height, so every case starts again from 1000 whatever the order of
    // the table.
    list->set_size({400, 1000});
    layout->set_child_alignment(c.alignment);
    layout->set_fit_height(c.fit_height);
    Frame();
    EXPECT_EQ(At(small), c.small_at);
    EXPECT_EQ(At(wide), c.wide_at);
    EXPECT_EQ(wide->local_position().z, 7);
    EXPECT_EQ(list->size().y, c.fit_height ? 375 : 1000);
  }
}

TEST_F(UiLayoutTest, GridFillsRowsFromTheTopLeft) {
  // Child 4 tells the column counts apart: with three columns it sits in the second row at x =
  // -120 + 110 = -10, with two it opens the third row at y = 105 - 2 * 70 = -35.
  struct Case {
    const char* name;
    GridLayoutGroup::Constraint constraint;
    int columns_asked;
    int columns;
    std::vector<Vec2> expected;  // children 0, 4 and 6
  } cases[] = {
      // (340 + 10) / (100 + 10): three columns fit; rows 50 high, 20 apart, fitted: 190 high.
      {"flexible",
       GridLayoutGroup::Constraint::kFlexible,
       0,
       3,
       {{-120, 70}, {-10, 0}, {-120, -70}}},
      // Four rows: 260 high.
      {"two columns",
       GridLayoutGroup::Constraint::kFixedColumnCount,
       2,
       2,
       {{-120, 105}, {-120, -35}, {-120, -105}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The height of 10 is replaced by the fit, and the rows are then measured from the top of the
    // new height.
    Node* grid_node = AddBox(canvas_, c.name, {340, 10});
    auto* grid = grid_node->AddComponent<GridLayoutGroup>();
    grid->set_cell_size({100, 50});
    grid->set_spacing({10, 20});
    grid->set_constraint(c.constraint);
    grid->set_constraint_count(c.columns_asked);
    grid->set_fit_height(true);
    std::vector<Node*> cells;
    for (int i = 0; i < 8; ++i) cells.push_back(AddBox(grid_node, "Cell", {1, 1}));
    cells[7]->SetActive(false);
    Frame();
    EXPECT_EQ(grid->ColumnCount(), c.columns);
    EXPECT_EQ(cells[0]->size(), (Vec2{100, 50}));
    EXPECT_EQ(At(cells[0]), c.expected[0]);
    EXPECT_EQ(At(cells[4]), c.expected[1]);
    EXPECT_EQ(At(cells[6]), c.expected[2]);
    grid_node->SetActive(false);
  }
}

TEST_F(UiLayoutTest, SwitchedOffLayoutLeavesChildrenToTweensUntilSwitchedOn) {
  Node* center = AddBox(canvas_, "Center", {600, 1200});
  auto* grid = center->AddComponent<GridLayoutGroup>();
  grid->set_cell_size({600, 300});
  grid->set_spacing({0, 20});
  // Cells 300 high with gaps of 20 in a box 1200 high put the rows at 600 - 150 = 450, then 130
  // and -190.
  Node* rows[3] = {AddBox(center, "levelrewardEntry0", {}), AddBox(center, "levelrewardEntry1", {}),
                   AddBox(center, "levelrewardEntry2", {})};
  Frame();
  const Vec2 second_place = At(rows[1]);

  // A claimed row slides out while the rows below move up by hand.
  grid->set_enabled(false);
  rows[0]->set_local_position({-1300, At(rows[0]).y, 0});
  // One cell and one gap make 320, so this is the place row 0 had; a layout still running would
  // pull the row back to 130.
  rows[1]->set_local_position({0, second_place.y + 320, 0});
  Frame();
  EXPECT_EQ(At(rows[1]).y, second_place.y + 320);

  rows[0]->SetParent(nullptr);  // back to the pool
  grid->set_enabled(true);      // in place again at once, not a frame later
  EXPECT_EQ(At(rows[1]), (Vec2{0, 450}));
  EXPECT_EQ(At(rows[2]), (Vec2{0, 130}));

  rows[0]->SetParent(center);  // a row that comes back takes its room on the next frame
  Frame();
  // The returning row is now the last child, so it gets the third place instead of its old one at
  // 450.
  EXPECT_EQ(At(rows[0]).y, -190);
}

class ScrollViewTest : public UiLayoutTest {
 protected:
  // A 400 x 600 viewport at the origin holding ten rows of 100: 400 to scroll.
  ScrollViewTest() {
    scroll_node_ = AddBox(canvas_, "ScrollView", {400, 600});
    scroll_ = scroll_node_->AddComponent<ScrollView>();
    Node* viewport = AddBox(scroll_node_, "Viewport", {400, 600});
    content_ = AddBox(viewport, "Content", {400, 0});
    auto* layout = content_->AddComponent<VerticalLayoutGroup>();
    layout->set_fit_height(true);
    for (int i = 0; i < 10; ++i) AddButton(content_, "Row" + std::to_string(i), {}, {400, 100});
    scroll_->set_viewport(viewport);
    scroll_->set_content(content_);
    // Without inertia the offset after a drag is exactly the distance dragged, up to the ends.
    scroll_->set_inertia(false);
    // The content has no height until the layout has run, and the range of 1000 - 600 = 400
    // depends on it.
    Frame();
  }
  float ContentTop() const { return content_->local_position().y + content_->size().y / 2; }

  Node* scroll_node_;
  ScrollView* scroll_;
  Node* content_;
};

TEST_F(ScrollViewTest, DragScrollsWithinTheEnds) {
  EXPECT_EQ(content_->size().y, 1000);
  EXPECT_EQ(ContentTop(), 300);  // top row under the viewport's top edge
  EXPECT_EQ(scroll_->normalized_position().y, 1);

  // The cases share one scroll view, each starting where the last one ended: 300, then 2300 cut to
  // 400, back to 300, then -2700 cut to 0. The normalized position is 1 at the top and 0 at the
  // bottom: 1 - 300 / 400 = 0.25.
  struct Case {
    const char* name;
    float drag_up;
    float offset, normalized;
  } cases[] = {
      {"up 300", 300, 300, 0.25f},
      {"far past the bottom end", 2000, 400, 0},
      {"down 100", -100, 300, 0.25f},
      {"far past the top end", -3000, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DragPointer({0, 0}, {0, c.drag_up});
    EXPECT_EQ(scroll_->offset().y, c.offset);
    EXPECT_FLOAT_EQ(scroll_->normalized_position().y, c.normalized);
    EXPECT_EQ(ContentTop(), 300 + c.offset);
  }
  EXPECT_TRUE(clicks_.empty());  // every drag started on a row: none of them was a click
}

TEST_F(ScrollViewTest, RowsOutsideTheViewportCannotBeTapped) {
  Tap({0, 250});   // Row0
  Tap({0, -350});  // Row6 lies below the viewport's bottom edge
  scroll_->set_vertical_normalized_position(0);
  Frame();
  Tap({0, -250});  // the last row, now at the bottom of the viewport
  EXPECT_EQ(clicks_, (std::vector<std::string>{"Row0", "Row9"}));
}

TEST_F(ScrollViewTest, ShrinkingContentPullsTheScrollBack) {
  scroll_->set_vertical_normalized_position(0);
  EXPECT_EQ(scroll_->offset().y, 400);
  for (int i = 0; i < 7; ++i) content_->child(i)->SetActive(false);  // 300 left: fits
  // The content's height has to fall to 300 before the scroll range becomes 0; two frames leave
  // time for both steps.
  Frame();
  Frame();
  EXPECT_EQ(scroll_->offset().y, 0);
  EXPECT_EQ(ContentTop(), 300);
}

TEST_F(ScrollViewTest, InertiaGlidesOnAndStopsAtTheEnd) {
  scroll_->set_inertia(true);
  // Frames between the events spread the drag over time, which gives the release a speed to carry
  // on with.
  Input(InputEvent::Type::kPointerDown, {0, -200});
  Frame();
  Input(InputEvent::Type::kPointerMove, {0, -170});
  Frame();
  Input(InputEvent::Type::kPointerMove, {0, -140});
  Input(InputEvent::Type::kPointerUp, {0, -140});
  Frame();
  const float released_at = scroll_->offset().y;
  EXPECT_GT(released_at, 60);  // dragged 60, and already gliding in the frame of the release
  EXPECT_GT(scroll_->velocity().y, 0);
  Advance(0.2);
  EXPECT_GT(scroll_->offset().y, released_at);
  Advance(10);
  // Exactly 0, not merely small: a glide has to end. Where it ends is left open, as long as it
  // stays put within the range.
  EXPECT_EQ(scroll_->velocity().y, 0);
  const float rest = scroll_->offset().y;
  Advance(1);
  EXPECT_EQ(scroll_->offset().y, rest);
  EXPECT_LE(rest, 400);
}

TEST_F(UiLayoutTest, HorizontalScrollRunsFromTheLeftEnd) {
  Node* strip = AddBox(canvas_, "Strip", {400, 200});
  auto* scroll = strip->AddComponent<ScrollView>();
  scroll->set_vertical(false);
  scroll->set_horizontal(true);
  scroll->set_inertia(false);
  Node* content = AddBox(strip, "Content", {1000, 200});
  // With no viewport set, the strip's own box bounds the scrolling and leaves 1000 - 400 = 600 of
  // it.
  scroll->set_content(content);
  Frame();
  auto left_edge = [&] { return content->local_position().x - 500; };
  EXPECT_EQ(left_edge(), -200);

  DragPointer({0, 0}, {-300, 40});  // leftwards; the vertical part is ignored
  EXPECT_EQ(scroll->offset().x, 300);
  // Horizontally 0 is the left end, so 300 / 600 = 0.5.
  EXPECT_FLOAT_EQ(scroll->normalized_position().x, 0.5f);
  EXPECT_EQ(left_edge(), -500);
  EXPECT_EQ(content->local_position().y, 0);

  // Starts from offset 300, so the 1200 asked for is cut to 600.
  DragPointer({0, 0}, {-900, 0});
  EXPECT_EQ(scroll->offset().x, 600);
  EXPECT_EQ(left_edge() + 1000, 200);  // the right end on the viewport's right edge
}

}  // namespace
}  // namespace tb
