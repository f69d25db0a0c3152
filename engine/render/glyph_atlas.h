#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/render/font.h"

namespace tb {

// Where one glyph lies in the atlas and how it sits on the pen.
struct AtlasGlyph {
  int x = 0, y = 0, width = 0, height = 0;  // texels
  int bearing_x = 0, bearing_y = 0;
  float advance = 0;
};

// Rasterised glyphs of one font packed into one single-channel (GL_R8) page, made on first use
// of a (character, size, weight). When the page is full it is cleared and its generation goes
// up: every text laid out against an older generation must be laid out again.
class GlyphAtlas {
 public:
  static constexpr int kSize = 2048;

  explicit GlyphAtlas(Font* font);

  Font* font() const { return font_; }
  // nullptr only when there is no font.
  const AtlasGlyph* Get(uint32_t code_point, int pixel_size, bool bold);
  FontMetrics Metrics(int pixel_size);

  uint64_t generation() const { return generation_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // Beside each glyph's coverage, at the same texels: the distance from the texel to the nearest
  // texel of the glyph that is at least half covered, in quarter texels (255: that far or
  // farther, and every texel that belongs to no glyph). Outlines read it once per pixel instead
  // of searching the coverage around it. Kept from the first EnableDistances on (empty before:
  // most screens draw no outline).
  static constexpr float kDistanceSteps = 4;
  void EnableDistances();
  const std::vector<uint8_t>& distances() const { return distances_; }
  // Rows changed since the last TakeDirtyRows (empty range when none): what the renderer
  // uploads.
  bool TakeDirtyRows(int& first, int& last);

 private:
  void Clear();
  void DistanceFieldOf(const AtlasGlyph& glyph);
  bool Place(int w, int h, int& x, int& y);

  Font* font_;
  std::vector<uint8_t> pixels_;
  std::vector<uint8_t> distances_;
  std::unordered_map<uint64_t, AtlasGlyph> glyphs_;
  std::unordered_map<int, FontMetrics> metrics_;
  uint64_t generation_ = 1;
  int shelf_x_ = 0, shelf_y_ = 0, shelf_height_ = 0;
  int dirty_first_ = kSize, dirty_last_ = -1;
};

// The process's atlas of the default font (shared by layout and renderer).
GlyphAtlas& DefaultGlyphAtlas();

}  // namespace tb
