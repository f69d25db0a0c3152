// Arbitrary text as a localisation table: every line is read or skipped, and each text read can
// be formatted; nothing else.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.h"
#include "kit/localization.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (tb::SetLogToStderr(false), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> args = {"7", "{1}"};
  for (const auto& [number, line] : tb::Localization::Parse(text, "fuzz")) {
    (void)number;
    tb::Localization::Format(line, args);
  }
  return 0;
}
