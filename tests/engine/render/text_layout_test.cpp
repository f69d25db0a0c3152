/*
 * Checks how text becomes glyph quads: line breaking, alignment, truncation, bad UTF-8 and atlas
 * coordinates, and then how mesh effects change the resulting vertices. The layout tests call
 * LayoutText directly, while the mesh test goes through a Text component on a node. Glyph widths
 * depend on the installed font, so expected line widths are built from measured advances instead
 * of fixed numbers.
 */
#include "engine/render/text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/glyph_atlas.h"
#include "engine/render/mesh_modifier.h"
#include "engine/ui/text.h"
#include "tests/harness/world_fixture.h"

namespace tb {
namespace {

// Measures one character between two bars and subtracts the bars alone. Standing inside the line,
// even a space adds its full advance to the extent.
float Advance(const char* utf8_char, int size = 40) {
  TextStyle style;
  style.font_size = size;
  style.wrap = false;
  style.alignment = Alignment::kMiddleLeft;
  // The pen position after "x<c>" minus after "x": layout measures whole lines.
  const auto a =
      LayoutText(std::string("|") + utf8_char + "|", style, {2000, 100}, DefaultGlyphAtlas());
  const auto b = LayoutText("||", style, {2000, 100}, DefaultGlyphAtlas());
  return a.extent.x - b.extent.x;
}

// Glyph counts per line: with left alignment every line starts again at the left edge.
std::vector<int> GlyphsPerLine(const TextLayout& layout) {
  std::vector<int> lines;
  // Starts beyond any real position so that the first quad opens the first line; lines.back()
  // needs that entry. Later a line opens where x falls, so a line of one glyph followed by another
  // at the same x would not be told apart. Spaces have no quads and are not counted.
  float last_x = 1e9f;
  for (const GlyphQuad& q : layout.quads) {
    const float x = q.corners[0].position.x;
    if (x < last_x) lines.push_back(0);
    ++lines.back();
    last_x = x;
  }
  return lines;
}

// Uses the same font size as Advance() does by default, so widths measured there hold for these
// layouts.
TextStyle Left(bool wrap = true) {
  TextStyle s;
  s.font_size = 40;
  s.alignment = Alignment::kUpperLeft;
  s.wrap = wrap;
  return s;
}

class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, where widths measured without a
    // font would mean nothing.
    ASSERT_NE(DefaultGlyphAtlas().font(), nullptr) << "no CJK font installed";
  }
};

TEST_F(TextLayoutTest, WrapsLatinAtSpacesAndCjkAnywhere) {
  const float a = Advance("a"), space = Advance(" "), han = Advance("兑");
  struct Case {
    const char* name;
    std::string text;
    float width;
    bool wrap;
    std::vector<int> lines;
  };
  // Widths fall between two possible breaks. At 7 a and 1.5 spaces, "aaa bbb" (6 a, 1 space) fits
  // and "aaa bbb ccc" (9 a, 2 spaces) does not, which gives 6 and 3 glyphs. At 3.5 characters,
  // eight Chinese ones split into 3, 3 and 2.
  const Case cases[] = {
      {"latin at spaces", "aaa bbb ccc", 7 * a + space * 1.5f, true, {6, 3}},
      {"no wrapping runs past the edge", "aaa bbb ccc", 7 * a + space * 1.5f, false, {9}},
      {"cjk breaks between any two", "立即前往兑换金条", 3.5f * han, true, {3, 3, 2}},
      {"a word longer than the line is cut", "aaaaaaaaaa", 4.5f * a, true, {4, 4, 2}},
      {"cjk then latin breaks after the cjk", "金条abcd", 2.3f * han, true, {2, 4}},
      {"hard breaks", "ab\ncd", 1000, true, {2, 2}},
  };
  for (const Case& c : cases) {
    const TextLayout layout =
        LayoutText(c.text, Left(c.wrap), {c.width, 1000}, DefaultGlyphAtlas());
    EXPECT_EQ(GlyphsPerLine(layout), c.lines) << c.name;
    EXPECT_EQ(layout.line_count, static_cast<int>(c.lines.size())) << c.name;
  }
}

TEST_F(TextLayoutTest, EmptyLinesCountAndSpacesAtBreaksTakeNoRoom) {
  EXPECT_EQ(LayoutText("a\n\nb", Left(), {500, 1000}, DefaultGlyphAtlas()).line_count, 3);
  // Wrapped after "aaa": the second line starts at the left edge, not with the space.
  const float a = Advance("a");
  const TextLayout layout = LayoutText("aaa     aaa", Left(), {5 * a, 1000}, DefaultGlyphAtlas());
  ASSERT_EQ(layout.line_count, 2);
  // Quad 3 is the first glyph of the second line, as the spaces have no quads. Both glyphs are
  // "a", so their side bearing is the same and the positions can be compared directly.
  EXPECT_NEAR(layout.quads[3].corners[0].position.x, layout.quads[0].corners[0].position.x, 0.01);
}

TEST_F(TextLayoutTest, AlignsInsideTheRectangle) {
  const Vec2 rect{600, 300};
  // Returns the left, right, bottom and top of the glyph quads. The rectangle is centred on the
  // origin, so its edges are at 300 and 150 either way; the tolerances leave room for the space
  // between a glyph and its line box.
  auto bounds = [&](Alignment alignment) {
    TextStyle s;
    s.alignment = alignment;
    const TextLayout layout = LayoutText("Hi 金条", s, rect, DefaultGlyphAtlas());
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const GlyphQuad& q : layout.quads)
      for (const UiVertex& v : q.corners) {
        x0 = std::min(x0, v.position.x);
        x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y);
        y1 = std::max(y1, v.position.y);
      }
    return std::vector<float>{x0, x1, y0, y1};
  };
  const auto upper_left = bounds(Alignment::kUpperLeft);
  EXPECT_NEAR(upper_left[0], -300, 6);
  EXPECT_GT(upper_left[3], 150 - 40) << "near the top";
  EXPECT_LE(upper_left[3], 150);
  const auto centre = bounds(Alignment::kMiddleCenter);
  EXPECT_NEAR((centre[0] + centre[1]) / 2, 0, 4);
  EXPECT_NEAR((centre[2] + centre[3]) / 2, 0, 8);
  const auto lower_right = bounds(Alignment::kLowerRight);
  EXPECT_NEAR(lower_right[1], 300, 6);
  EXPECT_LT(lower_right[2], -150 + 40) << "near the bottom";
  EXPECT_GE(lower_right[2], -150);
}

TEST_F(TextLayoutTest, TruncateDropsLinesBelowTheRectangle) {
  TextStyle s = Left();
  const float line = DefaultGlyphAtlas().Metrics(s.font_size).line_height;
  // Room for two and a half lines: the third would stick out, so truncation drops it whole.
  const Vec2 two_lines{1000, line * 2.5f};
  EXPECT_EQ(LayoutText("a\nb\nc", s, two_lines, DefaultGlyphAtlas()).line_count, 3);
  s.truncate = true;
  const TextLayout cut = LayoutText("a\nb\nc", s, two_lines, DefaultGlyphAtlas());
  EXPECT_EQ(cut.line_count, 2);
  EXPECT_EQ(cut.quads.size(), 2u);
}

TEST_F(TextLayoutTest, BadUtf8ShowsAReplacementAndKeepsTheRest) {
  TextStyle s = Left(false);
  const TextLayout good = LayoutText("ab", s, {1000, 100}, DefaultGlyphAtlas());
  // 0xff never occurs in UTF-8, 0xc3 announces a second byte but "(" is not one, and 0xe6 0x9d is
  // a three-byte character cut short. The decoder must not swallow the "(" along with the broken
  // lead byte.
  const TextLayout bad = LayoutText("a\xff\xc3(b\xe6\x9d", s, {1000, 100}, DefaultGlyphAtlas());
  EXPECT_GE(bad.quads.size(), 3u) << "a, (, b survive";
  EXPECT_GT(bad.extent.x, good.extent.x);
}

TEST_F(TextLayoutTest, GlyphQuadsSampleTheirOwnAtlasBox) {
  const TextLayout layout = LayoutText("體", Left(), {500, 100}, DefaultGlyphAtlas());
  ASSERT_EQ(layout.quads.size(), 1u);
  const GlyphQuad& q = layout.quads[0];
  // Bottom-left, top-left, top-right, bottom-right; the atlas rows go top down.
  EXPECT_LT(q.corners[0].position.y, q.corners[1].position.y);
  EXPECT_LT(q.corners[1].position.x, q.corners[2].position.x);
  EXPECT_GT(q.corners[0].uv0.y, q.corners[1].uv0.y);
  const float w = (q.corners[2].uv0.x - q.corners[1].uv0.x) * GlyphAtlas::kSize;
  EXPECT_NEAR(w, q.corners[2].position.x - q.corners[1].position.x, 1e-3) << "one texel per unit";
}

// A mesh effect that moves every vertex right by `shift` units.
class Shift : public MeshModifier {
 public:
  float shift = 5;
  void ModifyMesh(std::vector<UiVertex>& triangles) override {
    for (UiVertex& v : triangles) v.position.x += shift;
  }
};

class TextMeshTest : public testing::WorldTest {};

TEST_F(TextMeshTest, MeshEffectsOfTheNodeRunOnEachRebuild) {
  Node* node = world_.CreateNode("Label");
  node->set_size({400, 100});
  auto* text = node->AddComponent<Text>();
  text->set_text("兑换 ok");
  // The plain mesh, before effects, is the reference. The text has four visible characters, the
  // space giving no quad, and each quad becomes two triangles of three vertices.
  const std::vector<UiVertex> plain = QuadsToTriangles(BuildTextMesh(*text));
  ASSERT_EQ(plain.size(), 6u * 4);

  auto* shift = node->AddComponent<Shift>();
  std::vector<UiVertex> shifted = BuildTextVertices(*text);
  ASSERT_EQ(shifted.size(), plain.size());
  for (size_t i = 0; i < plain.size(); ++i)
    EXPECT_FLOAT_EQ(shifted[i].position.x, plain[i].position.x + 5);

  shift->set_enabled(false);
  // The text itself has not changed since the last call, so the effect's enabled state must be
  // read again on this build.
  shifted = BuildTextVertices(*text);
  EXPECT_FLOAT_EQ(shifted[0].position.x, plain[0].position.x) << "a disabled effect does nothing";
}

}  // namespace
}  // namespace tb
