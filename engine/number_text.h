#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tb {

// What a number typed by a person (a command-line option, a script argument, a configuration
// value) may be. Values outside it are refused rather than clamped, since a clamped value would
// run something other than what was asked for.
struct NumberRange {
  double min = 0;
  double max = 0;
  bool min_excluded = false;  // (min, max] instead of [min, max]
  bool whole = false;         // an integer is wanted
};

// The whole of `text` as a decimal number within `range` ("0.5", "-3", "1e3"; no spaces, no
// sign "+", no hexadecimal). NaN and infinities are never numbers here, whatever the range. On
// refusal, `why` names the text and what was expected:
//   "nan" is not a number / "2.5" is not a whole number / "1e12" is out of range (1 to 100)
std::optional<double> ParseNumber(std::string_view text, const NumberRange& range,
                                  std::string* why = nullptr);

}  // namespace tb
