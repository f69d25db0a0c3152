#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tb {

// A key of the wrong size, a malformed hex text, or ciphertext that does not decrypt.
class CipherError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The request parameter cipher shared by client and server: AES in ECB mode with PKCS#7 padding
// (the key's byte length, 16, 24 or 32, picks AES-128/192/256), ciphertext written as lowercase
// hex. Stateless from the caller's view; each thread keeps one OpenSSL context that it reuses.
class AESEncryption {
 public:
  static std::string Encrypt(const std::string& key, const std::string& plaintext);
  static std::string Decrypt(const std::string& key, const std::string& hex);
  static std::string ByteArrayToHexString(const std::vector<uint8_t>& bytes);
  // Blanks (space characters only) are skipped; both letter cases are accepted.
  static std::vector<uint8_t> HexStringToByteArray(const std::string& hex);

  // The same operations without intermediate byte vectors, for callers on a hot path.
  static void AppendHex(const uint8_t* bytes, size_t count, std::string& out);
  static std::string EncryptToBytes(const std::string& key, std::string_view plaintext);
};

}  // namespace tb
