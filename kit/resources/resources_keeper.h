#pragma once

// Lives, coins and boosts as the board and its screens count them.
//
// The keeper is the one home of the player's counters (one per running world, Current(), so it
// survives reloads of the game scene). Each counter announces its own changes (Counter), and
// the lives countdown lives beside them: labels and screens bind to these, never to a copy. The
// game's local record (LocalData) fills them from the server's player record at each sync; the
// board and the menus change them in between.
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
#include "kit/resources/counter.h"
#include "kit/resources/lives_countdown.h"

namespace tb {

// The counters, named as the local record names them.
struct ResourceCounts {
  Counter heartNum;
  Counter heartContainer;
  Counter balance;
  Counter coin;
  Counter tlCountDown;
  Counter extraMoves;
  Counter extraTime;
  Counter bomb;
  Counter freeMove;
  Counter explodeArea;
  Counter multicolorCandy;
  Counter stripes;
  Counter marmalade;
  Counter gameNode;
};

class ResourcesKeeper {
 public:
  static ResourcesKeeper& Current();

  ResourcesKeeper();
  ResourcesKeeper(const ResourcesKeeper&) = delete;
  ResourcesKeeper& operator=(const ResourcesKeeper&) = delete;

  ResourceCounts& counts() { return counts_; }
  LivesCountdown& lives_countdown() { return lives_countdown_; }

  // The stock counter of a kind (Gold: coins, GoldBar: balance); nullptr for kinds without one.
  Counter* StockOf(BoostType kind);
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
  ResourceCounts counts_;
  LivesCountdown lives_countdown_{counts_.heartNum, counts_.heartContainer};
};

}  // namespace tb
