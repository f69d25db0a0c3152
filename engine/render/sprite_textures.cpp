#include "engine/render/sprite_textures.h"

#include <algorithm>

#include "engine/render/mip_upload.h"

namespace tb {
namespace {

// Extruded edge around each packed sprite: no bleeding when filtered, down to the second
// mipmap level (the last one made).
constexpr int kGap = 4;
constexpr int kMaxLevel = 2;

constexpr int kAlign = 1 << kMaxLevel;  // blocks on a page start and end on whole level-2 texels

int AlignUp(int v) { return (v + kAlign - 1) / kAlign * kAlign; }

// Levels 0..kMaxLevel from `pixels`, or left undefined for a page filled block by block.
GLuint NewTexture(int w, int h, const uint8_t* pixels) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  // Mipmaps: pictures drawn at half size or less (a 540x960 window) stay smooth. One level per
  // pixel, not a blend of two: a quarter less of a software rasteriser's time for a whole screen,
  // and no difference to the eye (UI pictures are drawn near a level's own size).
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kMaxLevel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  DefineLevels(w, h, pixels, 4, kMaxLevel);
  return t;
}

// The sprite with its edge pixels repeated on every side: kGap of them, and more on the right
// and at the bottom up to a block of w×h.
std::vector<uint8_t> Extruded(const Bitmap& b, int w, int h) {
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    const int sy = std::clamp(y - kGap, 0, b.height - 1);
    for (int x = 0; x < w; ++x) {
      const int sx = std::clamp(x - kGap, 0, b.width - 1);
      const uint8_t* s = b.at(sx, sy);
      std::copy(s, s + 4, &out[(static_cast<size_t>(y) * w + x) * 4]);
    }
  }
  return out;
}

}  // namespace

SpriteTextures::SpriteTextures() {
  const uint8_t white[4] = {255, 255, 255, 255};
  white_ = NewTexture(1, 1, white);
}

SpriteTextures::~SpriteTextures() {
  for (const Page& p : pages_) glDeleteTextures(1, &p.texture);
  for (const auto& [serial, own] : own_) glDeleteTextures(1, &own.texture);
  glDeleteTextures(1, &white_);
}

bool SpriteTextures::PlaceOnPage(Page& page, int w, int h, int& x, int& y) {
  if (page.shelf_x + w > kPageSize) {
    page.shelf_y += page.shelf_height;
    page.shelf_x = 0;
    page.shelf_height = 0;
  }
  if (page.shelf_y + h > kPageSize) return false;
  x = page.shelf_x;
  y = page.shelf_y;
  page.shelf_x += w;
  page.shelf_height = std::max(page.shelf_height, h);
  return true;
}

void SpriteTextures::Sweep() {
  for (auto it = own_.begin(); it != own_.end();) {
    if (!it->second.sprite.expired()) {
      ++it;
      continue;
    }
    glDeleteTextures(1, &it->second.texture);
    by_serial_.erase(it->first);
    it = own_.erase(it);
  }
}

SpriteTexture SpriteTextures::Get(const std::shared_ptr<const Sprite>& sprite) {
  if (auto it = by_serial_.find(sprite->serial); it != by_serial_.end()) return it->second;
  // Only an upload can add a texture, so only an upload looks for textures to let go.
  Sweep();
  SpriteTexture out;
  const Bitmap* b = sprite->bitmap.get();
  if (!b || b->empty()) {
    out.texture = white_;
  } else if (b->width > kMaxPacked || b->height > kMaxPacked ||
             sprite->name.starts_with(kPicturePrefix)) {
    out.texture = NewTexture(b->width, b->height, b->rgba.data());
    own_.emplace(sprite->serial, Own{.texture = out.texture, .sprite = sprite});
  } else {
    const int w = AlignUp(b->width + 2 * kGap), h = AlignUp(b->height + 2 * kGap);
    int x = 0, y = 0;
    if (pages_.empty() || !PlaceOnPage(pages_.back(), w, h, x, y)) {
      Page page;
      page.texture = NewTexture(kPageSize, kPageSize, nullptr);
      pages_.push_back(page);
      PlaceOnPage(pages_.back(), w, h, x, y);
    }
    const std::vector<uint8_t> pixels = Extruded(*b, w, h);
    glBindTexture(GL_TEXTURE_2D, pages_.back().texture);
    UploadBlock(x, y, w, h, pixels.data(), w, 4, kMaxLevel);
    out.texture = pages_.back().texture;
    const float inv = 1.f / kPageSize;
    out.u0 = (x + kGap) * inv;
    out.v0 = (y + kGap) * inv;
    out.u1 = (x + kGap + b->width) * inv;
    out.v1 = (y + kGap + b->height) * inv;
  }
  ++uploads_;
  return by_serial_.emplace(sprite->serial, out).first->second;
}

}  // namespace tb
