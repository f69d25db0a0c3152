/*
 * Keeps the server address and key in one object per world, filled on first use or by an explicit
 * call. Current, UseConfig and Set all reach that same object, and values pass through Set, which
 * marks them loaded.
 */
#include "net/server_link_config.h"

#include "engine/config.h"
#include "engine/log.h"
#include "engine/world.h"

namespace tb {
namespace {

std::string WithoutTrailingSlash(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace

ServerLinkConfig& ServerLinkConfig::Current() {
  ServerLinkConfig& config = World::Current().Global<ServerLinkConfig>();
  if (!config.loaded) {
    try {
      UseConfig(Config::FromProcess(""));
    } catch (const ConfigError& e) {
      // Marked loaded even on failure, so the error is logged once and later calls return the
      // values as they are without reading again.
      config.loaded = true;
      LogError(std::string("server link configuration: ") + e.what());
    }
  }
  return config;
}

void ServerLinkConfig::UseConfig(const Config& source) {
  Set(source.Get("server_base_url"), source.Get("aes_key"));
  const ServerLinkConfig& config = World::Current().Global<ServerLinkConfig>();
  // Checked after Set has trimmed the address, so one made only of slashes is reported as well.
  if (config.base_url.empty()) LogError("server base address (server_base_url) is not configured");
  if (config.aes_key.empty()) LogError("AES key (aes_key) is not configured");
}

void ServerLinkConfig::Set(std::string base_url, std::string aes_key) {
  ServerLinkConfig& config = World::Current().Global<ServerLinkConfig>();
  config.base_url = WithoutTrailingSlash(std::move(base_url));
  config.aes_key = std::move(aes_key);
  config.loaded = true;
}

}  // namespace tb
