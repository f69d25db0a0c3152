/*
 * Checks that OutlineEx2 pushes glyph vertices outwards by the outline width, stretches their
 * texture coordinates to match, and hands on the glyph's original texture box in uv1 and uv2. The
 * geometry tests call ProcessVertices directly on hand-made triangles and need no world. The
 * fixture tests put the component on a Text node and read the result from its Material or from
 * BuildTextVertices, and the drawn test measures coloured pixels in a rendered frame. Order
 * matters between component and material: the shader the material has when the outline is added is
 * the one that returns when the outline is disabled.
 */
#include "ui/outline_ex2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/node.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/material.h"
#include "engine/render/text_layout.h"
#include "engine/render/ui_renderer.h"
#include "engine/ui/text.h"
#include "tests/harness/gl_fixture.h"
#include "tests/harness/world_fixture.h"

namespace tb {
namespace {

// An input vertex. uv1 and uv2 start at zero, so a box found there afterwards must come from
// ProcessVertices, and the red gives the colour check something other than zero to compare.
UiVertex V(Vec2 position, Vec2 uv) {
  return {.position = position, .uv0 = uv, .uv1 = {}, .uv2 = {}, .color = {1, 0, 0, 1}};
}
// What the effect should make of a vertex.
UiVertex W(Vec2 position, Vec2 uv, Vec2 box_min, Vec2 box_max) {
  // The colour stays empty because the table test compares colours with the input vertex, not with
  // this one.
  return {.position = position, .uv0 = uv, .uv1 = box_min, .uv2 = box_max, .color = {}};
}

// A glyph quad as the layout makes it: corners bottom-left, top-left, top-right, bottom-right,
// texture rows from the top (v grows downwards).
std::vector<UiVertex> GlyphTriangles(const Vec2 corners[4], float u0, float u1, float v0,
                                     float v1) {
  GlyphQuad q;
  q.corners[0] = V(corners[0], {u0, v1});
  q.corners[1] = V(corners[1], {u0, v0});
  q.corners[2] = V(corners[2], {u1, v0});
  q.corners[3] = V(corners[3], {u1, v1});
  // The quad comes back as six vertices, two triangles. The tests rely on their order: index 1 is
  // the top-left corner and index 4 the bottom-right.
  return QuadsToTriangles({q});
}

// The texture box is fixed at u 0.1 to 0.2 and v 0.5 to 0.7, so on a 10x20 glyph one unit is worth
// 0.01 in both u and v.
std::vector<UiVertex> Upright(Vec2 low, Vec2 high) {
  const Vec2 c[4] = {low, {low.x, high.y}, high, {high.x, low.y}};
  return GlyphTriangles(c, 0.1f, 0.2f, 0.5f, 0.7f);
}

// The same glyph turned a quarter turn counter-clockwise about the origin.
Vec2 Quarter(Vec2 p) { return {-p.y, p.x}; }
// Only the positions turn. Each corner keeps its texture coordinates, so u now runs up the screen
// and v across it; a 10x20 glyph at the origin covers x from -20 to 0 and y from 0 to 10.
std::vector<UiVertex> QuarterTurned(Vec2 low, Vec2 high) {
  const Vec2 c[4] = {Quarter(low), Quarter({low.x, high.y}), Quarter(high),
                     Quarter({high.x, low.y})};
  return GlyphTriangles(c, 0.1f, 0.2f, 0.5f, 0.7f);
}

// Compares with a tolerance because a float sum such as 0.1f - 0.02f need not equal the literal
// 0.08f exactly.
void ExpectNear(Vec2 got, Vec2 want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-5) << what;
  EXPECT_NEAR(got.y, want.y, 1e-5) << what;
}

TEST(OutlineEx2Geometry, GrowsEachGlyphAndKeepsItsTexelsInPlace) {
  struct Case {
    std::string name;
    std::vector<UiVertex> in;
    float width;
    std::vector<UiVertex> want;
  };
  const Vec2 box_min{0.1f, 0.5f}, box_max{0.2f, 0.7f};
  // Works on its own copy of the vertices. The box it stamps is that of the ungrown glyph: when
  // uv0 widens to 0.08 to 0.22, uv1 and uv2 must still say 0.1 to 0.2, or the glyph's own texels
  // could no longer be told from the margin.
  auto with_box = [&](std::vector<UiVertex> v) {
    for (UiVertex& x : v) x.uv1 = box_min, x.uv2 = box_max;
    return v;
  };
  // Width 2 on a 10x20 glyph: 2 units are a fifth of the width's texels and a tenth of the
  // height's, so u widens by 0.02 each side and v by 0.02 each side.
  const Vec2 grown[4] = {{-2, -2}, {-2, 22}, {12, 22}, {12, -2}};
  const std::vector<UiVertex> grown_upright =
      with_box(GlyphTriangles(grown, 0.08f, 0.22f, 0.48f, 0.72f));
  // Turning the grown corners is the same as growing the turned glyph, because a quarter turn maps
  // the screen's axes onto each other: (12, 22) becomes (-22, 12), two units beyond the turned
  // corner (-20, 10) on both axes.
  const Vec2 grown_turned[4] = {Quarter(grown[0]), Quarter(grown[1]), Quarter(grown[2]),
                                Quarter(grown[3])};
  std::vector<UiVertex> five = Upright({0, 0}, {10, 20});
  five.resize(5);
  std::vector<UiVertex> five_want = five;
  // The last two vertices make no whole triangle, so they are expected back as they went in, with
  // uv1 and uv2 still zero.
  for (int k = 0; k < 3; ++k) five_want[k] = grown_upright[k];
  // The lone triangle spans (0, 0) to (10, 10), so its centre is (5, 5) and width 1 takes (0, 10)
  // to (-1, 11); a unit is a tenth of its texture, so v goes from 0 to -0.1. The triangle of no
  // size has no extent to measure texture against, so uv0 stays, and its vertices, level with the
  // centre, go to the lower side: 5 - 3 = 2.
  const std::vector<Case> cases = {
      {.name = "an upright glyph",
       .in = Upright({0, 0}, {10, 20}),
       .width = 2,
       .want = grown_upright},
      {.name = "width 0 moves nothing but still hands over the box",
       .in = Upright({0, 0}, {10, 20}),
       .width = 0,
       .want = with_box(Upright({0, 0}, {10, 20}))},
      {.name = "a quarter-turned glyph grows along the screen's axes, its texture along its own",
       .in = QuarterTurned({0, 0}, {10, 20}),
       .width = 2,
       .want = with_box(GlyphTriangles(grown_turned, 0.08f, 0.22f, 0.48f, 0.72f))},
      {.name = "a mesh of five vertices: the first triangle only",
       .in = five,
       .width = 2,
       .want = five_want},
      {.name = "a lone triangle grows from the centre of its own box",
       .in = {V({0, 0}, {0, 1}), V({0, 10}, {0, 0}), V({10, 10}, {1, 0})},
       .width = 1,
       .want = {W({-1, -1}, {-0.1f, 1.1f}, {0, 0}, {1, 1}),
                W({-1, 11}, {-0.1f, -0.1f}, {0, 0}, {1, 1}),
                W({11, 11}, {1.1f, -0.1f}, {0, 0}, {1, 1})}},
      {.name = "a triangle of no size keeps its texture coordinates",
       .in = {V({5, 5}, {0.3f, 0.3f}), V({5, 5}, {0.3f, 0.3f}), V({5, 5}, {0.3f, 0.3f})},
       .width = 3,
       .want = {W({2, 2}, {0.3f, 0.3f}, {0.3f, 0.3f}, {0.3f, 0.3f}),
                W({2, 2}, {0.3f, 0.3f}, {0.3f, 0.3f}, {0.3f, 0.3f}),
                W({2, 2}, {0.3f, 0.3f}, {0.3f, 0.3f}, {0.3f, 0.3f})}},
      {.name = "an empty mesh", .in = {}, .width = 2, .want = {}},
  };
  for (const Case& c : cases) {
    // ProcessVertices edits in place, so it gets a copy and c.in stays intact for the colour
    // check. The sizes must match before the loop, which indexes want by the length of v.
    std::vector<UiVertex> v = c.in;
    OutlineEx2::ProcessVertices(v, c.width);
    ASSERT_EQ(v.size(), c.want.size()) << c.name;
    for (size_t i = 0; i < v.size(); ++i) {
      const std::string what = c.name + ", vertex " + std::to_string(i);
      ExpectNear(v[i].position, c.want[i].position, what + " position");
      ExpectNear(v[i].uv0, c.want[i].uv0, what + " uv0");
      ExpectNear(v[i].uv1, c.want[i].uv1, what + " uv1");
      ExpectNear(v[i].uv2, c.want[i].uv2, what + " uv2");
      EXPECT_EQ(v[i].color, c.in[i].color) << what << " colour passes through";
    }
  }
}

// The shift is the full width on x and on y whatever the tilt, so only its size is compared; its
// sign depends on which side of the centre the corner lies.
TEST(OutlineEx2Geometry, ATurnedGlyphMovesEachCornerByTheWidthOnBothAxes) {
  // Turned by 30 degrees: no edge is axis-aligned.
  auto turn = [](Vec2 p) { return Rotate(p, 30); };
  const Vec2 c[4] = {turn({0, 0}), turn({0, 20}), turn({10, 20}), turn({10, 0})};
  const std::vector<UiVertex> before = GlyphTriangles(c, 0.1f, 0.2f, 0.5f, 0.7f);
  std::vector<UiVertex> after = before;
  OutlineEx2::ProcessVertices(after, 2);
  for (size_t i = 0; i < after.size(); ++i) {
    const Vec2 d = after[i].position - before[i].position;
    EXPECT_NEAR(std::abs(d.x), 2, 1e-5) << i;
    EXPECT_NEAR(std::abs(d.y), 2, 1e-5) << i;
    // The exact coordinates are not worked out for a tilted glyph, but they must at least be
    // numbers on all six vertices, not just on the two compared below.
    EXPECT_TRUE(std::isfinite(after[i].uv0.x) && std::isfinite(after[i].uv0.y)) << i;
    ExpectNear(after[i].uv1, {0.1f, 0.5f}, "box min");
    ExpectNear(after[i].uv2, {0.2f, 0.7f}, "box max");
  }
  // The corners furthest right (the turned bottom-right) and left (the turned top-left) reach
  // past the glyph's texels on their sides.
  EXPECT_GT(after[4].uv0.x, 0.2f);
  EXPECT_LT(after[1].uv0.x, 0.1f);
}

class OutlineEx2Test : public testing::WorldTest {
 protected:
  // Adds no outline, so that each test can choose what comes before it: a material of its own, or
  // a plain mesh to compare with.
  Text* Label(const std::string& content) {
    Node* node = world_.CreateNode("Label");
    node->set_size({800, 300});
    auto* text = node->AddComponent<Text>();
    text->set_text(content);
    text->set_font_size(120);
    return text;
  }
};

TEST_F(OutlineEx2Test, DrivesTheOutlineMaterialFromItsFields) {
  Text* text = Label("Go");
  auto* outline = text->node().AddComponent<OutlineEx2>();
  // Nothing in the test adds a Material, so the one found here must have come with the outline.
  auto* material = text->node().GetComponent<Material>();
  ASSERT_NE(material, nullptr) << "the text gets a material";
  EXPECT_EQ(material->shader(), "UI/Outline");
  EXPECT_EQ(material->GetColor("_OutlineColor", {}), (Color{1, 1, 1, 1})) << "white by default";
  EXPECT_EQ(material->GetFloat("_OutlineWidth", -1), 0);

  // Taken before the setters, so that the later comparison shows they raised it.
  const uint64_t version = outline->version();
  outline->SetOutlineWidth(5);
  outline->SetOutlineColor({0, 0, 1, 1});
  EXPECT_EQ(material->GetFloat("_OutlineWidth"), 5) << "a later change reaches the material";
  EXPECT_EQ(material->GetColor("_OutlineColor"), (Color{0, 0, 1, 1}));
  EXPECT_GT(outline->version(), version) << "and the mesh is rebuilt";

  struct Case {
    int asked, drawn;
  };
  // Widths are held to 0 to 62: -3 becomes 0, and 63 is the first value cut at the top. The getter
  // and the material must agree on the limited value.
  for (Case c : {Case{-3, 0}, Case{62, 62}, Case{63, 62}, Case{1000, 62}}) {
    outline->SetOutlineWidth(c.asked);
    EXPECT_EQ(outline->OutlineWidth(), c.drawn) << c.asked;
    EXPECT_EQ(material->GetFloat("_OutlineWidth"), c.drawn) << c.asked;
  }
}

TEST_F(OutlineEx2Test, GivesTheMaterialBackWhenDisabled) {
  Text* text = Label("Go");
  auto* material = text->node().AddComponent<Material>();
  // The shader is set before the outline is added, since the outline has to replace it and
  // remember it. Both ways of switching off, the component and its node, must bring it back, and
  // the second round shows that it is remembered again after re-enabling.
  material->set_shader("UI/Custom");
  auto* outline = text->node().AddComponent<OutlineEx2>();
  EXPECT_EQ(text->node().GetComponent<Material>(), material) << "no second material";
  EXPECT_EQ(material->shader(), "UI/Outline");
  outline->set_enabled(false);
  EXPECT_EQ(material->shader(), "UI/Custom") << "the outline shader without the grown mesh";
  outline->set_enabled(true);
  EXPECT_EQ(material->shader(), "UI/Outline");
  text->node().SetActive(false);
  EXPECT_EQ(material->shader(), "UI/Custom");
  text->node().SetActive(true);
  EXPECT_EQ(material->shader(), "UI/Outline");
}

// The copied material already carries UI/Outline. A clone that took its shader to restore from
// that material would give back UI/Outline for ever, so the remembered shader has to travel with
// the component.
TEST_F(OutlineEx2Test, ACloneKeepsItsOutlineAndItsMaterialsShaderToGiveBack) {
  // Rows of a list are clones of one prefab.
  Text* text = Label("Go");
  text->node().AddComponent<OutlineEx2>()->SetOutlineWidth(3);
  Node* copy = text->node().CloneUnder(nullptr);
  auto* outline = copy->GetComponent<OutlineEx2>();
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(outline->OutlineWidth(), 3);
  auto* material = copy->GetComponent<Material>();
  EXPECT_EQ(material->shader(), "UI/Outline");
  EXPECT_EQ(material->GetFloat("_OutlineWidth"), 3);
  outline->set_enabled(false);
  EXPECT_EQ(material->shader(), "UI/Default");
}

TEST_F(OutlineEx2Test, GrowsTheGlyphsOfTheTextItIsOn) {
  if (!DefaultGlyphAtlas().font()) GTEST_SKIP() << "no font on this machine";
  Text* text = Label("體A");
  const std::vector<UiVertex> plain = BuildTextVertices(*text);
  // Two glyphs at six vertices each. This mesh is built before the outline is added and serves as
  // the baseline.
  ASSERT_EQ(plain.size(), 12u);
  text->node().AddComponent<OutlineEx2>()->SetOutlineWidth(4);
  const std::vector<UiVertex> outlined = BuildTextVertices(*text);
  ASSERT_EQ(outlined.size(), plain.size()) << "no extra quads";
  for (size_t i = 0; i < plain.size(); ++i) {
    const Vec2 d = outlined[i].position - plain[i].position;
    EXPECT_NEAR(std::abs(d.x), 4, 1e-4) << i;
    EXPECT_NEAR(std::abs(d.y), 4, 1e-4) << i;
    // One unit is one texel of the atlas.
    const Vec2 duv = outlined[i].uv0 - plain[i].uv0;
    EXPECT_NEAR(std::abs(duv.x) * GlyphAtlas::kSize, 4, 1e-2) << i;
    EXPECT_NEAR(std::abs(duv.y) * GlyphAtlas::kSize, 4, 1e-2) << i;
  }
}

class OutlineEx2Drawn : public testing::GlRenderTest {
 protected:
  // Bounding box of pixels. It starts inside out, so the first Add sets all four sides, and x1
  // still at -1 means that no pixel was added.
  struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    void Add(int x, int y) {
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  };
};

TEST_F(OutlineEx2Drawn, DrawsAnOutlineOfItsWidthAroundTheText) {
  Node* label = canvas_->AddChild("Label");
  label->set_size({1000, 400});
  auto* text = label->AddComponent<Text>();
  text->set_text("體H");
  text->set_font_size(300);
  text->set_color({1, 0, 0, 1});
  auto* outline = label->AddComponent<OutlineEx2>();
  outline->SetOutlineColor({0, 0, 1, 1});
  outline->SetOutlineWidth(25);  // five pixels at this surface's 0.2 pixel per unit
  Draw();

  Box red, blue;
  int other = 0;
  for (int y = 0; y < frame_.height; ++y)
    for (int x = 0; x < frame_.width; ++x) {
      const uint8_t* px = frame_.at(x, y);
      if (px[3] == 0) continue;
      // Red and blue count only when nearly pure. The blended pixels along the edge between them
      // fall in neither box, and pass the last test because they have little green.
      if (px[0] > 200 && px[2] < 60)
        red.Add(x, y);
      else if (px[2] > 200 && px[0] < 60)
        blue.Add(x, y);
      else if (px[1] > 40)
        ++other;  // neither glyph nor outline, nor a blend of the two
    }
  ASSERT_GE(red.x1, 0) << "the glyphs are drawn, in the text's colour";
  ASSERT_GE(blue.x1, 0) << "an outline in the outline's colour";
  EXPECT_EQ(other, 0);
  // The outline stands out five pixels on every side of the glyphs' ink.
  EXPECT_NEAR(red.x0 - blue.x0, 5, 1.5);
  // The tolerance of a pixel and a half leaves room for soft edges, where the outermost pixels
  // miss the colour thresholds.
  EXPECT_NEAR(blue.x1 - red.x1, 5, 1.5);
  EXPECT_NEAR(red.y0 - blue.y0, 5, 1.5);
  EXPECT_NEAR(blue.y1 - red.y1, 5, 1.5);
  // Read before the next Draw, so it counts the outlined frame.
  EXPECT_EQ(presenter_->renderer().stats().draw_calls, 1) << "glyphs and outline in one draw";

  outline->set_enabled(false);
  Draw();
  // Despite its name, this box collects visible pixels with blue above 60. Pure red text adds
  // none, so x1 must stay at -1.
  Box plain_red;
  for (int y = 0; y < frame_.height; ++y)
    for (int x = 0; x < frame_.width; ++x)
      if (const uint8_t* px = frame_.at(x, y); px[3] > 0 && px[2] > 60) plain_red.Add(x, y);
  EXPECT_LT(plain_red.x1, 0) << "disabled: the plain text, no outline";
}

}  // namespace
}  // namespace tb
