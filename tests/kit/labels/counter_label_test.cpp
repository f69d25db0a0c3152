/*
 * Checks a label that follows a counter by listening to it, so the text changes inside the write
 * itself. While hidden or disabled it leaves the text alone, and it reads the counter afresh when
 * it comes back. Binding again moves it to another counter, and a cloned label listens on its own.
 */
#include "kit/labels/counter_label.h"

#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/ui/text.h"
#include "kit/resources/counter.h"
#include "kit/ui/layout.h"
#include "tests/harness/game_fixture.h"

namespace tb::testing {
namespace {

class CounterLabelTest : public GameTest {
 protected:
  Node* Label(const Counter& counter, bool shadowed = false) {
    // Named by the number of children, so several labels in one test get rows of their own: Row0,
    // Row1 and so on.
    Node* row =
        ui::AddGroup(canvas_, "Row" + std::to_string(canvas_->child_count()), {0, 0}, {200, 80});
    // The dash is replaced when the counter is bound, so a label still showing it was not written.
    // The shadow is switched off by an alpha of 0.
    Node* label = &ui::AddLabel(row, "Count", "-", {0, 0}, {200, 80},
                                {.shadow = shadowed ? Color{0, 0, 0, 0.5f} : Color{0, 0, 0, 0}})
                       ->node();
    CounterLabel::Bind(*label, counter);
    return label;
  }

  Node* canvas_ = ui::CanvasRoot("Canvas");
};

// No frame runs between a change and the checks: the label is written by the change itself.
TEST_F(CounterLabelTest, ShowsItsCounterAtOnceAndInTheCallThatChangesIt) {
  Counter coins = 1250;
  for (bool shadowed : {false, true}) {
    SCOPED_TRACE(shadowed ? "shadowed" : "plain");
    Node* label = Label(coins, shadowed);
    EXPECT_EQ(ui::LabelText(*label), "1250");
    coins -= 250;
    EXPECT_EQ(ui::LabelText(*label), "1000");
    // Puts the value back for the second pass, which expects to begin at 1250.
    coins = 1250;
  }
}

TEST_F(CounterLabelTest, HiddenOrDisabledItKeepsItsTextAndShowsTheCounterWhenBack) {
  Counter lives = 3;
  Node* label = Label(lives);
  // Hides the row rather than the label, so the label must also notice when a parent is switched
  // off.
  label->parent()->SetActive(false);
  lives = 2;
  EXPECT_EQ(ui::LabelText(*label), "3");
  label->parent()->SetActive(true);
  EXPECT_EQ(ui::LabelText(*label), "2") << "shown again, it is right at once";

  auto& shown = label->Require<CounterLabel>();
  shown.set_enabled(false);
  ui::SetLabelText(*label, "7");  // a screen animating the number itself
  lives = 1;
  EXPECT_EQ(ui::LabelText(*label), "7");
  shown.set_enabled(true);
  // The counter wins over the 7 written from outside as soon as the label is enabled.
  EXPECT_EQ(ui::LabelText(*label), "1");
}

TEST_F(CounterLabelTest, BoundAnewItLeavesTheOldCounter) {
  Counter first = 1;
  Counter second = 20;
  Node* label = Label(first);
  label->Require<CounterLabel>().Bind(second);
  EXPECT_EQ(ui::LabelText(*label), "20");
  // A label still listening to the old counter would show 5 here.
  first = 5;
  EXPECT_EQ(ui::LabelText(*label), "20");
  second = 21;
  EXPECT_EQ(ui::LabelText(*label), "21");
}

TEST_F(CounterLabelTest, ACopyFollowsTheSameCounterAndTheOriginalKeepsFollowingIt) {
  Counter coins = 3;
  Node* label = Label(coins);
  // The whole row is cloned, and the label is then found by name inside the clone.
  Node* copy = label->parent()->CloneUnder(canvas_)->FindChild("Count");
  coins = 4;
  EXPECT_EQ(ui::LabelText(*copy), "4");
  Counter other = 9;
  // Binding the copy elsewhere must drop only the copy's listener; the original still goes to 5.
  copy->Require<CounterLabel>().Bind(other);
  coins = 5;
  EXPECT_EQ(ui::LabelText(*label), "5");
  EXPECT_EQ(ui::LabelText(*copy), "9");
}

}  // namespace
}  // namespace tb::testing
