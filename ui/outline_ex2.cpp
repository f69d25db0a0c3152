#include "ui/outline_ex2.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/render/material.h"

namespace tb {
namespace {

float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// |normalize(v) · (1, 0)|; an edge of no length is not horizontal at all.
float Horizontality(Vec2 v) {
  const float length = Length(v);
  return length > 0 ? std::abs(v.x) / length : 0;
}

// One triangle's frame: the centre of its bounding box, its x and y edges with the texture
// steps along them, and its unexpanded texture box.
struct TriangleFrame {
  Vec2 centre;
  Vec2 tri_x, tri_y;
  Vec2 uv_x, uv_y;
  Vec2 box_min, box_max;
};

TriangleFrame FrameOf(const UiVertex& first, const UiVertex& second, const UiVertex& third) {
  TriangleFrame f;
  const Vec2 p[3] = {first.position, second.position, third.position};
  const Vec2 uv[3] = {first.uv0, second.uv0, third.uv0};
  const auto [min_x, max_x] = std::minmax({p[0].x, p[1].x, p[2].x});
  const auto [min_y, max_y] = std::minmax({p[0].y, p[1].y, p[2].y});
  f.centre = {(min_x + max_x) / 2, (min_y + max_y) / 2};
  const Vec2 a = p[1] - p[0], b = p[2] - p[1];
  // The more horizontal edge is the x edge; on a tie the second one is.
  if (Horizontality(a) > Horizontality(b)) {
    f.tri_x = a;
    f.tri_y = b;
    f.uv_x = uv[1] - uv[0];
    f.uv_y = uv[2] - uv[1];
  } else {
    f.tri_x = b;
    f.tri_y = a;
    f.uv_x = uv[2] - uv[1];
    f.uv_y = uv[1] - uv[0];
  }
  const auto [min_u, max_u] = std::minmax({uv[0].x, uv[1].x, uv[2].x});
  const auto [min_v, max_v] = std::minmax({uv[0].y, uv[1].y, uv[2].y});
  f.box_min = {min_u, min_v};
  f.box_max = {max_u, max_v};
  return f;
}

// Moves a corner `width` units away from the centre on both axes, and its texture coordinate by
// what that distance covers along each edge, so the texels stay where they were on screen.
UiVertex SetNewPosAndUV(UiVertex v, float width, const TriangleFrame& f) {
  const float dx = v.position.x > f.centre.x ? width : -width;
  const float dy = v.position.y > f.centre.y ? width : -width;
  v.position = {v.position.x + dx, v.position.y + dy};
  // An edge of no length has no texture step: a degenerate triangle keeps its coordinates
  // instead of turning them into NaN.
  if (const float length = Length(f.tri_x); length > 0)
    v.uv0 = v.uv0 + f.uv_x * (dx * (f.tri_x.x > 0 ? 1.f : -1.f) / length);
  if (const float length = Length(f.tri_y); length > 0)
    v.uv0 = v.uv0 + f.uv_y * (dy * (f.tri_y.y > 0 ? 1.f : -1.f) / length);
  v.uv1 = f.box_min;
  v.uv2 = f.box_max;
  return v;
}

}  // namespace

void OutlineEx2::SetOutlineColor(Color color) {
  outline_color_ = color;
  Refresh();
}

void OutlineEx2::SetOutlineWidth(int width) {
  outline_width_ = std::clamp(width, 0, kMaxWidth);
  Refresh();
}

void OutlineEx2::Refresh() {
  // While disabled the material is not the outline's; OnEnable refreshes it.
  if (Material* material = is_active_and_enabled() ? node().GetComponent<Material>() : nullptr) {
    material->SetColor("_OutlineColor", outline_color_);
    material->SetInt("_OutlineWidth", outline_width_);
  }
  SetVerticesDirty();
}

void OutlineEx2::ModifyMesh(std::vector<UiVertex>& triangles) {
  ProcessVertices(triangles, static_cast<float>(outline_width_));
}

void OutlineEx2::ProcessVertices(std::span<UiVertex> triangles, float width) {
  for (size_t i = 0; i + 3 <= triangles.size(); i += 3) {
    const TriangleFrame frame = FrameOf(triangles[i], triangles[i + 1], triangles[i + 2]);
    for (size_t k = i; k < i + 3; ++k) triangles[k] = SetNewPosAndUV(triangles[k], width, frame);
  }
}

void OutlineEx2::OnCreate() {
  if (!node().GetComponent<Material>()) node().AddComponent<Material>();
}

void OutlineEx2::OnEnable() {
  Material* material = node().GetComponent<Material>();
  if (!material) material = node().AddComponent<Material>();
  if (material->shader() != kShader) {
    shader_before_ = material->shader();
    material->set_shader(kShader);
  }
  Refresh();
}

void OutlineEx2::OnDisable() {
  if (Material* material = node().GetComponent<Material>();
      material && material->shader() == kShader)
    material->set_shader(shader_before_);
  SetVerticesDirty();
}

}  // namespace tb
