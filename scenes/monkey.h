#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/monkey.h"

namespace tb {

class DevServerAdmin;
class World;

// The game's side of the monkey (engine/monkey.h), as the scripted-run verb
//   monkey SECONDS SEED [ADMIN_URL ADMIN_TOKEN_FILE]
// which plays for SECONDS of the run's clock and fails, printing its finding, the seed and the
// last actions, at the first finding. Besides taps and the back key it swaps on the board (a
// legal swap more often than not, so levels are won and lost) and, with the development
// server's admin interface, switches server faults on at random: refusals (code 0), HTTP 500,
// time-outs (a reply held far beyond the client's own time-out) and replies that are not JSON,
// each for the next request of a message chosen at random. Code 9 is asked for only in the last
// tenth of the run (its first fault there), for the next request of every message; once the game
// has met it, the code-9 panel must show, and the run ends there as passed. A code 9 that was not
// asked for is a finding. With the admin interface it also checks the counters: once no request is
// out, the coins, gold bars and lives every shown counter label says ("GemsNum"; "Golds" and
// "PlayerGoldtext"; "Lifes") must be the server's record of the player (GET /admin/player). The
// server's clock is kept in step with the run's (POST /admin/clock), since lives refill by the
// server's clock and a fixed-frame run's clock does not keep the wall's pace. scripts/monkey runs
// it.
void RegisterMonkeyScriptVerb();

// The game's hooks and actions for a run of `seconds` starting now; `admin` may be null (no
// faults, no counter check).
MonkeyGame MakeMonkeyGame(World& world, std::shared_ptr<const DevServerAdmin> admin,
                          double seconds);

// The server's record of the figures the counter labels show.
struct PlayerFigures {
  int64_t coin = 0;
  int64_t balance = 0;
  int64_t lives = 0;
};
// Empty when every shown counter label agrees with `record`, else which ones do not.
std::string CountersAgainst(World& world, const PlayerFigures& record);

}  // namespace tb
