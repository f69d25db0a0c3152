#pragma once

#include <cstdint>

namespace tb {

// Source of real (wall) time in seconds. The world reads it once per frame.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double Now() const = 0;
};

// Monotonic time of the machine.
class SystemClock final : public Clock {
 public:
  SystemClock();
  double Now() const override;

 private:
  double origin_;
};

// Time that moves only when told to: tests and scripted runs step frames of a fixed length, so
// every timed behaviour is reproducible without sleeping.
class ManualClock final : public Clock {
 public:
  double Now() const override { return now_; }
  void Advance(double seconds) { now_ += seconds; }

 private:
  double now_ = 0;
};

// The frame's view of time. Game time is scaled by `time_scale` (0 freezes it); real time is not.
struct FrameTime {
  double real_time = 0;
  double game_time = 0;
  double unscaled_delta = 0;
  double delta = 0;
  double time_scale = 1;
  double fixed_delta = 1.0 / 50.0;
  double fixed_time = 0;  // game time of the last fixed step
  uint64_t frame = 0;
};

}  // namespace tb
