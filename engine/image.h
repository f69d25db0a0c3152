#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tb {

// Straight (not premultiplied) RGBA8 pixels, rows top to bottom, 4 bytes a pixel.
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// Pictures larger than this on either side are refused before decoding: a few hundred bytes of
// PNG can announce gigabytes of pixels. 4096 is what GPUs of phones take as one texture.
inline constexpr int kMaxImageSide = 4096;

// Decodes PNG or JPEG bytes (a downloaded picture). Anything else, a damaged picture or one above
// kMaxImageSide gives an empty optional with the reason in `error`.
std::optional<DecodedImage> DecodeImage(const uint8_t* bytes, size_t size,
                                        std::string* error = nullptr);
std::optional<DecodedImage> DecodeImage(const std::vector<uint8_t>& bytes,
                                        std::string* error = nullptr);

// Writes straight RGBA8 pixels as a PNG file. False with the reason in `error` on failure.
bool EncodePng(int width, int height, const std::vector<uint8_t>& rgba, const std::string& path,
               std::string* error = nullptr);

}  // namespace tb
