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

struct DecodedImage;
// A decoded picture (straight alpha, e.g. a downloaded icon) as a premultiplied bitmap.
Bitmap ToBitmap(const DecodedImage& image);

// Writes a premultiplied bitmap as a straight-alpha PNG. False with `error` set on failure.
bool WritePng(const Bitmap& bitmap, const std::string& path, std::string* error = nullptr);

}  // namespace tb
