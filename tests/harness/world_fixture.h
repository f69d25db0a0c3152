#pragma once

#include <gtest/gtest.h>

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

  // For tests against a real server: the network runs on the wall clock, so this steps short
  // frames until `condition` holds or `limit_seconds` of real time pass.
  bool UntilOnWallClock(const std::function<bool()>& condition, double limit_seconds = 10) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(limit_seconds);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Frame(0.001);
      std::this_thread::yield();
    }
    return true;
  }

  ManualClock clock_;
  World world_{clock_};
};

}  // namespace tb::testing
