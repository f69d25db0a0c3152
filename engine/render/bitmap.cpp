#include "engine/render/bitmap.h"

#include "engine/image.h"

namespace tb {

void Premultiply(Bitmap& bitmap) {
  for (size_t i = 0; i + 3 < bitmap.rgba.size(); i += 4) {
    const unsigned a = bitmap.rgba[i + 3];
    for (int c = 0; c < 3; ++c)
      bitmap.rgba[i + c] = static_cast<uint8_t>((bitmap.rgba[i + c] * a + 127) / 255);
  }
}

Bitmap ToBitmap(const DecodedImage& image) {
  Bitmap out;
  out.width = image.width;
  out.height = image.height;
  out.rgba = image.rgba;
  Premultiply(out);
  return out;
}

bool WritePng(const Bitmap& bitmap, const std::string& path, std::string* error) {
  if (bitmap.empty()) {
    if (error) *error = "empty picture";
    return false;
  }
  std::vector<uint8_t> straight = bitmap.rgba;
  for (size_t i = 0; i + 3 < straight.size(); i += 4) {
    const unsigned a = straight[i + 3];
    if (a == 0 || a == 255) continue;
    for (int c = 0; c < 3; ++c) {
      const unsigned v = (straight[i + c] * 255u + a / 2) / a;
      straight[i + c] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
  }
  return EncodePng(bitmap.width, bitmap.height, straight, path, error);
}

}  // namespace tb
