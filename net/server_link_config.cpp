#include "net/server_link_config.h"

#include <cstdlib>

#include "engine/log.h"
#include "engine/world.h"

namespace tb {
namespace {

std::string WithoutTrailingSlash(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

std::string FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

ServerLinkConfig& ServerLinkConfig::Current() {
  ServerLinkConfig& config = World::Current().Global<ServerLinkConfig>();
  if (!config.loaded) {
    config.loaded = true;
    config.base_url = WithoutTrailingSlash(FromEnvironment("TILEBLOOM_SERVER_BASE_URL"));
    config.aes_key = FromEnvironment("TILEBLOOM_AES_KEY");
    if (config.base_url.empty()) LogError("server base address is not configured");
    if (config.aes_key.empty()) LogError("AES key is not configured");
  }
  return config;
}

void ServerLinkConfig::Set(std::string base_url, std::string aes_key) {
  ServerLinkConfig& config = World::Current().Global<ServerLinkConfig>();
  config.base_url = WithoutTrailingSlash(std::move(base_url));
  config.aes_key = std::move(aes_key);
  config.loaded = true;
}

}  // namespace tb
