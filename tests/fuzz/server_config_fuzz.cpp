// Arbitrary text as the development server's settings file: it is read or refused with a
// ConfigError, nothing else.
#include <cstdint>
#include <string>

#include "server/server_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    tb::server::ServerConfig::Parse(text);
  } catch (const tb::server::ConfigError&) {
  }
  return 0;
}
