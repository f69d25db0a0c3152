/*
 * Checks that a builder registered under a name can be run again and again, giving a separate node
 * tree per call under a chosen parent or at the scene root. SetUp registers the "Row" builder and
 * makes the canvas list_, and the tests then call Instantiate and read the result through node
 * paths such as "Title/Shadow". CloneUnder is the contrasting route: it copies an existing tree
 * without running the builder, so what only the builder wires up is absent from the copy.
 */
#include "kit/ui/prefabs.h"

#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "kit/ui/layout.h"
#include "tests/harness/game_fixture.h"

namespace tb::testing {
namespace {

// A list row as list screens make them: a picture, a shadowed title and a button that counts
// its own presses.
class RowCounter : public Component {
 public:
  int presses = 0;
};

class Prefab : public GameTest {
 protected:
  void SetUp() override {
    // Runs before each test, and a later registration replaces an earlier one, so a test that puts
    // its own builder under "Row" does not change what the next test gets.
    Prefabs::Register("Row", [](Node* parent) {
      Node* row = &ui::AddImage(parent, "Row", "row", {0, 0}, {800, 150})->node();
      auto* counter = row->AddComponent<RowCounter>();
      ui::AddLabel(row, "Title", "Gold", {-100, 0}, {400, 60},
                   {.size = 40, .shadow = {0, 0, 0, 0.5f}});
      Button* buy = ui::AddButton(row, "Buy", "button_green", "Buy", {290, 0}, {190, 104});
      // The lambda captures this row's own counter, so a press counts on the row this call built
      // and on no other.
      buy->on_click().AddListener(counter, [counter] { ++counter->presses; });
      return row;
    });
    list_ = ui::CanvasRoot("List");
  }

  Node* list_ = nullptr;
};

TEST_F(Prefab, EachInstanceIsBuiltWholeAndIndependent) {
  Node* first = Prefabs::Instantiate("Row", list_);
  Node* second = Prefabs::Instantiate("Row", list_);
  Frame();
  ASSERT_NE(first, second);
  EXPECT_EQ(list_->child_count(), 2u);
  for (Node* row : {first, second}) {
    EXPECT_EQ(row->parent(), list_);
    EXPECT_EQ(row->name(), "Row");
    EXPECT_EQ(row->Require<Image>().sprite(), "row");
    EXPECT_NE(row->Find("Title/Shadow"), nullptr);
    EXPECT_EQ(ui::LabelText(row->Get("Title")), "Gold");
  }
  ui::SetLabelText(first->Get("Title"), "Coins");
  EXPECT_EQ(ui::LabelText(first->Get("Title")), "Coins");
  EXPECT_EQ(first->Get("Title/Shadow").Require<Text>().text(), "Coins") << "the shadow follows";
  EXPECT_EQ(ui::LabelText(second->Get("Title")), "Gold") << "instances share nothing";

  // Listeners come with every instance, each bound to its own row.
  first->Get("Buy").Require<Button>().Click();
  EXPECT_EQ(first->Require<RowCounter>().presses, 1);
  EXPECT_EQ(second->Require<RowCounter>().presses, 0);
  second->Get("Buy").Require<Button>().Click();
  EXPECT_EQ(second->Require<RowCounter>().presses, 1);
}

TEST_F(Prefab, InstancesGoUnderAnyParentOrAtTheRoot) {
  Node* other = ui::CanvasRoot("Other");
  Node* here = Prefabs::Instantiate("Row", other->AddChild("Deep"));
  EXPECT_EQ(here->Path(), "Other/Deep/Row");
  // Counted after "Other" exists, so the row is the only root that may be added; a temporary
  // holder left in place would make it roots + 2.
  const size_t roots = world_.roots().size();
  Node* root = Prefabs::Instantiate("Row", nullptr);
  Frame();
  EXPECT_EQ(root->parent(), nullptr);
  EXPECT_EQ(world_.Find("Row"), root);
  EXPECT_EQ(world_.roots().size(), roots + 1) << "the holder of a root instance is gone";
}

TEST_F(Prefab, CloneOfAnInstanceCopiesStateButNotListeners) {
  Node* original = Prefabs::Instantiate("Row", list_);
  ui::SetLabelText(original->Get("Title"), "Lives");
  original->Require<RowCounter>().presses = 4;
  Node* copy = original->CloneUnder(list_);
  Frame();
  EXPECT_EQ(copy->name(), "Row");
  EXPECT_EQ(ui::LabelText(copy->Get("Title")), "Lives");
  EXPECT_EQ(copy->Require<RowCounter>().presses, 4);
  ui::SetLabelText(copy->Get("Title"), "Bomb");
  EXPECT_EQ(ui::LabelText(original->Get("Title")), "Lives");
  // Both counters stand at 4 here. The builder's listener points at the original's counter, so if
  // it had been copied too, this click would raise the original to 5.
  copy->Get("Buy").Require<Button>().Click();
  EXPECT_EQ(copy->Require<RowCounter>().presses, 4) << "a copy's owner adds its own listeners";
  EXPECT_EQ(original->Require<RowCounter>().presses, 4);
}

TEST_F(Prefab, UnknownNamesAndBadBuildersFailLoudly) {
  try {
    Prefabs::Instantiate("Nope", list_);
    // Reached only when nothing was thrown. The exception is caught by hand because its text has
    // to name the missing prefab.
    FAIL() << "an unknown prefab was made";
  } catch (const UnknownPrefab& e) {
    EXPECT_NE(std::string(e.what()).find("Nope"), std::string::npos);
  }
  // The returned "B" is a grandchild of the given parent, not its child, and a builder that
  // returns such a node is refused.
  Prefabs::Register("Stray", [](Node* parent) { return parent->AddChild("A")->AddChild("B"); });
  EXPECT_THROW(Prefabs::Instantiate("Stray", list_), std::logic_error);
  Prefabs::Register("Nothing", [](Node*) -> Node* { return nullptr; });
  const size_t roots = world_.roots().size();
  EXPECT_THROW(Prefabs::Instantiate("Nothing", nullptr), std::logic_error);
  Frame();
  EXPECT_EQ(world_.roots().size(), roots) << "a failed root instance leaves nothing behind";
}

TEST_F(Prefab, RegisteringANameAgainReplacesItsBuilder) {
  Prefabs::Register("Row", [](Node* parent) { return parent->AddChild("NewRow"); });
  EXPECT_EQ(Prefabs::Instantiate("Row", list_)->name(), "NewRow");
  EXPECT_TRUE(Prefabs::Has("Row"));
  EXPECT_FALSE(Prefabs::Has("Other"));
}

}  // namespace
}  // namespace tb::testing
