#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tb {

// The valid UTF-8 of `text`: malformed or overlong sequences, surrogates and code points past
// U+10FFFF are dropped, everything else is kept as it is.
std::string Utf8Sanitize(std::string_view text);
// Number of code points of valid UTF-8.
size_t Utf8Length(std::string_view text);
// Byte length of the first `count` code points of valid UTF-8 (all of it when shorter).
size_t Utf8PrefixBytes(std::string_view text, size_t count);
// Removes the last code point of valid UTF-8 (a whole Chinese character, not one byte of it).
void Utf8PopBack(std::string& text);

}  // namespace tb
