/*
 * Prepares a picture's node to be drawn with the flow light shader and keeps the shader's inputs
 * in step with the component's fields. The start settles which Image is used, gives its node a
 * Material and works out the sprite's rates; after that, each update only copies the fields
 * across.
 */
#include "ui/set_flow_tex_material.h"

#include <cstdio>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/material.h"
#include "engine/render/sprite_registry.h"
#include "engine/ui/image.h"

namespace tb {

std::optional<SetFlowTexMaterial::Rates> SetFlowTexMaterial::RatesOf(TextureRect rect,
                                                                     Vec2 texture_size) {
  // The negated comparisons also turn away NaN, which `<= 0` would let through to the divisions.
  if (!(texture_size.x > 0) || !(texture_size.y > 0)) return std::nullopt;
  // A 128 by 64 rectangle at left 64, bottom 0 of a 256 by 256 texture gives width 0.5, height
  // 0.25, x_offset 0.25 and y_offset 0.
  return Rates{.width = rect.width / texture_size.x,
               .height = rect.height / texture_size.y,
               .x_offset = rect.left / texture_size.x,
               .y_offset = rect.bottom / texture_size.y};
}

void SetFlowTexMaterial::OnStart() {
  if (!maskableGraphic) maskableGraphic = node().GetComponent<Image>();
  Image* image = maskableGraphic.get();
  if (!image) {
    LogWarn("flow light: " + node().Path() + " has no picture to shine on");
    return;
  }
  Node& target = image->node();
  Material* material = target.GetComponent<Material>();
  if (!material) material = target.AddComponent<Material>();
  // A Material that already has some other shader keeps it.
  if (material->shader() == "UI/Default") material->set_shader(kShader);

  // A sprite here is a picture of its own (packing into pages is the renderer's business), so
  // its rectangle is its whole bitmap.
  auto sprite = image->sprite().empty() ? nullptr : Sprites(world()).Find(image->sprite());
  if (sprite && sprite->bitmap) {
    const Vec2 size = sprite->native_size();
    // With the rectangle equal to the whole size, the rates come out as 1, 1, 0, 0; a bitmap
    // without size leaves the fields as they were.
    if (auto rates = RatesOf({.width = size.x, .height = size.y}, size)) {
      widthRate = rates->width;
      heightRate = rates->height;
      xOffsetRate = rates->x_offset;
      yOffsetRate = rates->y_offset;
    }
  }
  char line[160];
  std::snprintf(line, sizeof line,
                "flow light: %s widthRate %g heightRate %g xOffsetRate %g yOffsetRate %g",
                target.Path().c_str(), widthRate, heightRate, xOffsetRate, yOffsetRate);
  LogDebug(line);
  SetShader();
}

void SetFlowTexMaterial::OnUpdate() { SetShader(); }

void SetFlowTexMaterial::SetShader() {
  // Image and Material are looked up anew on each call, so if either is missing nothing is
  // written.
  Image* image = maskableGraphic.get();
  Material* material = image ? image->node().GetComponent<Material>() : nullptr;
  if (!material) return;
  material->SetTexture("_FlowTex", flowTex);
  material->SetColor("_FlowlightColor", tintCol);
  material->SetFloat("_MoveSpeed", speed);
  material->SetVector("_Tiling", {tiling.x, tiling.y, 0, 0});
  material->SetFloat("_AmScale", amScale);
  material->SetFloat("_WidthRate", widthRate);
  material->SetFloat("_HeightRate", heightRate);
  material->SetFloat("_XOffset", xOffsetRate);
  material->SetFloat("_YOffset", yOffsetRate);
  material->SetFloat("_ClipSoftX", 10);
  material->SetFloat("_ClipSoftY", 10);
  material->SetFloat("_Width", width);
}

}  // namespace tb
