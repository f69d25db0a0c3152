// Arbitrary bytes as a downloaded picture: decoded within the size limit or refused with a
// reason, nothing else.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/image.h"

// SDL_image 2.6's JPEG loader loses 16 bytes (an SDL allocation) on some damaged pictures; that
// is the library's fault, not ours, and would otherwise stop every run. The stack of the fast
// unwinder may end inside SDL itself, so both modules are named.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libSDL2_image\nleak:libSDL2-2.0\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto image = tb::DecodeImage(data, size, &error);
  if (image) {
    const size_t expected = static_cast<size_t>(image->width) * image->height * 4;
    if (image->width <= 0 || image->height <= 0 || image->width > tb::kMaxImageSide ||
        image->height > tb::kMaxImageSide || image->rgba.size() != expected) {
      std::abort();
    }
  } else if (error.empty()) {
    std::abort();
  }
  return 0;
}
