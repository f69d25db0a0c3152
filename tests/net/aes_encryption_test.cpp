/*
 * Tests the AES helper as its callers see it: a raw key and text go in, hex comes out, and bad
 * input ends in CipherError. The hex converters are tested alone and also build the key and block
 * of the standard vector. The functions are static, so some tests swap keys or cause failures
 * between calls to show that one call does not disturb the next.
 */
#include "net/aes_encryption.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace tb {
namespace {

const std::string kKey = "0123456789abcdef";

TEST(AESEncryption, CiphertextLengthFollowsPkcs7Blocks) {
  struct Case {
    size_t plain_length;
    size_t hex_length;
  };
  // PKCS#7 adds 1 to 16 bytes, so n bytes become (n / 16 + 1) * 16 bytes and twice as many hex
  // digits: 15 gives 16 bytes and 32 digits, 16 gives 32 bytes and 64 digits.
  for (const Case& c :
       std::vector<Case>{{0, 32}, {1, 32}, {15, 32}, {16, 64}, {17, 64}, {32, 96}}) {
    const std::string hex = AESEncryption::Encrypt(kKey, std::string(c.plain_length, 'a'));
    EXPECT_EQ(hex.size(), c.hex_length) << "plaintext of " << c.plain_length;
    EXPECT_TRUE(std::regex_match(hex, std::regex("^[0-9a-f]+$"))) << hex;
  }
}

TEST(AESEncryption, MatchesKnownAes128EcbVector) {
  // FIPS-197 appendix C.1 key and block; the second block is PKCS#7's full block of padding.
  const std::vector<uint8_t> key_bytes =
      AESEncryption::HexStringToByteArray("000102030405060708090a0b0c0d0e0f");
  // The raw key starts with a zero byte, so it is built from a range; a C string would end there.
  const std::string key(key_bytes.begin(), key_bytes.end());
  const std::vector<uint8_t> plain =
      AESEncryption::HexStringToByteArray("00112233445566778899aabbccddeeff");
  const std::string hex = AESEncryption::Encrypt(key, std::string(plain.begin(), plain.end()));
  // The first 32 digits are the vector's own block; what follows encrypts the padding.
  EXPECT_EQ(hex.substr(0, 32), "69c4e0d86a7b0430d8cdb78070b4c55a");
}

TEST(AESEncryption, RoundTripsAndIsDeterministic) {
  for (const std::string& text : {std::string(), std::string("{\n  \"uid\": 7\n}"),
                                  std::string("你好，世界 — ünïcode"), std::string(1000, 'x')}) {
    const std::string hex = AESEncryption::Encrypt(kKey, text);
    EXPECT_EQ(AESEncryption::Decrypt(kKey, hex), text);
    // messages_test.cpp relies on this when it compares the encrypted bodies of a request and its
    // retry.
    EXPECT_EQ(AESEncryption::Encrypt(kKey, text), hex);
  }
  // 24 and 32 bytes select AES-192 and AES-256.
  for (const std::string& key : {std::string(24, 'k'), std::string(32, 'k')})
    EXPECT_EQ(AESEncryption::Decrypt(key, AESEncryption::Encrypt(key, "abc")), "abc");
  // Switching keys back and forth never mixes their schedules.
  const std::string other = "fedcba9876543210";
  const std::string under_key = AESEncryption::Encrypt(kKey, "same text");
  const std::string under_other = AESEncryption::Encrypt(other, "same text");
  EXPECT_NE(under_key, under_other);
  EXPECT_EQ(AESEncryption::Encrypt(kKey, "same text"), under_key);
  EXPECT_EQ(AESEncryption::Decrypt(other, under_other), "same text");
  EXPECT_EQ(AESEncryption::Decrypt(kKey, under_key), "same text");
}

TEST(AESEncryption, HexConversions) {
  EXPECT_EQ(AESEncryption::ByteArrayToHexString({0x00, 0x0a, 0xff}), "000aff");
  EXPECT_EQ(AESEncryption::ByteArrayToHexString({}), "");
  // Blanks between digits are skipped and both letter cases are read, though output is lower case.
  EXPECT_EQ(AESEncryption::HexStringToByteArray("00 0a FF"),
            (std::vector<uint8_t>{0x00, 0x0a, 0xff}));
  EXPECT_EQ(AESEncryption::HexStringToByteArray("0A 0b"), (std::vector<uint8_t>{0x0a, 0x0b}));
  EXPECT_TRUE(AESEncryption::HexStringToByteArray("").empty());
}

TEST(AESEncryption, RejectsBadInput) {
  const std::string good = AESEncryption::Encrypt(kKey, "hello");
  struct Case {
    const char* what;
    std::function<void()> call;
  };
  // The first 30 digits of good are valid hex for 15 bytes, so that row fails as a partial block
  // and not as bad hex. A wrong key shows up as broken padding, which a random block would pass
  // about once in 256 times; the fixed keys and text keep that row's result the same on each run.
  const std::vector<Case> cases = {
      {"short key", [] { AESEncryption::Encrypt("short", "x"); }},
      {"17-byte key", [] { AESEncryption::Encrypt(std::string(17, 'k'), "x"); }},
      {"short key on decrypt", [&] { AESEncryption::Decrypt("short", good); }},
      {"odd hex", [] { AESEncryption::HexStringToByteArray("abc"); }},
      {"non-hex digit", [] { AESEncryption::HexStringToByteArray("zz"); }},
      {"tab is not a blank", [] { AESEncryption::HexStringToByteArray("0a\t0b"); }},
      {"empty ciphertext", [] { AESEncryption::Decrypt(kKey, ""); }},
      {"partial block", [&] { AESEncryption::Decrypt(kKey, good.substr(0, 30)); }},
      {"wrong key breaks padding",
       [&] { AESEncryption::Decrypt("fedcba9876543210", AESEncryption::Encrypt(kKey, "")); }},
  };
  for (const Case& c : cases) EXPECT_THROW(c.call(), CipherError) << c.what;
  // A failed call leaves the reused context usable.
  EXPECT_EQ(AESEncryption::Decrypt(kKey, good), "hello");
}

}  // namespace
}  // namespace tb
