/*
 * Checks the stock of boosts, coins and lives that ResourcesKeeper holds for the current world.
 * One table ties each boost kind to its counter and says whether UseBoost may spend it; the first
 * three tests walk that table, and the rest check limits, lives and the keeper's tie to its world.
 * Tests write to counts() directly to set a starting stock, then act through the keeper's methods.
 */
#include "kit/resources/resources_keeper.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "tests/harness/world_fixture.h"

namespace tb::testing {
namespace {

class Keeper : public WorldTest {
 protected:
  // Base classes are constructed first, so the fixture's world is already current when this
  // reference is bound.
  ResourcesKeeper& keeper_ = ResourcesKeeper::Current();
};

// Every kind, with the counter it stocks into (nullptr: none) and whether it is used in play.
struct KindCase {
  BoostType kind;
  Counter ResourceCounts::*field;
  bool usable;
};

// The rows stand in the order of the enum's numbers, since the first test compares each row's kind
// with its index.
const KindCase kKinds[] = {
    {BoostType::kExtraMoves, &ResourceCounts::extraMoves, true},
    {BoostType::kPackages, nullptr, false},
    {BoostType::kStripes, &ResourceCounts::stripes, true},
    {BoostType::kExtraTime, &ResourceCounts::extraTime, true},
    {BoostType::kBomb, &ResourceCounts::bomb, true},
    {BoostType::kMulticolorCandy, &ResourceCounts::multicolorCandy, true},
    {BoostType::kFreeMove, &ResourceCounts::freeMove, true},
    {BoostType::kExplodeArea, &ResourceCounts::explodeArea, true},
    {BoostType::kMarmalade, &ResourceCounts::marmalade, true},
    {BoostType::kGold, &ResourceCounts::coin, false},
    {BoostType::kGoldBar, &ResourceCounts::balance, false},
    {BoostType::kNone, nullptr, false},
};

// Inserting or reordering kinds shifts the numbers and fails here, so code that relies on them is
// noticed.
TEST_F(Keeper, BoostKindsKeepTheirNumbers) {
  for (int i = 0; i < kBoostTypeCount; ++i) EXPECT_EQ(static_cast<int>(kKinds[i].kind), i);
}

TEST_F(Keeper, AddBoostStocksEachKindInItsOwnCounter) {
  for (const KindCase& c : kKinds) {
    ResourceCounts before;
    keeper_.counts() = before;
    const bool added = keeper_.AddBoost(c.kind, 3);
    EXPECT_EQ(added, c.field != nullptr) << static_cast<int>(c.kind);
    ResourceCounts expected;
    // The expected record starts empty and gets 3 in one field. Comparing all the counters then
    // catches both a missing and a misplaced addition.
    if (c.field) expected.*c.field = 3;
    // Only the kind's own counter moved.
    for (const KindCase& other : kKinds) {
      if (!other.field) continue;
      EXPECT_EQ(keeper_.counts().*other.field, expected.*other.field)
          << static_cast<int>(c.kind) << " touched " << static_cast<int>(other.kind);
    }
    EXPECT_EQ(keeper_.Count(c.kind), c.field ? 3 : 0);
  }
}

TEST_F(Keeper, UseBoostTakesOneAndTellsTheSpend) {
  std::vector<BoostType> used;
  keeper_.boost_used.AddUnboundListener([&](BoostType kind) { used.push_back(kind); });
  std::vector<BoostType> expected_used;
  for (const KindCase& c : kKinds) {
    keeper_.counts() = ResourceCounts{};
    EXPECT_FALSE(keeper_.UseBoost(c.kind)) << "empty stock: " << static_cast<int>(c.kind);
    if (!c.field) continue;
    // From 2, a usable kind goes to 1. Gold and gold bars have counters too but are not spent this
    // way, so they stay at 2.
    keeper_.counts().*c.field = 2;
    EXPECT_EQ(keeper_.UseBoost(c.kind), c.usable) << static_cast<int>(c.kind);
    EXPECT_EQ(keeper_.counts().*c.field, c.usable ? 1 : 2) << static_cast<int>(c.kind);
    if (c.usable) expected_used.push_back(c.kind);
  }
  // Comparing the whole list shows that a refused use, from empty stock or of an unusable kind,
  // raises no event.
  EXPECT_EQ(used, expected_used);
}

TEST_F(Keeper, CountersStayInRange) {
  EXPECT_FALSE(keeper_.AddBoost(BoostType::kBomb, -1));
  EXPECT_EQ(keeper_.counts().bomb, 0);
  keeper_.counts().coin = std::numeric_limits<int32_t>::max() - 1;
  // The sum would pass the 32-bit limit by 9, so the counter has to stop at the maximum and not
  // wrap to a negative number.
  keeper_.AddBoost(BoostType::kGold, 10);
  EXPECT_EQ(keeper_.coins(), std::numeric_limits<int32_t>::max());
  keeper_.counts().coin = 40;
  EXPECT_FALSE(keeper_.SpendCoins(50));
  EXPECT_EQ(keeper_.coins(), 40);
  // A negative price is refused; subtracting it would have added 5 coins.
  EXPECT_FALSE(keeper_.SpendCoins(-5));
  EXPECT_TRUE(keeper_.SpendCoins(40));
  EXPECT_EQ(keeper_.coins(), 0);
}

TEST_F(Keeper, Lives) {
  // One life of two becomes two with AddLife, which is full. Two takes bring it to zero, and the
  // third must fail without going below.
  keeper_.counts().heartNum = 1;
  keeper_.counts().heartContainer = 2;
  EXPECT_FALSE(keeper_.lives_full());
  keeper_.AddLife();
  EXPECT_TRUE(keeper_.lives_full());
  EXPECT_TRUE(keeper_.TakeLife());
  EXPECT_TRUE(keeper_.TakeLife());
  EXPECT_FALSE(keeper_.TakeLife()) << "none left";
  EXPECT_EQ(keeper_.lives(), 0);
}

TEST_F(Keeper, OnePerWorld) {
  ResourcesKeeper::Current().counts().coin = 9;
  EXPECT_EQ(&ResourcesKeeper::Current(), &keeper_);
  ManualClock other_clock;
  {
    // The newer world is the current one as long as it lives. When the scope ends, the first world
    // and its 9 coins are current again.
    World other(other_clock);
    EXPECT_EQ(ResourcesKeeper::Current().coins(), 0) << "a new world starts empty";
  }
  EXPECT_EQ(ResourcesKeeper::Current().coins(), 9);
}

}  // namespace
}  // namespace tb::testing
