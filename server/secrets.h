#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "net/aes_encryption.h"

namespace tb::server {

// Random bytes from OpenSSL's generator; throws std::runtime_error if it fails.
std::string RandomBytes(size_t count);
// A session token: 128 random bits as 32 lowercase hex digits.
std::string NewToken();
// A code of `length` characters from a set without look-alike letters.
std::string RandomCode(size_t length);
// A uniform number in [0, bound).
uint64_t RandomBelow(uint64_t bound);

// Tokens are stored as their SHA-256 so a copied database holds no usable session.
std::string HashToken(std::string_view token);
bool TokenMatches(const std::string& stored_hash, std::string_view token);

std::string HmacSha256Hex(std::string_view key, std::string_view message);
// The token the login service issues for an account id (what "/comm/login" carries as
// "tpToken"): lowercase hex HMAC-SHA256 under the login secret of "facebook-login|" + id.
std::string LoginProof(std::string_view secret, std::string_view account_id);
// Compares in time that depends only on the lengths.
bool ConstantTimeEqual(std::string_view a, std::string_view b);

// Lowercase hex, through the cipher's codec (the one hex codec of client and server).
inline std::string ToHex(std::string_view bytes) {
  std::string out;
  AESEncryption::AppendHex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
  return out;
}

}  // namespace tb::server
