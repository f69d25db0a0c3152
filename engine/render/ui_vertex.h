#pragma once

#include <vector>

#include "engine/math.h"

namespace tb {

// A vertex of a UI mesh, in the node's local units (origin at the node's centre, y up).
// uv0 samples the picture or glyph atlas; uv1 and uv2 are spare channels that mesh effects
// fill (the outline effect puts the glyph's unexpanded texture box there).
struct UiVertex {
  Vec2 position;
  Vec2 uv0;
  Vec2 uv1;
  Vec2 uv2;
  Color color;
};

// One glyph of a laid-out text: corners bottom-left, top-left, top-right, bottom-right.
struct GlyphQuad {
  UiVertex corners[4];
};

// The triangle list of quads (two triangles per quad: 0-1-2 and 2-3-0), the form mesh effects
// work on.
std::vector<UiVertex> QuadsToTriangles(const std::vector<GlyphQuad>& quads);

}  // namespace tb
