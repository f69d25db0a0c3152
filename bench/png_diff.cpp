// How far two screenshots differ: "png_diff A.png B.png [DIFF.png]" prints the share of pixels
// that differ by more than 8 (of 255) in any channel, the mean and the largest difference, and
// can write the difference (amplified 4 times) as a picture to look at.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/image.h"

namespace {

std::optional<tb::DecodedImage> Load(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  std::string error;
  auto image = tb::DecodeImage(bytes, &error);
  if (!image) std::fprintf(stderr, "png_diff: %s: %s\n", path, error.c_str());
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: png_diff A.png B.png [DIFF.png]\n");
    return 2;
  }
  auto a = Load(argv[1]);
  auto b = Load(argv[2]);
  if (!a || !b) return 2;
  if (a->width != b->width || a->height != b->height) {
    std::fprintf(stderr, "png_diff: sizes differ\n");
    return 1;
  }
  std::vector<uint8_t> diff(a->rgba.size(), 255);
  size_t changed = 0, pixels = a->rgba.size() / 4;
  double sum = 0;
  int largest = 0;
  for (size_t i = 0; i < a->rgba.size(); i += 4) {
    int worst = 0;
    for (int c = 0; c < 4; ++c) {
      const int d = std::abs(a->rgba[i + c] - b->rgba[i + c]);
      worst = std::max(worst, d);
      sum += d;
      if (c < 3) diff[i + c] = static_cast<uint8_t>(std::min(255, d * 4));
    }
    largest = std::max(largest, worst);
    changed += worst > 8;
  }
  std::printf("%.3f%% of pixels differ by more than 8; mean difference %.3f of 255; largest %d\n",
              100.0 * changed / pixels, sum / a->rgba.size(), largest);
  if (argc > 3) {
    std::string error;
    if (!tb::EncodePng(a->width, a->height, diff, argv[3], &error)) {
      std::fprintf(stderr, "png_diff: %s\n", error.c_str());
      return 2;
    }
  }
  return 0;
}
