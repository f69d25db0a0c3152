/*
 * Finds the counter behind each boost kind and changes lives, coins and boosts through it,
 * refusing a spend the stock can't cover. Writes go through Counter, which announces them, and
 * changes to lives or their limit also reach the lives countdown through the listeners set in the
 * constructor.
 */
#include "kit/resources/resources_keeper.h"

#include <algorithm>
#include <limits>

#include "engine/world.h"

namespace tb {
namespace {

// Sums in 64 bits, where two 32-bit values can't overflow, then clamps: 2147483647 plus 1 stays
// 2147483647, and as the value is unchanged nothing is announced.
void AddSaturating(Counter& counter, int64_t amount) {
  const int64_t sum = static_cast<int64_t>(counter.value()) + amount;
  counter = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

ResourcesKeeper& ResourcesKeeper::Current() { return World::Current().Global<ResourcesKeeper>(); }

ResourcesKeeper::ResourcesKeeper() {
  // The countdown is the keeper's own, so these listeners live exactly as long as what they reach.
  for (Counter* lives : {&counts_.heartNum, &counts_.heartContainer})
    lives->changed().AddUnboundListener([this](int32_t) { lives_countdown_.OnLivesChanged(); });
}

Counter* ResourcesKeeper::StockOf(BoostType kind) {
  ResourceCounts& c = counts();
  switch (kind) {
    case BoostType::kExtraMoves:
      return &c.extraMoves;
    case BoostType::kStripes:
      return &c.stripes;
    case BoostType::kExtraTime:
      return &c.extraTime;
    case BoostType::kBomb:
      return &c.bomb;
    case BoostType::kMulticolorCandy:
      return &c.multicolorCandy;
    case BoostType::kFreeMove:
      return &c.freeMove;
    case BoostType::kExplodeArea:
      return &c.explodeArea;
    case BoostType::kMarmalade:
      return &c.marmalade;
    case BoostType::kGold:
      return &c.coin;
    case BoostType::kGoldBar:
      return &c.balance;
    case BoostType::kPackages:
    case BoostType::kNone:
      return nullptr;
  }
  // Reached only by a number cast to BoostType that matches no enumerator.
  return nullptr;
}

int ResourcesKeeper::Count(BoostType kind) {
  const Counter* stock = StockOf(kind);
  return stock ? stock->value() : 0;
}

bool ResourcesKeeper::AddBoost(BoostType kind, int count) {
  Counter* stock = StockOf(kind);
  if (!stock || count < 0) return false;
  AddSaturating(*stock, count);
  return true;
}

bool ResourcesKeeper::UseBoost(BoostType kind) {
  if (kind == BoostType::kGold || kind == BoostType::kGoldBar) return false;
  Counter* stock = StockOf(kind);
  if (!stock || *stock <= 0) return false;
  // The stock drops before boost_used is raised, so its listeners read the new count.
  --*stock;
  boost_used.Invoke(kind);
  return true;
}

// Not capped at heartContainer, so lives can go above their limit.
void ResourcesKeeper::AddLife() { AddSaturating(counts().heartNum, 1); }

bool ResourcesKeeper::TakeLife() {
  if (counts().heartNum <= 0) return false;
  --counts().heartNum;
  return true;
}

bool ResourcesKeeper::SpendCoins(int amount) {
  // An amount equal to the coins held passes and leaves zero.
  if (amount < 0 || counts().coin < amount) return false;
  counts().coin -= amount;
  return true;
}

}  // namespace tb
