#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tb {

// An RGBA8 picture in memory, rows top to bottom. Colours are premultiplied by alpha, which is
// what the renderer blends with (ONE, ONE_MINUS_SRC_ALPHA) and what keeps filtered edges clean.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  Bitmap() = default;
  Bitmap(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
  bool empty() const { return width <= 0 || height <= 0; }
  uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
  const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Turns straight-alpha pixels into premultiplied ones, in place.
void Premultiply(Bitmap& bitmap);

// The bitmap's pixels with straight alpha, as picture files keep them.
inline std::vector<uint8_t> Unpremultiplied(const Bitmap& bitmap) {
  std::vector<uint8_t> straight = bitmap.rgba;
  for (size_t i = 0; i + 3 < straight.size(); i += 4) {
    const unsigned a = straight[i + 3];
    if (a == 0 || a == 255) continue;
    for (int c = 0; c < 3; ++c) {
      const unsigned v = (straight[i + c] * 255u + a / 2) / a;
      straight[i + c] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
  }
  return straight;
}

struct DecodedImage;
// A decoded picture (straight alpha, e.g. a downloaded icon) as a premultiplied bitmap.
Bitmap ToBitmap(const DecodedImage& image);

// Writes a premultiplied bitmap as a straight-alpha PNG. False with `error` set on failure.
bool WritePng(const Bitmap& bitmap, const std::string& path, std::string* error = nullptr);

}  // namespace tb
