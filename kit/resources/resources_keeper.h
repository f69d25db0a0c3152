#pragma once

// Lives, coins and boosts as the board and its screens count them.
//
// The counters live in a ResourceCounts: the keeper's own until the game's local record hands
// over its own with Use() (the local record holds the same fields by the same names and lets
// the server's sync overwrite them; the keeper only reads and changes them in between). The
// keeper is one per running world (Current()), so it survives reloads of the game scene.
//
//  - AddBoost(kind, n) adds n to the kind's stock: each boost its own counter, Gold to the coins,
//    GoldBar to the balance; Packages and None have no stock and add nothing.
//  - UseBoost(kind) takes one from the stock of one of the eight boosts and raises boost_used
//    (the level shell counts the spend); with an empty stock it takes nothing and says so, and
//    the caller offers the shop. Coins and gold bars are not used this way.
//  - Counters never go below zero and stop at the largest 32-bit value.

#include <cstdint>

#include "engine/ui/ui_event.h"
#include "kit/resources/boost_type.h"

namespace tb {

// The counters, named as the local record names them.
struct ResourceCounts {
  int32_t heartNum = 0;
  int32_t heartContainer = 0;
  int32_t balance = 0;
  int32_t coin = 0;
  int32_t tlCountDown = 0;
  int32_t extraMoves = 0;
  int32_t extraTime = 0;
  int32_t bomb = 0;
  int32_t freeMove = 0;
  int32_t explodeArea = 0;
  int32_t multicolorCandy = 0;
  int32_t stripes = 0;
  int32_t marmalade = 0;
  int32_t gameNode = 0;
};

class ResourcesKeeper {
 public:
  static ResourcesKeeper& Current();

  // Counts from now on live in `counts` (which must outlive its use); nullptr: the keeper's own.
  void Use(ResourceCounts* counts) { external_ = counts; }
  ResourceCounts& counts() { return external_ ? *external_ : own_; }

  // The stock counter of a kind (Gold: coins, GoldBar: balance); nullptr for kinds without one.
  int32_t* StockOf(BoostType kind);
  int Count(BoostType kind);
  // False (nothing added) for kinds without a stock or a negative count.
  bool AddBoost(BoostType kind, int count);
  bool UseBoost(BoostType kind);

  int lives() { return counts().heartNum; }
  int lives_limit() { return counts().heartContainer; }
  bool lives_full() { return counts().heartNum >= counts().heartContainer; }
  void AddLife();
  // False when there is no life to take.
  bool TakeLife();

  int coins() { return counts().coin; }
  // False (nothing taken) when the coins are short.
  bool SpendCoins(int amount);

  // The level-map's current level.
  int current_level() { return counts().gameNode; }

  UiEvent<BoostType> boost_used;

 private:
  ResourceCounts own_;
  ResourceCounts* external_ = nullptr;
};

}  // namespace tb
