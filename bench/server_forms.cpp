// Writes request forms for the game server's benchmark: COUNT lines, each an URL-encoded form
// whose "param" is the encrypted JSON of TEMPLATE with every "{n}" replaced by the line number,
// so that each granting request carries its own "uuid".
// usage: tb_server_forms KEY COUNT TEMPLATE > FILE
#include <cstdio>
#include <cstdlib>
#include <string>

#include "net/aes_encryption.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: tb_server_forms KEY COUNT TEMPLATE\n", stderr);
    return 2;
  }
  const std::string key = argv[1], pattern = argv[3];
  const long count = std::atol(argv[2]);
  for (long n = 0; n < count; ++n) {
    std::string json = pattern;
    for (size_t at = json.find("{n}"); at != std::string::npos; at = json.find("{n}", at)) {
      json.replace(at, 3, std::to_string(n));
    }
    // Hex digits need no escaping in a form.
    std::printf("param=%s\n", tb::AESEncryption::Encrypt(key, json).c_str());
  }
  return 0;
}
