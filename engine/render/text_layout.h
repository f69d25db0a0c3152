#pragma once

#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/render/ui_vertex.h"
#include "engine/ui/alignment.h"

namespace tb {

class GlyphAtlas;
class Node;
class Text;

struct TextStyle {
  int font_size = 40;
  Alignment alignment = Alignment::kMiddleCenter;
  bool wrap = true;
  bool truncate = false;  // drop lines that do not fit the rectangle's height
  bool bold = false;
  Color color{};
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// The style a text component asks for.
TextStyle StyleOf(const Text& text);

struct TextLayout {
  std::vector<GlyphQuad> quads;
  int line_count = 0;     // lines shown
  int wrapped_lines = 0;  // lines the text broke into, shown or not
  // Size of the laid-out block (widest line, all lines' height), before truncation.
  Vec2 extent{};
  // Where typing goes on: the pen after the last shown character, at the middle of its line
  // (an empty text: where its first character would be).
  Vec2 caret{};
  float caret_height = 0;
};

// Lays out UTF-8 text in a rectangle of `rect` size centred on the origin (y up): lines break at
// '\n', and when wrapping, before a word that would cross the right edge. Chinese, Japanese and
// Korean characters break anywhere; Latin words only at spaces (a word longer than the whole
// line is cut where it must). Invalid UTF-8 shows as U+FFFD. Needs no GL.
TextLayout LayoutText(std::string_view utf8, const TextStyle& style, Vec2 rect, GlyphAtlas& atlas);

// The glyph quads of a text component, laid out in its node's rectangle with the default font.
std::vector<GlyphQuad> BuildTextMesh(const Text& text);
// Its triangle list after the node's mesh effects (MeshModifier components) ran: what is drawn.
std::vector<UiVertex> BuildTextVertices(const Text& text);
// Runs the enabled mesh effects of `node` over a triangle list, in the order they were added.
void ApplyMeshModifiers(const Node& node, std::vector<UiVertex>& triangles);

// Whether a line may break before and after this character without a space.
bool BreaksAnywhere(uint32_t code_point);

}  // namespace tb
