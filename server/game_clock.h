#pragma once

#include <atomic>
#include <cstdint>

namespace tb::server {

// The server's wall clock in whole seconds, with an offset the admin interface can move so that a
// day passes or a review finishes without waiting.
class GameClock {
 public:
  int64_t Now() const;
  void SetOffset(int64_t seconds) { offset_.store(seconds); }
  int64_t offset() const { return offset_.load(); }

 private:
  std::atomic<int64_t> offset_{0};
};

}  // namespace tb::server
