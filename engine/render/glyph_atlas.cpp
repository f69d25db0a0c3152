/*
 * Caches rasterised glyphs in one square coverage texture kept in memory, with an optional
 * distance field of the same layout for outlines. Get looks a glyph up by code point, size and
 * boldness; on a miss it renders it through the font, finds room with Place, copies the rows in
 * and widens the dirty span that TakeDirtyRows hands out for upload. When the atlas is full, Clear
 * empties it and raises the generation, and glyphs are added again as they are asked for.
 * Positions and pointers from before a Clear must not be used after it.
 */
#include "engine/render/glyph_atlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace tb {
namespace {
// Keeps neighbours out of filtered, mipmapped and outlined samples.
constexpr int kPadding = 4;

// Finite on purpose: with infinity, subtracting two off-glyph values in DistanceAlong would give
// NaN.
constexpr double kFar = 1e20;

// Squared distance to the nearest zero of `f` along one line (f: 0 on the glyph, kFar off it),
// by the lower envelope of parabolas: linear in the line's length.
void DistanceAlong(const double* f, int n, double* out, std::vector<int>& v,
                   std::vector<double>& z) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // v holds the centres of the parabolas on the envelope, and parabola v[k] is lowest from z[k] to
  // z[k + 1]. n must be at least 1, since z[1] is written below.
  v.assign(static_cast<size_t>(n), 0);
  z.assign(static_cast<size_t>(n) + 1, 0);
  // Where the parabolas centred at q and p cross: for zeros at 0 and 4 this is 16 / 8 = 2, halfway
  // between.
  auto meet = [f](int q, int p) {
    return ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * (q - p));
  };
  size_t k = 0;
  z[0] = -kInf;
  z[1] = kInf;
  // A new parabola that crosses the last one at or before that one's start hides it entirely, so
  // the last is dropped and the crossing worked out again.
  for (int q = 1; q < n; ++q) {
    double s = meet(q, v[k]);
    while (s <= z[k]) s = meet(q, v[--k]);  // z[0] is -inf: stops at k == 0
    ++k;
    v[k] = q;
    z[k] = s;
    z[k + 1] = kInf;
  }
  k = 0;
  for (int q = 0; q < n; ++q) {
    while (z[k + 1] < q) ++k;
    const int p = v[k];
    // Adding f[p] carries the column pass's squared distances through the row pass.
    out[q] = double(q - p) * (q - p) + f[p];
  }
}

// The distance field (see GlyphAtlas::distances) of the w×h coverage at `in` into `out`, both
// with rows `stride` bytes apart.
void DistanceField(const uint8_t* in, int w, int h, uint8_t* out, int stride) {
  std::vector<double> grid(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      grid[static_cast<size_t>(y) * w + x] =
          in[static_cast<size_t>(y) * stride + x] >= 128 ? 0 : kFar;
  // DistanceAlong still reads its input while writing its output, so the two need separate
  // buffers.
  std::vector<double> line(static_cast<size_t>(std::max(w, h)));
  std::vector<double> done(line.size());
  std::vector<int> v;
  std::vector<double> z;
  // Columns first, then rows over their results: squared distances add up, so a nearest texel 3
  // across and 4 down gives 9 + 16 = 25, a distance of 5.
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) line[static_cast<size_t>(y)] = grid[static_cast<size_t>(y) * w + x];
    DistanceAlong(line.data(), h, done.data(), v, z);
    for (int y = 0; y < h; ++y) grid[static_cast<size_t>(y) * w + x] = done[static_cast<size_t>(y)];
  }
  for (int y = 0; y < h; ++y) {
    double* row = &grid[static_cast<size_t>(y) * w];
    DistanceAlong(row, w, done.data(), v, z);
    for (int x = 0; x < w; ++x) {
      // The outlined-glyph shader decodes four steps a texel, so this scale must agree with it.
      // Bytes then top out at 63.75 texels, beyond the 62 it allows for an outline.
      const double d = std::sqrt(done[static_cast<size_t>(x)]) * GlyphAtlas::kDistanceSteps;
      out[static_cast<size_t>(y) * stride + x] =
          static_cast<uint8_t>(std::min(255.0, std::round(d)));
    }
  }
}

// Boldness takes bit 0, the size bits 1 to 19 and the code point the bits above: 65 at size 24
// gives 68157488, and 68157489 in bold.
uint64_t Key(uint32_t code_point, int size, bool bold) {
  return (static_cast<uint64_t>(code_point) << 20) | (static_cast<uint64_t>(size & 0x7ffff) << 1) |
         (bold ? 1u : 0u);
}
}  // namespace

GlyphAtlas::GlyphAtlas(Font* font) : font_(font), pixels_(static_cast<size_t>(kSize) * kSize, 0) {}

void GlyphAtlas::DistanceFieldOf(const AtlasGlyph& g) {
  const size_t at = static_cast<size_t>(g.y) * kSize + g.x;
  DistanceField(&pixels_[at], g.width, g.height, &distances_[at], kSize);
}

// Glyphs already cached get their fields here; later ones get theirs in Get.
void GlyphAtlas::EnableDistances() {
  if (!distances_.empty()) return;
  distances_.assign(static_cast<size_t>(kSize) * kSize, 255);
  for (const auto& [key, glyph] : glyphs_)
    if (glyph.width > 0 && glyph.height > 0) DistanceFieldOf(glyph);
}

void GlyphAtlas::Clear() {
  std::fill(pixels_.begin(), pixels_.end(), 0);
  std::fill(distances_.begin(), distances_.end(), 255);
  glyphs_.clear();
  shelf_x_ = shelf_y_ = shelf_height_ = 0;
  // The zeroed texels must reach the texture too, so every row is marked dirty.
  dirty_first_ = 0;
  dirty_last_ = kSize - 1;
  ++generation_;
}

// Fills shelves from left to right, padding each glyph on its left and above. A first glyph 10
// wide and 12 high lands at (4, 4) and the next at x = 18. x and y are set only on success.
bool GlyphAtlas::Place(int w, int h, int& x, int& y) {
  if (w + kPadding > kSize || h + kPadding > kSize) return false;
  if (shelf_x_ + w + kPadding > kSize) {
    shelf_y_ += shelf_height_;
    shelf_x_ = 0;
    shelf_height_ = 0;
  }
  if (shelf_y_ + h + kPadding > kSize) return false;
  x = shelf_x_ + kPadding;
  y = shelf_y_ + kPadding;
  shelf_x_ += w + kPadding;
  shelf_height_ = std::max(shelf_height_, h + kPadding);
  return true;
}

const AtlasGlyph* GlyphAtlas::Get(uint32_t code_point, int pixel_size, bool bold) {
  if (!font_) return nullptr;
  // Clamped before the key is made, so sizes 600 and 512 share one entry.
  pixel_size = std::clamp(pixel_size, 1, 512);
  const uint64_t key = Key(code_point, pixel_size, bold);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;

  GlyphImage image;
  // A failed render is cached as an empty glyph, so it is not tried again on every lookup.
  if (!font_->Render(code_point, pixel_size, bold, image)) image = {};
  AtlasGlyph glyph;
  glyph.bearing_x = image.bearing_x;
  glyph.bearing_y = image.bearing_y;
  glyph.advance = image.advance;
  if (image.width > 0 && image.height > 0) {
    int x, y;
    if (!Place(image.width, image.height, x, y)) {
      // If even the emptied atlas has no room, the glyph is cached with its advance but without a
      // picture.
      Clear();
      if (!Place(image.width, image.height, x, y))
        return &glyphs_.emplace(key, glyph).first->second;
    }
    for (int row = 0; row < image.height; ++row)
      std::memcpy(&pixels_[static_cast<size_t>(y + row) * kSize + x],
                  &image.coverage[static_cast<size_t>(row) * image.width],
                  static_cast<size_t>(image.width));
    glyph.x = x;
    glyph.y = y;
    glyph.width = image.width;
    glyph.height = image.height;
    if (!distances_.empty()) DistanceFieldOf(glyph);
    dirty_first_ = std::min(dirty_first_, y);
    dirty_last_ = std::max(dirty_last_, y + image.height - 1);
  }
  return &glyphs_.emplace(key, glyph).first->second;
}

FontMetrics GlyphAtlas::Metrics(int pixel_size) {
  if (!font_) return {};
  if (auto it = metrics_.find(pixel_size); it != metrics_.end()) return it->second;
  return metrics_[pixel_size] = font_->Metrics(pixel_size);
}

bool GlyphAtlas::TakeDirtyRows(int& first, int& last) {
  if (dirty_last_ < dirty_first_) return false;
  first = dirty_first_;
  last = dirty_last_;
  // An empty span is first = kSize and last = -1, so the next glyph's min and max set both ends.
  dirty_first_ = kSize;
  dirty_last_ = -1;
  return true;
}

GlyphAtlas& DefaultGlyphAtlas() {
  static GlyphAtlas atlas(Font::Default());
  return atlas;
}

}  // namespace tb
