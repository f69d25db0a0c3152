#include "engine/image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstring>
#include <mutex>
#include <string>

namespace tb {

namespace {

enum class Format { kUnknown, kPng, kJpeg };

struct Header {
  Format format = Format::kUnknown;
  int width = 0;
  int height = 0;
};

uint32_t Big32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
int Big16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

// The size a PNG announces in its first chunk, which must be IHDR.
bool ReadPngHeader(const uint8_t* bytes, size_t size, Header& header) {
  static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (size < 8 || std::memcmp(bytes, kSignature, 8) != 0) return false;
  header.format = Format::kPng;
  if (size >= 24 && std::memcmp(bytes + 12, "IHDR", 4) == 0) {
    const uint32_t width = Big32(bytes + 16);
    const uint32_t height = Big32(bytes + 20);
    header.width = width > INT_MAX ? INT_MAX : static_cast<int>(width);
    header.height = height > INT_MAX ? INT_MAX : static_cast<int>(height);
  }
  return true;
}

// The size in a JPEG's frame header (any SOFn), found by walking the marker segments.
bool ReadJpegHeader(const uint8_t* bytes, size_t size, Header& header) {
  if (size < 3 || bytes[0] != 0xff || bytes[1] != 0xd8 || bytes[2] != 0xff) return false;
  header.format = Format::kJpeg;
  size_t at = 2;
  while (at + 4 <= size) {
    if (bytes[at] != 0xff) return true;
    const uint8_t marker = bytes[at + 1];
    if (marker == 0xff) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
      at += 2;
      continue;
    }
    if (marker == 0xd9 || marker == 0xda) return true;  // no frame header before the data
    const size_t length = static_cast<size_t>(Big16(bytes + at + 2));
    const bool frame =
        marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
    if (frame && at + 9 <= size) {
      header.height = Big16(bytes + at + 5);
      header.width = Big16(bytes + at + 7);
      return true;
    }
    if (length < 2) return true;
    at += 2 + length;
  }
  return true;
}

// Why the chunks of a PNG cannot hold a picture; empty when they may. Every chunk must fit in
// the bytes (a decoder trusts a chunk's length, and reads or allocates that much before it
// finds out), and picture data must come before the end chunk.
std::string WalkPngChunks(const uint8_t* bytes, size_t size) {
  bool picture_data = false;
  for (size_t at = 8; at < size;) {
    const size_t left = size - at;
    if (left < 12) return "ends inside a chunk header";
    const uint32_t length = Big32(bytes + at);
    if (length > left - 12) {
      return "a chunk of " + std::to_string(length) + " bytes runs past the end (" +
             std::to_string(left - 12) + " bytes left)";
    }
    const uint8_t* type = bytes + at + 4;
    if (std::memcmp(type, "IDAT", 4) == 0) picture_data = true;
    if (std::memcmp(type, "IEND", 4) == 0) break;
    at += 12 + length;
  }
  // Picture data cut short before the end chunk is the decoder's to judge.
  return picture_data ? std::string() : "no picture data";
}

// A JPEG with more scans than this is refused: each scan of a progressive picture is a pass
// over all of its coefficients, so a few bytes a scan could make a small file cost minutes.
// Pictures from ordinary encoders have at most a dozen.
constexpr int kMaxJpegScans = 100;

// The same for the marker segments of a JPEG: each must fit in the bytes, and there must be a
// scan, and not too many. Entropy-coded data is skipped up to the next marker; data cut short
// is left to the decoder, which fills in what is missing.
std::string WalkJpegSegments(const uint8_t* bytes, size_t size) {
  int scans = 0;
  size_t at = 2;
  while (at + 1 < size) {
    if (bytes[at] != 0xff) return "no marker at byte " + std::to_string(at);
    const uint8_t marker = bytes[at + 1];
    if (marker == 0xff) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xd9) break;  // end of picture
    if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
      at += 2;
      continue;
    }
    if (size - at < 4) return "ends inside a segment header";
    const size_t length = static_cast<size_t>(Big16(bytes + at + 2));
    if (length < 2) return "a segment of " + std::to_string(length) + " bytes";
    if (length > size - at - 2) {
      return "a segment of " + std::to_string(length) + " bytes runs past the end (" +
             std::to_string(size - at - 2) + " bytes left)";
    }
    at += 2 + length;
    if (marker != 0xda) continue;
    if (++scans > kMaxJpegScans) {
      return "more than " + std::to_string(kMaxJpegScans) + " scans";
    }
    // A 0xff in the data is followed by 0 (a data byte) or a restart marker.
    while (at + 1 < size && !(bytes[at] == 0xff && bytes[at + 1] != 0 &&
                              (bytes[at + 1] < 0xd0 || bytes[at + 1] > 0xd7))) {
      ++at;
    }
  }
  return scans > 0 ? std::string() : "no picture data";
}

Header ReadHeader(const uint8_t* bytes, size_t size) {
  Header header;
  if (!ReadPngHeader(bytes, size, header)) ReadJpegHeader(bytes, size, header);
  return header;
}

void InitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

std::optional<DecodedImage> DecodeImage(const uint8_t* bytes, size_t size, std::string* error) {
  if (!bytes || size == 0) {
    SetError(error, "no picture bytes");
    return std::nullopt;
  }
  if (size > static_cast<size_t>(INT_MAX)) {
    SetError(error, "picture too large (" + std::to_string(size) + " bytes)");
    return std::nullopt;
  }
  const Header header = ReadHeader(bytes, size);
  if (header.format == Format::kUnknown) {
    SetError(error, "not a PNG or JPEG picture");
    return std::nullopt;
  }
  if (header.width <= 0 || header.height <= 0) {
    SetError(error, "damaged picture: no valid size in its header");
    return std::nullopt;
  }
  if (header.width > kMaxImageSide || header.height > kMaxImageSide) {
    SetError(error, "picture too large: " + std::to_string(header.width) + "x" +
                        std::to_string(header.height) + " (at most " +
                        std::to_string(kMaxImageSide) + " a side)");
    return std::nullopt;
  }

  const std::string damage =
      header.format == Format::kPng ? WalkPngChunks(bytes, size) : WalkJpegSegments(bytes, size);
  if (!damage.empty()) {
    SetError(error, "damaged picture: " + damage);
    return std::nullopt;
  }

  InitOnce();
  SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
  if (!rw) {
    SetError(error, std::string("cannot read picture bytes: ") + SDL_GetError());
    return std::nullopt;
  }
  // Typed loading: the format is known, and no other decoder gets a guess at the bytes.
  SDL_Surface* loaded = IMG_LoadTyped_RW(rw, 1, header.format == Format::kPng ? "PNG" : "JPG");
  if (!loaded) {
    SetError(error, std::string("damaged picture: ") + IMG_GetError());
    return std::nullopt;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    SetError(error, std::string("cannot convert picture: ") + SDL_GetError());
    return std::nullopt;
  }
  DecodedImage image;
  image.width = rgba->w;
  image.height = rgba->h;
  const size_t row = static_cast<size_t>(rgba->w) * 4;
  image.rgba.resize(row * static_cast<size_t>(rgba->h));
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y) {
    std::memcpy(image.rgba.data() + row * static_cast<size_t>(y),
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                row);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return image;
}

std::optional<DecodedImage> DecodeImage(const std::vector<uint8_t>& bytes, std::string* error) {
  return DecodeImage(bytes.data(), bytes.size(), error);
}

bool EncodePng(int width, int height, const std::vector<uint8_t>& rgba, const std::string& path,
               std::string* error) {
  if (width <= 0 || height <= 0 || width > INT_MAX / 4) {
    SetError(error, "cannot write " + path + ": invalid size " + std::to_string(width) + "x" +
                        std::to_string(height));
    return false;
  }
  const size_t expected = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  if (rgba.size() != expected) {
    SetError(error, "cannot write " + path + ": " + std::to_string(rgba.size()) +
                        " bytes of pixels for " + std::to_string(width) + "x" +
                        std::to_string(height) + " (needs " + std::to_string(expected) + ")");
    return false;
  }
  InitOnce();
  // SDL only reads the pixels while saving; the surface does not outlive this call.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(rgba.data()), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    SetError(error, "cannot write " + path + ": " + SDL_GetError());
    return false;
  }
  const int rc = IMG_SavePNG(surface, path.c_str());
  SDL_FreeSurface(surface);
  if (rc != 0) {
    SetError(error, "cannot write " + path + ": " + IMG_GetError());
    return false;
  }
  return true;
}

}  // namespace tb
