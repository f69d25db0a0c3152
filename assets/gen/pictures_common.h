#pragma once

#include <functional>
#include <map>
#include <string>

#include "assets/gen/raster.h"
#include "engine/render/sprite.h"

// Pieces shared by the picture generators of this folder.
namespace tb::art {

struct Made {
  Bitmap bitmap;
  float border_left = 0, border_bottom = 0, border_right = 0, border_top = 0;
};
using Maker = std::function<Made()>;

// Each file of pictures adds its makers to the table.
void AddUiPictures(std::map<std::string, Maker>& table);
void AddPiecePictures(std::map<std::string, Maker>& table);
void AddItemPictures(std::map<std::string, Maker>& table);
void AddBlockerPictures(std::map<std::string, Maker>& table);
// Draws another picture of the table (icons reuse pieces); an empty picture for unknown names.
Made MakeNamed(const std::string& name);

inline constexpr Color kShadow{0, 0, 0, 0.32f};
inline constexpr Color kWhite{1, 1, 1, 1};

// A glossy body: soft shadow, gradient face, a highlight over the upper part, and a rim.
void GlossyBody(Painter& p, const Shape& shape, Color top, Color bottom, float rim = 4,
                float shadow_blur = 6, Vec2 shadow_offset = {0, 5});
// A small four-pointed twinkle.
void Sparkle(Painter& p, Vec2 at, float size, float alpha = 0.9f);

}  // namespace tb::art
