// The browser build's floating-point from_chars must read every text as the desktop library's
// does: same value, same end, same error.
#include "engine/web/shim/floating_from_chars.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

namespace tb::shim {
namespace {

template <typename T>
void ExpectSameAsLibrary(const std::string& text) {
  SCOPED_TRACE("\"" + text + "\"");
  const T untouched = static_cast<T>(-7.25);
  T expected = untouched;
  T got = untouched;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  const auto want = std::from_chars(first, last, expected);
  const auto have = FloatingFromChars(first, last, got);
  EXPECT_EQ(have.ec, want.ec);
  EXPECT_EQ(have.ptr - first, want.ptr - first);
  if (want.ec != std::errc{}) {
    EXPECT_EQ(got, untouched);  // a failed read leaves the value as it was
  } else if (std::isnan(expected)) {
    EXPECT_TRUE(std::isnan(got));
  } else {
    EXPECT_EQ(got, expected);
  }
}

TEST(FloatingFromChars, ReadsLikeTheStandardLibrary) {
  const std::string cases[] = {
      "0",     "1.5",       "-2.25",  ".5", "5.", "1e3",
      "1E-3",  "12.5px",                                 // a number, then other text
      "inf",   "-Infinity", "nan",                       // words the format knows
      "",      "-",         "+1",     " 1", "px", "e5",  // not a number at all
      "0x1p3", "-0x10",                                  // hex reads as a 0 only
      "1e400", "-1e400",    "1e-400",                    // out of range
  };
  for (const std::string& text : cases) {
    ExpectSameAsLibrary<double>(text);
    ExpectSameAsLibrary<float>(text);
  }
}

TEST(FloatingFromChars, StopsAtTheEndOfTheGivenRange) {
  // The text need not be terminated: "2.5" taken out of "2.5e9" reads as 2.5.
  const std::string text = "2.5e9";
  double value = 0;
  const auto result = FloatingFromChars(text.data(), text.data() + 3, value);
  EXPECT_EQ(result.ec, std::errc{});
  EXPECT_EQ(result.ptr, text.data() + 3);
  EXPECT_EQ(value, 2.5);
}

}  // namespace
}  // namespace tb::shim
