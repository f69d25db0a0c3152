/*
 * Encrypts and decrypts whole messages through OpenSSL and converts between bytes and hex text.
 * Both directions meet in RunCipher, which borrows a keyed context from ContextFor, gives OpenSSL
 * a large enough buffer and trims it to what was written. The contexts are thread-local, one per
 * direction, so threads share no cipher state and need no lock. Bad input and OpenSSL failures
 * surface as CipherError, and a failed pass has its context keyed again before the next use.
 */
#include "net/aes_encryption.h"

#include <openssl/evp.h>

#include <array>
#include <cstring>
#include <memory>

namespace tb {
namespace {

constexpr size_t kBlock = 16;

const EVP_CIPHER* CipherForKey(size_t key_bytes) {
  switch (key_bytes) {
    case 16:
      return EVP_aes_128_ecb();
    case 24:
      return EVP_aes_192_ecb();
    case 32:
      return EVP_aes_256_ecb();
    default:
      throw CipherError("AES key must be 16, 24 or 32 bytes, got " + std::to_string(key_bytes));
  }
}

struct CtxDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// A context keeps its key schedule: set up once per key and direction on each thread, then only
// reset between messages. Measured here, that halves the cost of a request-sized encryption.
struct KeyedContext {
  std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter> ctx{EVP_CIPHER_CTX_new()};
  std::string key;
  bool ready = false;
};

// Returns this thread's context for one direction, ready for a new message. There is one slot per
// direction, so alternating between two keys sets up the key schedule on every call.
KeyedContext& ContextFor(const std::string& key, bool encrypt) {
  thread_local KeyedContext contexts[2];
  KeyedContext& c = contexts[encrypt ? 1 : 0];
  if (!c.ctx) throw CipherError("cannot create an AES context");
  const auto* key_bytes = reinterpret_cast<const unsigned char*>(key.data());
  if (c.ready && c.key == key) {
    // Null cipher and key keep the ones already set and only restart the message state. If that
    // fails, the full setup below is tried.
    if (EVP_CipherInit_ex(c.ctx.get(), nullptr, nullptr, nullptr, nullptr, encrypt ? 1 : 0) == 1)
      return c;
  }
  // Cleared before the setup, so that if it throws, the old key cannot match a half-changed
  // context on the next call.
  c.ready = false;
  if (EVP_CipherInit_ex(c.ctx.get(), CipherForKey(key.size()), nullptr, key_bytes, nullptr,
                        encrypt ? 1 : 0) != 1)
    throw CipherError("AES initialisation failed");
  c.key = key;
  c.ready = true;
  return c;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Runs one whole ECB pass; `encrypt` picks the direction. PKCS#7 is OpenSSL's default padding.
std::string RunCipher(const std::string& key, const uint8_t* in, size_t in_len, bool encrypt) {
  CipherForKey(key.size());  // checks the key size first
  KeyedContext& keyed = ContextFor(key, encrypt);
  EVP_CIPHER_CTX* ctx = keyed.ctx.get();
  // OpenSSL takes lengths as int; the limit also leaves room for the extra block.
  if (in_len > static_cast<size_t>(INT32_MAX - kBlock)) throw CipherError("AES input too long");
  // Padding adds 1 to 16 bytes, so one spare block is enough: 5 bytes encrypt to 16, and 16 bytes
  // to 32.
  std::string out(in_len + kBlock, '\0');
  auto* out_bytes = reinterpret_cast<unsigned char*>(out.data());
  int written = 0;
  int final_written = 0;
  if (EVP_CipherUpdate(ctx, out_bytes, &written, in, static_cast<int>(in_len)) != 1 ||
      EVP_CipherFinal_ex(ctx, out_bytes + written, &final_written) != 1) {
    // The context is set up afresh next time; a failed final step leaves it unusable.
    EVP_CIPHER_CTX_reset(ctx);
    keyed.ready = false;
    throw CipherError(encrypt ? "AES encryption failed" : "AES decryption failed: bad padding");
  }
  out.resize(static_cast<size_t>(written + final_written));
  return out;
}

}  // namespace

void AESEncryption::AppendHex(const uint8_t* bytes, size_t count, std::string& out) {
  // Both digits of a byte at once.
  static const auto kPairs = [] {
    // Two characters per byte value: 0x2f is 47, so its digits '2' and 'f' sit at 94 and 95.
    std::array<char, 512> pairs{};
    static constexpr char kDigits[] = "0123456789abcdef";
    for (int b = 0; b < 256; ++b) {
      pairs[2 * b] = kDigits[b >> 4];
      pairs[2 * b + 1] = kDigits[b & 15];
    }
    return pairs;
  }();
  // Text already in out is kept; the digits go after it.
  const size_t start = out.size();
  out.resize(start + 2 * count);
  char* p = out.data() + start;
  for (size_t i = 0; i < count; ++i, p += 2) std::memcpy(p, &kPairs[2 * bytes[i]], 2);
}

std::string AESEncryption::ByteArrayToHexString(const std::vector<uint8_t>& bytes) {
  std::string out;
  AppendHex(bytes.data(), bytes.size(), out);
  return out;
}

std::vector<uint8_t> AESEncryption::HexStringToByteArray(const std::string& hex) {
  // Blanks go first, so pairs may be split by them: "4 15a" gives 0x41, 0x5a. Error positions
  // count from zero in this blank-free text.
  std::string digits;
  digits.reserve(hex.size());
  for (char c : hex)
    if (c != ' ') digits.push_back(c);
  if (digits.size() % 2 != 0)
    throw CipherError("hex text has an odd number of digits (" + std::to_string(digits.size()) +
                      ")");
  std::vector<uint8_t> bytes(digits.size() / 2);
  for (size_t i = 0; i < digits.size(); i += 2) {
    const int high = HexValue(digits[i]);
    const int low = HexValue(digits[i + 1]);
    if (high < 0 || low < 0)
      throw CipherError("hex text holds a character that is not a hex digit at digit " +
                        std::to_string(high < 0 ? i : i + 1));
    bytes[i / 2] = static_cast<uint8_t>(high << 4 | low);
  }
  return bytes;
}

// The result is raw ciphertext in a string and may contain zero bytes, so its length must come
// from size().
std::string AESEncryption::EncryptToBytes(const std::string& key, std::string_view plaintext) {
  return RunCipher(key, reinterpret_cast<const uint8_t*>(plaintext.data()), plaintext.size(), true);
}

std::string AESEncryption::Encrypt(const std::string& key, const std::string& plaintext) {
  const std::string cipher = EncryptToBytes(key, plaintext);
  std::string hex;
  AppendHex(reinterpret_cast<const uint8_t*>(cipher.data()), cipher.size(), hex);
  return hex;
}

std::string AESEncryption::Decrypt(const std::string& key, const std::string& hex) {
  CipherForKey(key.size());  // a bad key is reported before the text is looked at
  const std::vector<uint8_t> cipher = HexStringToByteArray(hex);
  // PKCS#7 always adds at least one byte, so even an empty plaintext encrypts to a full block and
  // an empty ciphertext cannot be genuine.
  if (cipher.empty() || cipher.size() % kBlock != 0)
    throw CipherError("ciphertext is not a whole number of AES blocks (" +
                      std::to_string(cipher.size()) + " bytes)");
  return RunCipher(key, cipher.data(), cipher.size(), false);
}

}  // namespace tb
