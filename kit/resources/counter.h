#pragma once

// A whole number that announces its changes: the one home of a number the player sees (lives,
// coins, gold bars, a boost's stock, the level, the count on a badge). Reading it costs nothing;
// writing a different value invokes `changed()` with the new value in the same call, so what is
// bound to it (a label, a screen) is right in the frame the value changes and never polls.
// Writing the value it already holds announces nothing.
//
// It stands where a plain int32_t stood: it reads as one, and assigning, adding and
// subtracting write through the announcement. A copy takes the value and none of the listeners
// (they belong to the original's screens); assigning one counter to another writes the value.

#include <cstdint>

#include "engine/ui/ui_event.h"

namespace tb {

class Counter {
 public:
  Counter() = default;
  // NOLINTNEXTLINE(google-explicit-constructor): a counter stands where its number stood.
  Counter(int32_t value) : value_(value) {}
  Counter(const Counter& other) : value_(other.value_) {}
  Counter& operator=(const Counter& other) {
    Set(other.value_);
    return *this;
  }
  Counter& operator=(int32_t value) {
    Set(value);
    return *this;
  }

  int32_t value() const { return value_; }
  // NOLINTNEXTLINE(google-explicit-constructor): reads as the number it holds.
  operator int32_t() const { return value_; }

  void Set(int32_t value) {
    if (value == value_) return;
    value_ = value;
    changed_.Invoke(value_);
  }
  Counter& operator+=(int32_t amount) {
    Set(value_ + amount);
    return *this;
  }
  Counter& operator-=(int32_t amount) {
    Set(value_ - amount);
    return *this;
  }
  Counter& operator++() { return *this += 1; }
  Counter& operator--() { return *this -= 1; }

  // Listening does not change the value, so a reader holding the counter as const may listen.
  UiEvent<int32_t>& changed() const { return changed_; }

 private:
  int32_t value_ = 0;
  mutable UiEvent<int32_t> changed_;
};

}  // namespace tb
