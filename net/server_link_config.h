#pragma once

#include <string>

namespace tb {

// What the server link needs from the build configuration: the server base address and the
// shared AES key. Filled from the configuration on first use; a test or a tool may set it. Lives
// in the running world.
struct ServerLinkConfig {
  std::string base_url;  // scheme and host, no trailing slash
  std::string aes_key;   // 16 ASCII characters
  bool loaded = false;

  // The current world's values, read from the configuration the first time.
  static ServerLinkConfig& Current();
  // Replaces the values (tests, tools); a trailing "/" of the address is dropped.
  static void Set(std::string base_url, std::string aes_key);
};

}  // namespace tb
