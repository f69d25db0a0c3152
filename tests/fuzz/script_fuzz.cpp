// Arbitrary text as a test script: it parses, or is refused naming why; nothing else.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/log.h"
#include "engine/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (tb::SetLogToStderr(false), true);
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto runner = tb::ScriptRunner::Parse("fuzz.script", text, &error);
  if (!runner && error.empty()) {
    std::fprintf(stderr, "script_fuzz: refused without a reason\n");
    std::abort();
  }
  return 0;
}
