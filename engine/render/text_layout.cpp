/*
 * Turns UTF-8 text into positioned glyph quads, then into triangles. LayoutText checks the font
 * and size and hands over to LayoutSized, which decodes the bytes, fetches one glyph per code
 * point, splits the code points into lines by index range, and places each line in a rectangle
 * centred on the origin. The glyph list runs parallel to the code points, so an index into one is
 * valid in the other. BuildTextVertices chains layout, QuadsToTriangles and the node's mesh
 * modifiers, in that order, because modifiers work on triangle lists.
 */
#include "engine/render/text_layout.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/mesh_modifier.h"
#include "engine/ui/text.h"

namespace tb {
namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Decodes UTF-8, turning each malformed sequence into U+FFFD.
void Decode(std::string_view s, std::vector<uint32_t>& out) {
  out.clear();
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The leading byte's top bits give the length; 0 marks a stray continuation byte or an invalid
    // lead. On failure only one byte is skipped, so a cut-off E2 82 at the end gives two
    // replacement characters.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    uint32_t cp = len == 1 ? b : b & (0x7F >> len);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c >> 6) != 2) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    // Smallest code point for each length: a longer encoding than needed, such as C0 80 for 0, is
    // rejected, as are surrogates and values past U+10FFFF.
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
}

bool IsSpace(uint32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

TextLayout LayoutSized(std::string_view utf8, const TextStyle& style, Vec2 rect, GlyphAtlas& atlas);

struct Line {
  size_t begin, end;  // [begin, end) into the code points, trailing spaces excluded
  float width;
};

}  // namespace

bool BreaksAnywhere(uint32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) ||  // CJK radicals, punctuation, kana, unified ideographs
         (c >= 0xAC00 && c <= 0xD7AF) ||  // Hangul syllables
         (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility ideographs
         (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width forms
         (c >= 0x20000 && c <= 0x3FFFF);  // supplementary ideographs
}

TextLayout LayoutText(std::string_view utf8, const TextStyle& style, Vec2 rect, GlyphAtlas& atlas) {
  TextLayout out;
  if (!atlas.font() || style.font_size <= 0) return out;
  // Glyphs are made at most 512 pixels high; metrics follow, so a huge size stays consistent.
  TextStyle sized = style;
  sized.font_size = std::min(style.font_size, 512);
  return LayoutSized(utf8, sized, rect, atlas);
}

namespace {
TextLayout LayoutSized(std::string_view utf8, const TextStyle& style, Vec2 rect,
                       GlyphAtlas& atlas) {
  TextLayout out;
  // Scratch buffers kept between calls to save allocations; each is cleared before use and nothing
  // in the result points into them.
  thread_local std::vector<uint32_t> cps;
  thread_local std::vector<AtlasGlyph> glyphs;
  thread_local std::vector<Line> lines;
  Decode(utf8, cps);

  // A full atlas is cleared while glyphs are added; then every glyph of this text is fetched
  // again so that none points into the old page.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const uint64_t generation = atlas.generation();
    glyphs.clear();
    for (uint32_t cp : cps) {
      const AtlasGlyph* g = cp == '\n' ? nullptr : atlas.Get(cp, style.font_size, style.bold);
      glyphs.push_back(g ? *g : AtlasGlyph{});
    }
    if (atlas.generation() == generation) break;
  }

  // Line breaking.
  const float limit = style.wrap ? rect.x : 1e30f;
  lines.clear();
  size_t begin = 0;
  // `<=` lets a text that is empty or ends in a newline still produce a last, empty line.
  while (begin <= cps.size()) {
    float width = 0;
    size_t i = begin;
    size_t last_break = std::string_view::npos;  // end of the line if we break at the last chance
    float width_at_break = 0;
    size_t next_begin = cps.size() + 1;
    bool broke = false;
    for (; i < cps.size(); ++i) {
      const uint32_t c = cps[i];
      if (c == '\n') {
        next_begin = i + 1;
        broke = true;
        break;
      }
      if (IsSpace(c)) {
        last_break = i;
        width_at_break = width;
      } else if (i > begin && (BreaksAnywhere(c) || BreaksAnywhere(cps[i - 1]))) {
        last_break = i;
        width_at_break = width;
      }
      const float advance = glyphs[i].advance;
      // Spaces never force a break, and i > begin keeps at least one character on a line, so a
      // rectangle narrower than a glyph cannot stall the loop.
      if (!IsSpace(c) && width + advance > limit && i > begin) {
        // Goes back to the last chance to break; without one, the word is cut right before this
        // character. With limit 100, letters 20 wide and spaces 10, "aa bbb" overflows at the
        // third b and returns to the space, width 40.
        if (last_break != std::string_view::npos && last_break > begin) {
          i = last_break;
          width = width_at_break;
        }
        next_begin = i;
        broke = true;
        break;
      }
      width += advance;
    }
    size_t end = broke ? i : cps.size();
    // Spaces at the end of a line take no room; those at the start of a wrapped line are eaten.
    while (end > begin && IsSpace(cps[end - 1])) width -= glyphs[--end].advance;
    lines.push_back({begin, end, std::max(width, 0.f)});
    if (!broke) break;
    begin = next_begin;
    // Only wrapped lines lose leading spaces; after a newline they stay as indentation.
    if (begin < cps.size() && cps[begin - 1] != '\n')
      while (begin < cps.size() && IsSpace(cps[begin])) ++begin;
  }

  const FontMetrics metrics = atlas.Metrics(style.font_size);
  const float line_height = metrics.line_height;
  float widest = 0;
  for (const Line& l : lines) widest = std::max(widest, l.width);
  out.extent = {widest, line_height * lines.size()};
  out.wrapped_lines = static_cast<int>(lines.size());

  const float hfrac = HorizontalFraction(style.alignment);
  const float vfrac = VerticalFraction(style.alignment);
  // With a rectangle 100 high, text 40 high and fraction 0.5, top is 50 - 60 * 0.5 = 20, so the
  // block spans 20 to -20.
  const float top = rect.y / 2 - (rect.y - out.extent.y) * vfrac;
  const float bottom_limit = -rect.y / 2 - 0.5f;
  const float inv = 1.f / GlyphAtlas::kSize;

  out.quads.reserve(cps.size());
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    const float baseline = top - metrics.ascender - line_height * li;
    // Tests the line's lower edge: with height 100 and lines of 40 starting at the top, the third
    // would end at -70 and is dropped.
    if (style.truncate && top - line_height * (li + 1) < bottom_limit) break;
    ++out.line_count;
    float pen = -rect.x / 2 + (rect.x - line.width) * hfrac;
    // Overwritten for each shown line, so the last one's value remains; the middle lies halfway
    // between the ascender above and the descender below the baseline.
    out.caret = {pen + line.width, baseline + (metrics.ascender - metrics.descender) / 2};
    out.caret_height = metrics.ascender + metrics.descender;
    for (size_t i = line.begin; i < line.end; ++i) {
      const AtlasGlyph& g = glyphs[i];
      if (g.width > 0 && g.height > 0) {
        const float x0 = pen + g.bearing_x, x1 = x0 + g.width;
        const float y1 = baseline + g.bearing_y, y0 = y1 - g.height;
        const float u0 = g.x * inv, u1 = (g.x + g.width) * inv;
        const float v0 = g.y * inv, v1 = (g.y + g.height) * inv;  // rows top to bottom
        GlyphQuad q;
        // Corners go bottom-left, top-left, top-right, bottom-right, the order QuadsToTriangles
        // splits along its 0-2 diagonal; the bottom corners take v1 because rows are stored
        // downwards.
        q.corners[0] = {{x0, y0}, {u0, v1}, {}, {}, style.color};
        q.corners[1] = {{x0, y1}, {u0, v0}, {}, {}, style.color};
        q.corners[2] = {{x1, y1}, {u1, v0}, {}, {}, style.color};
        q.corners[3] = {{x1, y0}, {u1, v1}, {}, {}, style.color};
        out.quads.push_back(q);
      }
      pen += g.advance;
    }
  }
  return out;
}

}  // namespace

std::vector<UiVertex> QuadsToTriangles(const std::vector<GlyphQuad>& quads) {
  std::vector<UiVertex> out;
  out.reserve(quads.size() * 6);
  for (const GlyphQuad& q : quads)
    for (int k : {0, 1, 2, 2, 3, 0}) out.push_back(q.corners[k]);
  return out;
}

TextStyle StyleOf(const Text& text) {
  TextStyle style;
  style.font_size = text.font_size();
  style.alignment = text.alignment();
  style.wrap = text.wrap();
  style.truncate = text.overflow() == Text::Overflow::kTruncate;
  style.bold = text.bold();
  style.color = text.color();
  return style;
}

std::vector<GlyphQuad> BuildTextMesh(const Text& text) {
  return LayoutText(text.text(), StyleOf(text), text.node().size(), DefaultGlyphAtlas()).quads;
}

void ApplyMeshModifiers(const Node& node, std::vector<UiVertex>& triangles) {
  for (const auto& component : node.components())
    if (auto* modifier = dynamic_cast<MeshModifier*>(component.get()))
      if (modifier->enabled()) modifier->ModifyMesh(triangles);
}

std::vector<UiVertex> BuildTextVertices(const Text& text) {
  std::vector<UiVertex> triangles = QuadsToTriangles(BuildTextMesh(text));
  ApplyMeshModifiers(text.node(), triangles);
  return triangles;
}

}  // namespace tb
