#pragma once

#include <string>

namespace tb {

class Config;

// What the server link needs from the build configuration: the server base address
// ("server_base_url") and the shared AES key ("aes_key"). The program hands over its loaded
// configuration (which knows --config); otherwise the default file and the environment are read on
// first use. Lives in the running world.
struct ServerLinkConfig {
  std::string base_url;  // scheme and host, no trailing slash
  std::string aes_key;   // 16 ASCII characters
  bool loaded = false;

  // The current world's values, read from the configuration the first time.
  static ServerLinkConfig& Current();
  // Takes the values of a loaded configuration.
  static void UseConfig(const Config& config);
  // Replaces the values (tests, tools); a trailing "/" of the address is dropped.
  static void Set(std::string base_url, std::string aes_key);
};

}  // namespace tb
