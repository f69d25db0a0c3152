// The lives refill of a player record, second by second at its boundaries.
#include "server/player.h"

#include <gtest/gtest.h>

#include "server/server_config.h"

namespace tb::server {
namespace {

// Capacity 5, a life every 1800 s; the record had 2 lives when its refill began at second 1000.
TEST(PlayerLives, ALifeComesAtItsExactSecondAndTheRestOfThePeriodCarriesOver) {
  ServerConfig config;
  config.heart_capacity = 5;
  config.recover_seconds = 1800;
  struct Case {
    const char* name;
    int64_t now;
    int64_t lives;
    int64_t since;       // the running refill's start afterwards
    int64_t count_down;  // seconds to the next life afterwards
  };
  const Case cases[] = {
      {"a second short of the period", 2799, 2, 1000, 1},
      {"the period's exact second", 2800, 3, 2800, 1800},
      {"part of a second period", 3500, 3, 2800, 1100},
      {"two periods and a part", 4700, 4, 4600, 1700},
      {"the last missing life at its exact second", 6400, 5, 6400, 0},
      {"long after full", 100000, 5, 100000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Player p;
    p.heart_num = 2;
    p.heart_since = 1000;
    p.Refill(config, c.now);
    EXPECT_EQ(p.heart_num, c.lives);
    EXPECT_EQ(p.heart_since, c.since);
    EXPECT_EQ(p.CountDown(config, c.now), c.count_down);
  }
}

// Reading the record again and again in between changes nothing: each read keeps the part of the
// period already run.
TEST(PlayerLives, RefillsReadInBetweenLoseNoTime) {
  ServerConfig config;
  config.heart_capacity = 5;
  config.recover_seconds = 1800;
  Player p;
  p.heart_num = 1;
  p.heart_since = 0;
  for (int64_t now = 0; now <= 3600; now += 7) p.Refill(config, now);
  p.Refill(config, 3600);
  EXPECT_EQ(p.heart_num, 3);
  EXPECT_EQ(p.heart_since, 3600);
}

}  // namespace
}  // namespace tb::server
