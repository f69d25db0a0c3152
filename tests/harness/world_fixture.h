#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "engine/clock.h"
#include "engine/world.h"

namespace tb::testing {

// A fresh world on a manual clock: every process-wide slot starts empty.
class WorldTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  // One frame of `dt` seconds.
  void Frame(double dt = kFrame) {
    clock_.Advance(dt);
    world_.Step();
  }
  // Frames of `dt` until `seconds` have passed (the last one may be shorter).
  void Advance(double seconds, double dt = kFrame) {
    while (seconds > 1e-9) {
      const double step = seconds < dt ? seconds : dt;
      Frame(step);
      seconds -= step;
    }
  }
  // Frames until `condition` holds or `limit` seconds pass; returns whether it held.
  bool AdvanceUntil(const std::function<bool()>& condition, double limit, double dt = kFrame) {
    for (double waited = 0; waited <= limit; waited += dt) {
      if (condition()) return true;
      Frame(dt);
    }
    return condition();
  }

  // For tests against a real server: the network runs on the wall clock, so this steps frames
  // until `condition` holds or `limit_seconds` of real time pass. Each frame lasts the real time
  // since the last one: a fixed step would let the game's clock run ahead of a slow network and
  // fire its request time-outs before the server could answer.
  bool UntilOnWallClock(const std::function<bool()>& condition, double limit_seconds = 10) {
    using Seconds = std::chrono::duration<double>;
    auto last = std::chrono::steady_clock::now();
    const auto deadline = last + Seconds(limit_seconds);
    while (!condition()) {
      const auto now = std::chrono::steady_clock::now();
      if (now > deadline) return false;
      Frame(std::max(Seconds(now - last).count(), 1e-6));
      last = now;
      std::this_thread::yield();
    }
    return true;
  }

  ManualClock clock_;
  World world_{clock_};
};

}  // namespace tb::testing
