/*
 * Checks which counter a label shows, decided by its node's name, and when it reads that counter
 * again. The fixture installs a source of lambdas, some of which read its fields, so a test
 * changes a field and then runs time or shows the label again. A counter without a value leaves
 * the old text standing.
 */
#include "kit/labels/counter_label.h"

#include <gtest/gtest.h>

#include "engine/node.h"
#include "kit/resources/resources_keeper.h"
#include "kit/ui/layout.h"
#include "tests/harness/game_fixture.h"

namespace tb::testing {
namespace {

class CounterLabelTest : public GameTest {
 protected:
  void SetUp() override {
    canvas_ = ui::CanvasRoot("Canvas");
    CounterLabels::SetSource({
        .lives = [this] { return lives_; },
        .balance = [] { return int64_t{36}; },
        .coin = [] { return int64_t{1250}; },
        .level = [] { return int64_t{12}; },
        .red_packets = [this] { return red_packets_; },
        .invite = [this] { return invite_; },
    });
  }

  // Each label gets a row of its own, numbered by the canvas's child count, so equal label names
  // do not collide. The "-" stays visible if the name has no counter.
  Node* Label(const std::string& name, bool shadowed = false) {
    Node* parent =
        ui::AddGroup(canvas_, "Row" + std::to_string(canvas_->child_count()), {0, 0}, {200, 80});
    ui::AddLabel(parent, name, "-", {0, 0}, {200, 80},
                 {.shadow = shadowed ? Color{0, 0, 0, 0.5f} : Color{0, 0, 0, 0}});
    Node* label = parent->FindChild(name);
    label->AddComponent<CounterLabel>();
    return label;
  }

  Node* canvas_ = nullptr;
  int64_t lives_ = 3;
  // Empty means there is no red packet button, which differs from a count of 0.
  std::optional<int64_t> red_packets_ = 4;
  bool invite_ = true;
};

TEST_F(CounterLabelTest, EachNameShowsItsCounter) {
  struct Case {
    const char* name;
    const char* shows;
  };
  const Case cases[] = {
      {"Lifes", "3"},  {"Golds", "36"},       {"PlayerGoldtext", "36"}, {"GemsNum", "1250"},
      {"Level", "12"}, {"RedPacketNum", "4"}, {"RedPacketNum2", "4"},   {"Gold", "-"},
  };
  for (const Case& c : cases) {
    // Golds, GemsNum and Gold get a shadow, so both forms of label are read back. Gold is close to
    // a known name but matches none, and keeps its "-".
    Node* label = Label(c.name, /*shadowed=*/c.name[0] == 'G');
    Frame();
    EXPECT_EQ(ui::LabelText(*label), c.shows) << c.name;
  }
}

TEST_F(CounterLabelTest, RedPacketsNeedInvitationsOnTheFirstLabelAndTheButtonOnBoth) {
  // No frame runs before the fields change, so the 4 expected below is read as the component is
  // added.
  Node* first = Label("RedPacketNum");
  Node* second = Label("RedPacketNum2");
  invite_ = false;
  red_packets_ = 7;
  // One full period plus a frame, so that a refresh has surely happened.
  Advance(CounterLabels::kRefreshSeconds + kFrame);
  EXPECT_EQ(ui::LabelText(*first), "4") << "kept from before invitations closed";
  EXPECT_EQ(ui::LabelText(*second), "7");
  red_packets_.reset();
  invite_ = true;
  Advance(CounterLabels::kRefreshSeconds + kFrame);
  EXPECT_EQ(ui::LabelText(*first), "4") << "no button: nothing to show";
  EXPECT_EQ(ui::LabelText(*second), "7");
}

TEST_F(CounterLabelTest, RefreshesEveryHalfSecondEvenWhilePaused) {
  Node* label = Label("Lifes");
  Frame();
  lives_ = 2;
  world_.set_time_scale(0);
  // With game time stopped, 0.45 is short of the half second; 0.06 more makes 0.51 and passes it.
  Advance(0.45);
  EXPECT_EQ(ui::LabelText(*label), "3");
  Advance(0.06);
  EXPECT_EQ(ui::LabelText(*label), "2");
  label->parent()->SetActive(false);
  lives_ = 1;
  label->parent()->SetActive(true);
  // No frame has run since the label was hidden, so showing it must itself trigger the read.
  EXPECT_EQ(ui::LabelText(*label), "1") << "a label shown again is right at once";
}

TEST_F(CounterLabelTest, KitSourceReadsTheResourcesKeeper) {
  CounterLabels::SetSource(CounterSource::Kit());
  ResourceCounts& counts = ResourcesKeeper::Current().counts();
  counts.heartNum = 5;
  counts.balance = 77;
  counts.coin = 900;
  counts.gameNode = 31;
  EXPECT_EQ(CounterLabels::ValueFor("Lifes"), "5");
  EXPECT_EQ(CounterLabels::ValueFor("Golds"), "77");
  EXPECT_EQ(CounterLabels::ValueFor("GemsNum"), "900");
  EXPECT_EQ(CounterLabels::ValueFor("Level"), "31");
  // The kit's own source supplies no red packet count, so the name is known but has no value.
  EXPECT_EQ(CounterLabels::ValueFor("RedPacketNum2"), std::nullopt);
}

}  // namespace
}  // namespace tb::testing
