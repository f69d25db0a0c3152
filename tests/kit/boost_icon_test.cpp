/*
 * Checks the boost buttons against the three places they touch: the stock in the resources keeper,
 * the lists in BoostChoices and the running level. In play, a tap uses a boost at once, takes one
 * from the stock and counts a spend; before a level, a tap only switches a choice on or off. With
 * nothing in stock both roles go to the shop hook, which the fixture replaces with one that
 * records the offer and keeps the callback. Tests play the shop by adding stock and then calling
 * it.
 */
#include "kit/boosts/boost_icon.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "kit/boosts/boost_choices.h"
#include "kit/level/level_controller.h"
#include "kit/resources/resources_keeper.h"
#include "tests/harness/game_fixture.h"

namespace tb::testing {
namespace {

// Keeps the levels from being won by score while boosts are tried out.
constexpr int kUnreachable = 100000000;

LevelData Level(LimitType type) {
  LevelData data;
  data.level = 4;
  data.seed = 555;
  data.limitType = static_cast<int32_t>(type);
  // 20 moves or 60 seconds, depending on what the level counts.
  data.limit = type == LimitType::kMoves ? 20 : 60;
  data.stars = {kUnreachable, kUnreachable + 1, kUnreachable + 2};
  return data;
}

class BoostIconTest : public GameTest {
 protected:
  void SetUp() override {
    canvas_ = world_.CreateNode("Canvas");
    canvas_->set_size({1080, 1920});
    canvas_->AddComponent<Canvas>();
    c_ = world_.CreateNode("LevelController")->AddComponent<LevelController>();
    // Stands in for the shop: nothing is sold here, so a test decides itself when the purchase
    // happens by calling bought_.
    c_->boost_shop.Set(c_, [this](BoostType kind, std::function<void()> bought) {
      offered_.push_back(kind);
      bought_ = std::move(bought);
    });
  }
  ResourcesKeeper& keeper() { return ResourcesKeeper::Current(); }
  BoostChoices& choices() { return BoostChoices::Current(); }

  Node* canvas_ = nullptr;
  LevelController* c_ = nullptr;
  std::vector<BoostType> offered_;
  std::function<void()> bought_;
};

TEST_F(BoostIconTest, EachUseInPlayTakesOneFromTheStockAndCountsOneSpend) {
  struct Case {
    BoostType kind;
    // The kind of level matters: extra time can be used only where time is counted, so that case
    // runs on a time level.
    LimitType level;
    int spend_index;
  };
  const Case cases[] = {{BoostType::kExtraMoves, LimitType::kMoves, 0},
                        {BoostType::kExtraTime, LimitType::kTime, 1},
                        {BoostType::kBomb, LimitType::kMoves, 2},
                        {BoostType::kExplodeArea, LimitType::kMoves, 3},
                        {BoostType::kFreeMove, LimitType::kMoves, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(BoostIcon::KindName(c.kind));
    ASSERT_TRUE(c_->SelectLevelData(Level(c.level)));
    c_->StartGame();
    // The choices and the stock carry over from one case to the next, so the spends are cleared
    // and the stock is brought to 2 whatever it was: from 0 it adds 2, from 3 it adds -1.
    choices().ClearSpends();
    keeper().AddBoost(c.kind, 2 - keeper().Count(c.kind));
    BoostIcon* icon = BoostIcon::Build(canvas_, c.kind, BoostIcon::Role::kInPlay, {0, 0});
    Frame();
    Tap(std::string("Canvas/Boost_") + BoostIcon::KindName(c.kind));
    EXPECT_EQ(keeper().Count(c.kind), 1);
    // The whole list is compared, so a spend counted in a second slot would fail as well.
    std::vector<int> expected(BoostChoices::kSpends, 0);
    expected[c.spend_index] = 1;
    EXPECT_EQ(choices().spends(), expected);
    EXPECT_EQ(icon->node().Get("Count/Value").Require<Text>().text(), "1");
    icon->node().Destroy();
    Frame();
  }
}

// No frame runs between a change of the stock and the check: the badge follows the change itself.
TEST_F(BoostIconTest, EachBadgeShowsItsStockInTheCallThatChangesIt) {
  for (int k = 0; k < kBoostTypeCount; ++k) {
    const auto kind = static_cast<BoostType>(k);
    Counter* stock = keeper().StockOf(kind);
    // Skips kinds without a stock, and the two gold kinds, for which no button is built here.
    if (!stock || kind == BoostType::kGold || kind == BoostType::kGoldBar) continue;
    SCOPED_TRACE(BoostIcon::KindName(kind));
    for (const BoostIcon::Role role : {BoostIcon::Role::kPreLevel, BoostIcon::Role::kInPlay}) {
      *stock = 0;
      BoostIcon* icon = BoostIcon::Build(canvas_, kind, role, {0, 0});
      // Held by reference, so the checks read the live label; it is not used after the icon is
      // destroyed.
      const Text& badge = icon->node().Get("Count/Value").Require<Text>();
      // A plus sign takes the place of the number 0.
      EXPECT_EQ(badge.text(), "+");
      keeper().AddBoost(kind, 3);
      EXPECT_EQ(badge.text(), "3");
      *stock = 0;
      EXPECT_EQ(badge.text(), "+");
      icon->node().Destroy();
      Frame();
    }
  }
}

TEST_F(BoostIconTest, AnEmptyStockOffersTheShopAndABoughtBoostIsUsedAndCounted) {
  ASSERT_TRUE(c_->SelectLevelData(Level(LimitType::kMoves)));
  c_->StartGame();
  BoostIcon::Build(canvas_, BoostType::kExtraMoves, BoostIcon::Role::kInPlay, {0, 0});
  Frame();
  const int moves = c_->moves_left();
  Tap("Canvas/Boost_ExtraMoves");
  EXPECT_EQ(offered_, std::vector<BoostType>{BoostType::kExtraMoves});
  // Offering the shop must not count as a use, and the level must be unchanged until the purchase
  // is reported.
  EXPECT_EQ(choices().spent(BoostType::kExtraMoves), 0);
  EXPECT_EQ(c_->moves_left(), moves);
  // The shop sold a pack and calls back.
  keeper().AddBoost(BoostType::kExtraMoves, 3);
  // Runs the use that was put off: one of the 3 bought goes straight into the level, which leaves
  // 2.
  bought_();
  EXPECT_EQ(keeper().Count(BoostType::kExtraMoves), 2);
  EXPECT_EQ(choices().spent(BoostType::kExtraMoves), 1);
  EXPECT_EQ(c_->moves_left(), moves + LevelController::kExtraMovesPerBoost);
}

TEST_F(BoostIconTest, PreLevelTogglesWriteTheirChoiceAndNeedStock) {
  struct Case {
    BoostType kind;
    int index;
  };
  const Case cases[] = {
      {BoostType::kMulticolorCandy, 0}, {BoostType::kStripes, 1}, {BoostType::kMarmalade, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(BoostIcon::KindName(c.kind));
    // Each pass starts without choices or recorded offers, so the comparisons below see this kind
    // alone.
    choices().ClearChoices();
    offered_.clear();
    BoostIcon* icon = BoostIcon::Build(canvas_, c.kind, BoostIcon::Role::kPreLevel, {0, 0});
    const std::string path = std::string("Canvas/Boost_") + BoostIcon::KindName(c.kind);
    Frame();
    // None in stock: the shop is offered and nothing is chosen.
    Tap(path);
    EXPECT_EQ(offered_, std::vector<BoostType>{c.kind});
    EXPECT_EQ(choices().choices()[c.index], 0);
    keeper().AddBoost(c.kind, 1);
    // The purchase finishes the tap that led to the shop, so the boost ends up chosen without
    // another tap.
    bought_();
    EXPECT_EQ(choices().choices()[c.index], 1);
    EXPECT_TRUE(Visible(path + "/Check"));
    // One in stock is enough for any number of switches, because switching off and on again takes
    // nothing.
    Tap(path);
    EXPECT_EQ(choices().choices()[c.index], 0);
    Tap(path);
    std::array<int, 3> expected{};
    expected[c.index] = 1;
    EXPECT_EQ(choices().choices(), expected);
    // Choosing takes nothing: the level's start does.
    EXPECT_EQ(keeper().Count(c.kind), 1);
    icon->node().Destroy();
    Frame();
  }
}

TEST_F(BoostIconTest, ChoicesAndSpendsLiveInTheListsHandedOver) {
  std::array<int, 3> list{};
  std::vector<int> spends;  // grown to five on first use
  // From here on the choices are written into the caller's own lists instead of a store of their
  // own.
  choices().Use(&list, &spends);
  choices().SetChosen(BoostType::kStripes, true);
  choices().AddSpend(BoostType::kBomb);
  choices().AddSpend(BoostType::kStripes);  // not an in-play boost: not counted
  EXPECT_EQ(list, (std::array<int, 3>{0, 1, 0}));
  // The bomb's slot is 2, and the list that began empty now has all five slots.
  EXPECT_EQ(spends, (std::vector<int>{0, 0, 1, 0, 0}));
  EXPECT_EQ(choices().ChosenKinds(), std::vector<BoostType>{BoostType::kStripes});
  // Both lists are locals, so they are let go before the test ends; without them nothing counts as
  // chosen.
  choices().Use(nullptr, nullptr);
  EXPECT_FALSE(choices().chosen(BoostType::kStripes));
}

}  // namespace
}  // namespace tb::testing
