// Arbitrary text as a configuration file: it is read or refused with a ConfigError, nothing else.
#include <cstdint>
#include <string_view>

#include "engine/config.h"
#include "engine/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (tb::SetLogToStderr(false), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const tb::Config config(tb::Config::ParseJson(text, "fuzz.json"));
    for (const std::string& key : tb::Config::Keys()) {
      if (config.Has(key)) config.Get(key);
    }
  } catch (const tb::ConfigError&) {
  }
  return 0;
}
