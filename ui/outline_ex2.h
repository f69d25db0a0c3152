#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/render/mesh_modifier.h"

namespace tb {

// A solid outline of one colour and width around every glyph of its node's text, drawn in the
// same draw call as the text. Each time the text's mesh is rebuilt, every glyph quad grows
// outward by the width on both axes, its texture coordinates grow in proportion (the glyph keeps
// its size and place on screen), and each vertex carries its glyph's own texture box in uv1
// (minimum) and uv2 (maximum). The node's Material draws with "UI/Outline", which paints glyph
// and outline inside the grown quad and treats texels outside the box as empty.
//
// The node's Material (added when there is none) is switched to the outline shader while this
// effect is enabled and given back its shader when it is disabled: an outline shader without the
// grown mesh would draw nothing. Width and colour reach the material and the mesh together, from
// the setters.
class OutlineEx2 : public MeshModifier {
 public:
  // The widest outline the shader draws (its glyph distances reach that far); wider asks are
  // drawn this wide, negative ones as none.
  static constexpr int kMaxWidth = 62;
  static constexpr const char* kShader = "UI/Outline";

  Color OutlineColor() const { return outline_color_; }
  void SetOutlineColor(Color color);
  // In the text's local units (pixels at scale 1, one texel of the glyph atlas).
  int OutlineWidth() const { return outline_width_; }
  void SetOutlineWidth(int width);

  // Writes colour and width onto the material and asks for the mesh to be rebuilt.
  void Refresh();

  void ModifyMesh(std::vector<UiVertex>& triangles) override;

  // Grows every whole triangle of a triangle list by `width` (see above); vertices after the
  // last whole triangle are left alone.
  static void ProcessVertices(std::span<UiVertex> triangles, float width);

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Color outline_color_{1, 1, 1, 1};
  int outline_width_ = 0;
  // What the material drew with before this effect took it over.
  std::string shader_before_ = "UI/Default";
};

}  // namespace tb
