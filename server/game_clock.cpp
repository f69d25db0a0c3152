/*
 * Adds the adjustable offset to the system clock's whole seconds since the epoch.
 */
#include "server/game_clock.h"

#include <chrono>

namespace tb::server {

int64_t GameClock::Now() const {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count() + offset_.load();
}

}  // namespace tb::server
