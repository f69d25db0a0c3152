#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tb {

// One glyph rasterised at a pixel size: coverage rows top to bottom, placed relative to the pen
// on the baseline (bearing_y is the distance from the baseline up to the first row).
struct GlyphImage {
  int width = 0, height = 0;
  int bearing_x = 0, bearing_y = 0;
  float advance = 0;
  std::vector<uint8_t> coverage;
};

struct FontMetrics {
  float ascender = 0;   // above the baseline, positive
  float descender = 0;  // below the baseline, positive
  float line_height = 0;
};

// A FreeType face. The game's face is CJK-capable and found through fontconfig, so Chinese and
// Latin texts come from one font.
class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The game's font ("sans-serif:lang=zh-cn"), loaded on first use; nullptr (logged once) when
  // the machine has none.
  static Font* Default();
  // A face from a file; nullptr with `error` set when it cannot be read.
  static std::unique_ptr<Font> Open(const std::string& path, std::string* error = nullptr);
  // The file fontconfig picks for `pattern`; empty when none.
  static std::string Find(const std::string& pattern);

  const std::string& path() const { return path_; }
  FontMetrics Metrics(int pixel_size);
  bool HasGlyph(uint32_t code_point) const;
  // False when FreeType cannot render it (the glyph is then drawn as empty space).
  bool Render(uint32_t code_point, int pixel_size, bool bold, GlyphImage& out);

 private:
  Font() = default;
  void SetSize(int pixel_size);

  std::string path_;
  void* library_ = nullptr;  // FT_Library
  void* face_ = nullptr;     // FT_Face
  int current_size_ = 0;
};

}  // namespace tb
