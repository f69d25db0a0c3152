/*
 * Checks a number that tells its listeners when it is written. Listeners belong to one counter
 * object: assigning to it from another counter passes on the value and tells the target's own
 * listeners, while copying it makes a counter without any.
 */
#include "kit/resources/counter.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tb::testing {
namespace {

// Every way of writing a counter announces the new value, and only when the value changed.
TEST(Counter, EveryWriteThatChangesTheValueAnnouncesItOnce) {
  struct Case {
    const char* name;
    std::function<void(Counter&)> write;
    std::vector<int32_t> announced;
  };
  // Each case starts from 5. Stepping up and down ends at 5 again but passes through 6, so both
  // changes are announced.
  const Case cases[] = {
      {"assign", [](Counter& c) { c = 7; }, {7}},
      {"assign the same", [](Counter& c) { c = 5; }, {}},
      {"add", [](Counter& c) { c += 3; }, {8}},
      {"subtract", [](Counter& c) { c -= 5; }, {0}},
      {"add nothing", [](Counter& c) { c += 0; }, {}},
      {"step up and down", [](Counter& c) { --(++c); }, {6, 5}},
      {"another counter", [](Counter& c) { c = Counter(9); }, {9}},
  };
  for (const Case& c : cases) {
    Counter counter = 5;
    std::vector<int32_t> announced;
    // Attached after the counter got its 5, so the starting value is not in the list.
    counter.changed().AddUnboundListener([&](int32_t v) { announced.push_back(v); });
    c.write(counter);
    EXPECT_EQ(announced, c.announced) << c.name;
  }
}

TEST(Counter, ACopyTakesTheValueAndNoneOfTheListeners) {
  Counter original = 4;
  int heard = 0;
  original.changed().AddUnboundListener([&](int32_t) { ++heard; });
  Counter copy = original;
  EXPECT_EQ(copy, 4);
  // Writing to the copy must reach neither the original's listener nor its value.
  copy = 6;
  EXPECT_EQ(heard, 0);
  EXPECT_EQ(original, 4);
}

}  // namespace
}  // namespace tb::testing
