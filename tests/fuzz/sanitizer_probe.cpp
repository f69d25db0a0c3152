// Does what the sanitizers must stop, one fault per argument, and says so if it is still running
// afterwards: the proof that a build's findings are fatal and that it sees each kind of fault.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Volatile, so the compiler cannot fold the fault away or prove it at compile time.
volatile double huge = 1e300;
volatile int biggest = INT_MAX;
volatile int buffer_end = 4;

int FloatCast() { return static_cast<int>(static_cast<int64_t>(huge) & 1); }
int SignedOverflow() { return biggest + 1; }
int HeapOverflow() {
  char* bytes = static_cast<char*>(std::malloc(4));
  std::memset(bytes, 0, 4);
  const int value = bytes[buffer_end];
  std::free(bytes);
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sanitizer_probe float-cast|signed-overflow|heap-overflow\n");
    return 2;
  }
  int result = 0;
  if (std::strcmp(argv[1], "float-cast") == 0) {
    result = FloatCast();
  } else if (std::strcmp(argv[1], "signed-overflow") == 0) {
    result = SignedOverflow();
  } else if (std::strcmp(argv[1], "heap-overflow") == 0) {
    result = HeapOverflow();
  } else {
    std::fprintf(stderr, "sanitizer_probe: unknown fault \"%s\"\n", argv[1]);
    return 2;
  }
  std::printf("sanitizer_probe: carried on after %s (%d)\n", argv[1], result);
  return 0;
}
