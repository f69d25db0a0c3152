// Arbitrary text as a level file: it loads, with a starting board that fits its shape, or is
// refused with a reason; nothing else.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/log.h"
#include "kit/level/level_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (tb::SetLogToStderr(false), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const tb::LevelLoader::Result result = tb::LevelLoader::Parse(text, 1, "fuzz.json");
  if (result.ok() != result.error.empty() || (result.ok() && !result.data)) {
    std::fprintf(stderr, "level_fuzz: a result that is neither loaded nor refused with a reason\n");
    std::abort();
  }
  return 0;
}
