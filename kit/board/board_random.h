#pragma once

#include <cstdint>

namespace tb::board {

// The board's own random source (SplitMix64): the same seed gives the same pieces on every
// machine and standard library, which the level files and the tests rely on.
class BoardRandom {
 public:
  explicit BoardRandom(uint64_t seed = 0) : state_(seed) {}

  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A whole number in [0, bound); bound > 0.
  int Below(int bound) {
    return static_cast<int>(((Next() >> 32) * static_cast<uint64_t>(bound)) >> 32);
  }

 private:
  uint64_t state_;
};

}  // namespace tb::board
