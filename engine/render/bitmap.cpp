/*
 * Converts pictures between the straight alpha of image files and the premultiplied alpha used in
 * memory.
 */
#include "engine/render/bitmap.h"

#include "engine/image.h"

namespace tb {

void Premultiply(Bitmap& bitmap) {
  for (size_t i = 0; i + 3 < bitmap.rgba.size(); i += 4) {
    const unsigned a = bitmap.rgba[i + 3];
    // Adding 127 rounds to nearest: 101 at alpha 128 gives 13055 / 255 = 51, where plain
    // truncation gives 50.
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
  return EncodePng(bitmap.width, bitmap.height, Unpremultiplied(bitmap), path, error);
}

}  // namespace tb
