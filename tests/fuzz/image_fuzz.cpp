// Arbitrary bytes as a downloaded picture: decoded within the size limit or refused with a
// reason, nothing else.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/image.h"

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
