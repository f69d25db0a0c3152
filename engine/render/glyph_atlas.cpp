#include "engine/render/glyph_atlas.h"

#include <algorithm>
#include <cstring>

namespace tb {
namespace {
// Keeps neighbours out of filtered, mipmapped and outlined samples.
constexpr int kPadding = 4;

uint64_t Key(uint32_t code_point, int size, bool bold) {
  return (static_cast<uint64_t>(code_point) << 20) | (static_cast<uint64_t>(size & 0x7ffff) << 1) |
         (bold ? 1u : 0u);
}
}  // namespace

GlyphAtlas::GlyphAtlas(Font* font) : font_(font), pixels_(static_cast<size_t>(kSize) * kSize, 0) {}

void GlyphAtlas::Clear() {
  std::fill(pixels_.begin(), pixels_.end(), 0);
  glyphs_.clear();
  shelf_x_ = shelf_y_ = shelf_height_ = 0;
  dirty_first_ = 0;
  dirty_last_ = kSize - 1;
  ++generation_;
}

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
  pixel_size = std::clamp(pixel_size, 1, 512);
  const uint64_t key = Key(code_point, pixel_size, bold);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;

  GlyphImage image;
  if (!font_->Render(code_point, pixel_size, bold, image)) image = {};
  AtlasGlyph glyph;
  glyph.bearing_x = image.bearing_x;
  glyph.bearing_y = image.bearing_y;
  glyph.advance = image.advance;
  if (image.width > 0 && image.height > 0) {
    int x, y;
    if (!Place(image.width, image.height, x, y)) {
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
  dirty_first_ = kSize;
  dirty_last_ = -1;
  return true;
}

GlyphAtlas& DefaultGlyphAtlas() {
  static GlyphAtlas atlas(Font::Default());
  return atlas;
}

}  // namespace tb
