// Arbitrary text as the hex "param" the server receives: decoding either succeeds or fails with a
// CipherError, and whatever decodes writes back as the same digits in lowercase.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/aes_encryption.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const std::vector<uint8_t> bytes = tb::AESEncryption::HexStringToByteArray(text);
    std::string digits;
    for (char c : text)
      if (c != ' ') digits += static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
    if (tb::AESEncryption::ByteArrayToHexString(bytes) != digits) std::abort();
  } catch (const tb::CipherError&) {
  }
  try {
    const std::string plain = tb::AESEncryption::Decrypt("TbDev2026Key0001", text);
    if (tb::AESEncryption::Decrypt("TbDev2026Key0001",
                                   tb::AESEncryption::Encrypt("TbDev2026Key0001", plain)) != plain)
      std::abort();
  } catch (const tb::CipherError&) {
  }
  return 0;
}
