/*
 * Draws tokens, codes and bounded numbers from OpenSSL's random generator, and hashes, compares
 * and signs the strings that sessions and logins rest on. RandomBytes is the one source of
 * randomness: NewToken hex-encodes its bytes, while RandomCode picks characters through
 * RandomBelow. A failing generator or HMAC throws instead of giving a result.
 */
#include "server/secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace tb::server {

std::string RandomBytes(size_t count) {
  std::string out(count, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
    throw std::runtime_error("the random generator failed");
  }
  return out;
}

std::string NewToken() { return ToHex(RandomBytes(16)); }

uint64_t RandomBelow(uint64_t bound) {
  // Bounds 0 and 1 leave only the answer 0; returning here also keeps the modulo below from
  // dividing by zero.
  if (bound <= 1) return 0;
  // Rejection keeps the draw uniform for bounds that do not divide 2^64.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  for (;;) {
    std::string bytes = RandomBytes(sizeof(uint64_t));
    uint64_t value = 0;
    for (unsigned char c : bytes) value = (value << 8) | c;
    // For bound 10, UINT64_MAX % 10 is 5, so the limit is a multiple of 10 and the top six values
    // are drawn again.
    if (value < limit) return value % bound;
  }
}

std::string RandomCode(size_t length) {
  static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string out;
  // sizeof counts the terminating zero, hence the minus one, which leaves 32 characters.
  for (size_t i = 0; i < length; ++i) out.push_back(kAlphabet[RandomBelow(sizeof(kAlphabet) - 1)]);
  return out;
}

std::string HashToken(std::string_view token) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), digest);
  return std::string(reinterpret_cast<const char*>(digest), sizeof(digest));
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool TokenMatches(const std::string& stored_hash, std::string_view token) {
  // A stored hash of any other length matches no token.
  if (token.empty() || stored_hash.size() != SHA256_DIGEST_LENGTH) return false;
  return ConstantTimeEqual(stored_hash, HashToken(token));
}

std::string HmacSha256Hex(std::string_view key, std::string_view message) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
            reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest,
            &length)) {
    throw std::runtime_error("HMAC-SHA256 failed");
  }
  return ToHex(std::string_view(reinterpret_cast<const char*>(digest), length));
}

std::string LoginProof(std::string_view secret, std::string_view account_id) {
  return HmacSha256Hex(secret, "facebook-login|" + std::string(account_id));
}

}  // namespace tb::server
