// std::from_chars for float and double, for a C++ library that has only the integer ones (the
// browser toolchain's libc++ 14). Same contract as the standard's, general format: no leading
// white space or '+', no "0x" prefix, locale independent, `value` untouched on failure, and an
// out-of-range number reports result_out_of_range. Plain C++ so the desktop build can check it
// against its own library.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace tb::shim {

struct FloatingParse {
  const char* ptr;
  std::errc ec;
};

template <typename T>
FloatingParse FloatingFromChars(const char* first, const char* last, T& value) {
  const char* p = first;
  if (p != last && *p == '-') ++p;
  const bool digit_or_dot = p != last && ((*p >= '0' && *p <= '9') || *p == '.');
  const bool word = p != last && (*p == 'i' || *p == 'I' || *p == 'n' || *p == 'N');
  if (!digit_or_dot && !word) return {first, std::errc::invalid_argument};
  // "0x1p3" reads as 0 followed by "x1p3" in the general format.
  std::string text(first, last);
  const size_t sign = text[0] == '-' ? 1 : 0;
  if (text.size() > sign + 1 && text[sign] == '0' &&
      (text[sign + 1] == 'x' || text[sign + 1] == 'X'))
    text.resize(sign + 1);
  errno = 0;
  char* end = nullptr;
  const T parsed = [&] {
    if constexpr (sizeof(T) == sizeof(float))
      return std::strtof(text.c_str(), &end);
    else
      return std::strtod(text.c_str(), &end);
  }();
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
  value = parsed;
  return {stop, std::errc{}};
}

}  // namespace tb::shim
