#include "engine/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tb {

namespace {

// Bounds as people write them: 2147483647 rather than 2.14748e+09.
std::string Show(double value) {
  char text[32];
  if (std::trunc(value) == value && std::fabs(value) < 1e15) {
    std::snprintf(text, sizeof(text), "%.0f", value);
    return text;
  }
  // The shortest form that reads back as the same value.
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof(text), "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

}  // namespace

std::optional<double> ParseNumber(std::string_view text, const NumberRange& range,
                                  std::string* why) {
  const std::string quoted = "\"" + std::string(text) + "\"";
  auto refuse = [&](const std::string& reason) -> std::optional<double> {
    if (why) *why = quoted + " " + reason;
    return std::nullopt;
  };
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  const bool whole_text = !text.empty() && end == text.data() + text.size();
  const std::string bounds = "(" + std::string(range.min_excluded ? "above " : "") +
                             Show(range.min) + " to " + Show(range.max) + ")";
  // A magnitude beyond what a double holds is a number, just not one in any range of ours.
  if (whole_text && error == std::errc::result_out_of_range)
    return refuse("is out of range " + bounds);
  if (!whole_text || error != std::errc() || !std::isfinite(value))
    return refuse("is not a number");
  if (range.whole && std::trunc(value) != value) return refuse("is not a whole number");
  const bool below = range.min_excluded ? !(value > range.min) : value < range.min;
  if (below || value > range.max) return refuse("is out of range " + bounds);
  return value;
}

}  // namespace tb
