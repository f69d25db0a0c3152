#pragma once

#include <string>
#include <string_view>

namespace tb {

// Lowercase hex of `size` bytes.
std::string LowerHex(const unsigned char* bytes, size_t size);
// Lowercase hex HMAC-SHA256 of `message` under `key`: how the stand-ins of the store and of the
// login service sign what the development server checks.
std::string HmacSha256Hex(std::string_view key, std::string_view message);

}  // namespace tb
