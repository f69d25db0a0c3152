#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math.h"
#include "engine/render/bitmap.h"

namespace tb {

// A named picture the UI draws. Borders (in pixels) mark the parts that keep their size when the
// picture is stretched (sliced drawing of panels and buttons); all zero means "stretch it all".
struct Sprite {
  std::string name;
  std::shared_ptr<const Bitmap> bitmap;
  float border_left = 0, border_bottom = 0, border_right = 0, border_top = 0;
  // Unique for the life of the process: texture caches key on it, never on the name, so a
  // replaced picture is never drawn from a stale texture.
  uint64_t serial = 0;

  Vec2 native_size() const {
    return bitmap ? Vec2{static_cast<float>(bitmap->width), static_cast<float>(bitmap->height)}
                  : Vec2{};
  }
  bool sliced() const {
    return border_left > 0 || border_bottom > 0 || border_right > 0 || border_top > 0;
  }
};

// How the names of the pictures added while the game runs (downloads) begin: they come and go.
inline constexpr std::string_view kPicturePrefix = "picture";

// Makes a sprite with a fresh serial.
std::shared_ptr<const Sprite> MakeSprite(std::string name, Bitmap bitmap, float border_left = 0,
                                         float border_bottom = 0, float border_right = 0,
                                         float border_top = 0);

}  // namespace tb
