/*
 * Checks, counts and cuts UTF-8 by its byte patterns. Utf8Sanitize does the full validation; the
 * other public functions only tell continuation bytes from the rest, so they rely on input that is
 * already valid.
 */
#include "engine/ui/utf8.h"

#include <cstdint>

namespace tb {

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the valid sequence at text[i], 0 when it is not valid.
size_t SequenceLength(std::string_view text, size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  size_t length;
  uint32_t code;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) {
    length = 2;
    code = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    length = 3;
    code = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    length = 4;
    code = c & 0x07;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    const auto cc = static_cast<unsigned char>(text[i + k]);
    if (!IsContinuation(cc)) return 0;
    code = (code << 6) | (cc & 0x3F);
  }
  static constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  // The bytes C0 80 decode to 0, below the two-byte minimum of 0x80, so they are refused.
  if (code < kMinimum[length]) return 0;           // overlong
  if (code >= 0xD800 && code <= 0xDFFF) return 0;  // surrogate
  if (code > 0x10FFFF) return 0;
  return length;
}

}  // namespace

std::string Utf8Sanitize(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (const size_t n = SequenceLength(text, i)) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      // Skips one byte only, so a valid character right after a broken lead byte is kept: E2 41
      // yields 41.
      ++i;
    }
  }
  return out;
}

size_t Utf8Length(std::string_view text) {
  size_t count = 0;
  for (unsigned char c : text)
    if (!IsContinuation(c)) ++count;
  return count;
}

size_t Utf8PrefixBytes(std::string_view text, size_t count) {
  size_t i = 0;
  for (size_t seen = 0; i < text.size(); ++i) {
    if (!IsContinuation(static_cast<unsigned char>(text[i]))) {
      // Stops at the lead byte after the last wanted code point, which keeps that one's
      // continuation bytes: C3 A9 61 with count 1 gives 2.
      if (seen == count) break;
      ++seen;
    }
  }
  return i;
}

void Utf8PopBack(std::string& text) {
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text.back());
    text.pop_back();
    if (!IsContinuation(c)) break;
  }
}

}  // namespace tb
