#include "server/picture.h"

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace tb::server {
namespace {

void PutU32(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v >> 24));
  out.push_back(static_cast<char>(v >> 16));
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

void Chunk(std::string& png, const char* type, const std::string& body) {
  PutU32(png, static_cast<uint32_t>(body.size()));
  std::string typed = std::string(type, 4) + body;
  png += typed;
  PutU32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                          static_cast<uInt>(typed.size()))));
}

uint64_t Fnv(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

struct Rgb {
  uint8_t r, g, b;
};

Rgb HueColour(uint64_t h) {
  double hue = static_cast<double>(h % 360);
  double x = 1 - std::fabs(std::fmod(hue / 60.0, 2) - 1);
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(hue / 60)) {
    case 0:
      r = 1, g = x;
      break;
    case 1:
      r = x, g = 1;
      break;
    case 2:
      g = 1, b = x;
      break;
    case 3:
      g = x, b = 1;
      break;
    case 4:
      r = x, b = 1;
      break;
    default:
      r = 1, b = x;
      break;
  }
  auto level = [](double v) { return static_cast<uint8_t>(60 + v * 180); };
  return {level(r), level(g), level(b)};
}

class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 4, '\0') {}
  void Set(int x, int y, Rgb c, uint8_t a = 255) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    size_t i = (static_cast<size_t>(y) * w_ + x) * 4;
    px_[i] = static_cast<char>(c.r);
    px_[i + 1] = static_cast<char>(c.g);
    px_[i + 2] = static_cast<char>(c.b);
    px_[i + 3] = static_cast<char>(a);
  }
  void Fill(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, c);
  }
  std::string Png() const { return EncodePng(w_, h_, px_); }
  int w() const { return w_; }
  int h() const { return h_; }

 private:
  int w_, h_;
  std::string px_;
};

std::string Badge(const std::string& name) {
  const uint64_t h = Fnv(name);
  const Rgb base = HueColour(h), light = HueColour(h + 40), white{250, 250, 245};
  Canvas c(128, 128);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      double d = std::hypot(x - 63.5, y - 63.5);
      if (d < 60) c.Set(x, y, d < 44 ? base : light);
      // A band whose slant differs per name, so icons of one screen tell apart.
      if (d < 44 && std::abs((x - y) + static_cast<int>(h % 40) - 20) < 6) c.Set(x, y, white);
    }
  }
  return c.Png();
}

// A 25 × 25 module pattern with the three corner squares of a QR code; the modules come from
// the text's hash. It looks the part for the invitation screen; it is not a scannable code.
std::string CodePicture(const std::string& text) {
  const int modules = 25, scale = 8, quiet = 4;
  const int size = (modules + 2 * quiet) * scale;
  Canvas c(size, size);
  const Rgb white{255, 255, 255}, black{20, 20, 20};
  c.Fill(0, 0, size, size, white);
  uint64_t bits = Fnv(text);
  auto finder = [&](int mx, int my, int mx_, int my_) {
    return mx >= mx_ && mx < mx_ + 7 && my >= my_ && my < my_ + 7;
  };
  for (int my = 0; my < modules; ++my) {
    for (int mx = 0; mx < modules; ++mx) {
      bool dark;
      int fx = -1, fy = -1;
      if (finder(mx, my, 0, 0)) fx = mx, fy = my;
      if (finder(mx, my, modules - 7, 0)) fx = mx - (modules - 7), fy = my;
      if (finder(mx, my, 0, modules - 7)) fx = mx, fy = my - (modules - 7);
      if (fx >= 0) {
        bool ring = fx == 0 || fy == 0 || fx == 6 || fy == 6;
        bool core = fx >= 2 && fx <= 4 && fy >= 2 && fy <= 4;
        dark = ring || core;
      } else {
        bits = bits * 6364136223846793005ull + 1442695040888963407ull;
        dark = (bits >> 33) & 1;
      }
      if (dark) {
        int x0 = (mx + quiet) * scale, y0 = (my + quiet) * scale;
        c.Fill(x0, y0, x0 + scale, y0 + scale, black);
      }
    }
  }
  return c.Png();
}

}  // namespace

std::string EncodePng(int width, int height, const std::string& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
    throw std::invalid_argument("EncodePng: the pixels do not match the size");
  }
  std::string raw;
  raw.reserve(rgba.size() + height);
  for (int y = 0; y < height; ++y) {
    raw.push_back('\0');  // filter type: none
    raw.append(rgba, static_cast<size_t>(y) * width * 4, static_cast<size_t>(width) * 4);
  }
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                Z_BEST_SPEED) != Z_OK) {
    throw std::runtime_error("EncodePng: zlib failed");
  }
  packed.resize(packed_size);

  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  PutU32(header, static_cast<uint32_t>(width));
  PutU32(header, static_cast<uint32_t>(height));
  header +=
      std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", "");
  return png;
}

std::string PictureFor(const std::string& name) {
  const std::string kCodePrefix = "invite_";
  if (name.rfind(kCodePrefix, 0) == 0 && name.size() > kCodePrefix.size()) {
    return CodePicture(name.substr(kCodePrefix.size()));
  }
  return Badge(name);
}

}  // namespace tb::server
