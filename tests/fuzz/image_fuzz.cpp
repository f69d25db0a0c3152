// Arbitrary bytes as a downloaded picture: decoded within the size limit or refused with a
// reason, nothing else, and nothing of the decode left allocated.
#include <sanitizer/allocator_interface.h>
#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/image.h"

namespace {

// Allocations and frees during one decode. libFuzzer checks for leaks only until it has seen
// 1000 inputs that allocate more than they free, and the one leak of SDL_image that
// lsan.supp names is such an input each time; this target keeps checking after that.
bool counting = false;
size_t allocations = 0;
size_t frees = 0;

void OnAllocate(const volatile void*, size_t) {
  if (counting) ++allocations;
}
void OnFree(const volatile void*) {
  if (counting) ++frees;
}

}  // namespace

// SDL has no frame pointers: only the full unwinder sees past it to the function lsan.supp names.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!__sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  allocations = frees = 0;
  counting = true;
  {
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
  }
  counting = false;
  if (allocations > frees && __lsan_do_recoverable_leak_check() != 0) {
    std::fprintf(stderr, "image_fuzz: this input leaks memory (report above)\n");
    std::abort();
  }
  return 0;
}
