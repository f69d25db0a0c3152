#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/sprite.h"

namespace tb {

// Where a sprite lives on the GPU: a texture and the sprite's rectangle in it (u0,v0 top-left).
struct SpriteTexture {
  GLuint texture = 0;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// Uploads sprites on first use. Small ones share atlas pages, so that a screen of icons, buttons
// and panels draws in few batches; big ones and downloaded pictures (which come and go) get a
// texture of their own, deleted once its sprite is gone, so the GPU keeps no picture that nothing
// can show any more. Needs a current GL context for its whole life.
class SpriteTextures {
 public:
  static constexpr int kPageSize = 2048;
  static constexpr int kMaxPacked = 384;  // larger sprites are not packed

  SpriteTextures();
  ~SpriteTextures();
  SpriteTextures(const SpriteTextures&) = delete;
  SpriteTextures& operator=(const SpriteTextures&) = delete;

  // Uploads the sprite with its smaller levels on first use.
  SpriteTexture Get(const std::shared_ptr<const Sprite>& sprite);
  // Textures held now (own ones and atlas pages), for memory checks.
  size_t texture_count() const { return own_.size() + pages_.size(); }
  GLuint white() const { return white_; }
  // Sprites uploaded so far: a new one may share a page (and, in its smaller levels, the edge
  // texels of its neighbours) with sprites drawn before.
  size_t uploads() const { return uploads_; }

 private:
  struct Page {
    GLuint texture = 0;
    int shelf_x = 0, shelf_y = 0, shelf_height = 0;
  };
  bool PlaceOnPage(Page& page, int w, int h, int& x, int& y);

  struct Own {
    GLuint texture = 0;
    std::weak_ptr<const Sprite> sprite;
  };
  // Deletes the own textures whose sprites are gone.
  void Sweep();

  std::unordered_map<uint64_t, SpriteTexture> by_serial_;
  std::vector<Page> pages_;
  std::unordered_map<uint64_t, Own> own_;  // by serial
  GLuint white_ = 0;
  size_t uploads_ = 0;
};

}  // namespace tb
