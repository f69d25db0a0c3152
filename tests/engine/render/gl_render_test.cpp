/*
 * Draws small UI scenes through a GL context and compares pixels of the captured frame with the
 * colours the layout should give. The canvas is 1080 by 1920 units with its origin in the middle
 * and y up, drawn into a 216 by 384 window. Tests build nodes under canvas_, call Draw, then
 * sample the frame; a changed node shows only after another Draw. Sampled colours are
 * premultiplied by alpha. Fragment counts, log lines and a PNG file are checked where pixels alone
 * cannot tell.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/image.h"
#include "engine/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh_modifier.h"
#include "engine/render/sprite_registry.h"
#include "engine/render/text_layout.h"
#include "engine/render/ui_renderer.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_input.h"
#include "tests/harness/gl_fixture.h"
#include "tests/harness/temp_dir.h"

namespace tb {
namespace {

using testing::Describe;

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

class GlRender : public testing::GlRenderTest {};

TEST_F(GlRender, DrawsImagesWhereTheyAreRotatedAndScaled) {
  Rect(canvas_, "Red", {-300, 600}, {200, 200}, kRed);
  Image* diamond = Rect(canvas_, "Diamond", {300, -600}, {200, 200}, kGreen);
  diamond->node().set_local_rotation(45);
  Image* small = Rect(canvas_, "Small", {300, 300}, {400, 400}, kBlue);
  small->node().set_local_scale({0.5f, 0.5f, 1});
  Draw();

  EXPECT_TRUE(IsColour({-300, 600}, 255, 0, 0, 255)) << Describe(At({-300, 600}));
  EXPECT_TRUE(Empty({-300, 300})) << "nothing drawn outside";
  // Rotated by 45°: a corner reaches along the axis, the square's own corner is cut.
  EXPECT_TRUE(IsColour({300 + 120, -600}, 0, 255, 0, 255));
  // The diamond holds points whose |dx| + |dy| is at most about 141, half the diagonal of a
  // 200-unit square. So 120 + 0 is inside, while 85 + 85 = 170 is outside, although the unturned
  // square, reaching 100 each way, would hold it.
  EXPECT_TRUE(Empty({300 + 85, -600 + 85}));
  // Scaled to half: 200 units across.
  EXPECT_TRUE(IsColour({300 + 80, 300}, 0, 0, 255, 255));
  EXPECT_TRUE(Empty({300 + 120, 300}));
}

TEST_F(GlRender, KeepsDestinationAlphaForScreenshots) {
  Rect(canvas_, "Glass", {0, 0}, {400, 400}, {1, 0, 0, 0.5f});
  // Spans x from 100 to 300 while the glass ends at 200, so the sample at 150 sees both and the
  // one at -100 only the glass. Over the red, the white gives red 0.5 + 0.5 * 0.5 = 0.75, or 191,
  // and green and blue 0.5, or 128.
  Rect(canvas_, "Over", {200, 0}, {200, 200}, {1, 1, 1, 0.5f});
  Draw();
  // Premultiplied: half-covered red is (128, 0, 0, 128), not the quarter alpha that blending
  // alpha by itself would leave.
  EXPECT_TRUE(IsColour({-100, 0}, 128, 0, 0, 128)) << Describe(At({-100, 0}));
  // Half white over half red: alpha 1 - 0.5 * 0.5.
  EXPECT_TRUE(IsColour({150, 0}, 191, 128, 128, 191)) << Describe(At({150, 0}));
}

TEST_F(GlRender, FillAmountCutsThePicture) {
  using M = Image::FillMethod;
  using O = Image::FillOrigin;
  struct Case {
    const char* name;
    M method;
    O origin;
    bool clockwise;
    float amount;
    Vec2 drawn, cut;  // offsets from the image's centre (image is 400x400)
  };
  // The picture reaches 200 units from its centre. A quarter from the right therefore keeps x from
  // 100 to 200, so 150 is drawn and 0 is cut; 0.3 from the bottom keeps y from -200 to -80. Three
  // quarters clockwise from the bottom pass lower left, upper left and upper right, which leaves
  // the lower right empty.
  const Case cases[] = {
      {"horizontal from the left", M::kHorizontal, O::kLeft, true, 0.5f, {-100, 0}, {100, 0}},
      {"horizontal from the right", M::kHorizontal, O::kRight, true, 0.25f, {150, 0}, {0, 0}},
      {"vertical from the bottom", M::kVertical, O::kBottom, true, 0.3f, {0, -150}, {0, 0}},
      {"vertical from the top", M::kVertical, O::kTop, true, 0.5f, {0, 100}, {0, -100}},
      {"radial clockwise from the top",
       M::kRadial360,
       O::kTop,
       true,
       0.25f,
       {100, 100},
       {-100, 100}},
      {"radial counter-clockwise from the top",
       M::kRadial360,
       O::kTop,
       false,
       0.25f,
       {-100, 100},
       {100, 100}},
      {"radial from the bottom, three quarters",
       M::kRadial360,
       O::kBottom,
       true,
       0.75f,
       {-100, -100},
       {100, -100}},
  };
  for (const Case& c : cases) {
    Image* image = Rect(canvas_, c.name, {0, 0}, {400, 400}, kRed);
    image->set_fill_method(c.method);
    image->set_fill_origin(c.origin);
    image->set_fill_clockwise(c.clockwise);
    image->set_fill_amount(c.amount);
    Draw();
    EXPECT_TRUE(IsColour(c.drawn, 255, 0, 0, 255)) << c.name << ": " << Describe(At(c.drawn));
    EXPECT_TRUE(Empty(c.cut)) << c.name << ": " << Describe(At(c.cut));
    // The next picture lies in the same place. If this one stayed active, its red would show
    // through the part the next one cuts away.
    image->node().SetActive(false);
  }
  Image* none = Rect(canvas_, "Nothing", {0, 0}, {400, 400}, kRed);
  none->set_fill_method(M::kRadial360);
  // Zero is the boundary of the radial sweep: it has to leave nothing at all, not close into a
  // full circle.
  none->set_fill_amount(0);
  Draw();
  EXPECT_TRUE(Empty({50, 50}));
}

TEST_F(GlRender, RectMaskClipsItsSubtreeAndNestedCanvases) {
  // The mask's own image is fully transparent, so colour seen inside it comes from the children.
  // The mask reaches 150 units from its centre and the bars reach 450, so a sample at x = 300 lies
  // on a bar but outside the mask.
  Image* view = Rect(canvas_, "Viewport", {0, 0}, {300, 300}, {0, 0, 0, 0});
  view->node().AddComponent<RectMask>();
  Rect(&view->node(), "Wide", {0, 0}, {900, 100}, kRed);
  Image* inner = Rect(&view->node(), "Layer", {0, 100}, {900, 60}, kGreen);
  // The nested canvas has a draw layer of its own, yet the mask above it in the tree must still
  // cut it.
  inner->node().AddComponent<Canvas>()->set_layer(DrawLayer::kLevelMenus);
  Rect(canvas_, "Outside", {0, -400}, {900, 100}, kBlue);
  Draw();
  EXPECT_TRUE(IsColour({100, 0}, 255, 0, 0, 255));
  EXPECT_TRUE(Empty({300, 0})) << "clipped: " << Describe(At({300, 0}));
  EXPECT_TRUE(IsColour({100, 100}, 0, 255, 0, 255));
  EXPECT_TRUE(Empty({300, 100})) << "a canvas inside a mask is clipped too";
  EXPECT_TRUE(IsColour({400, -400}, 0, 0, 255, 255)) << "siblings of the mask are not";
}

// Overdraw is measured by the pixels each frame's draws cover (0.2 pixel per canvas unit here).
TEST_F(GlRender, CountsThePixelsItsDrawsCoverInTheWindow) {
  struct Case {
    const char* name;
    std::function<void(Node*)> build;
    double pixels;
  };
  // Expected values are in window pixels: 500 by 200 units become 100 by 40. Overlap is not
  // subtracted, so two 100 by 100 squares give 20000. The oversized rectangle counts only the
  // window's 216 by 384, and the masked bar only 300 by 100 units, or 60 by 20 pixels.
  const Case cases[] = {
      {"nothing", [](Node*) {}, 0},
      {"one rectangle",
       [&](Node* c) {
         Rect(c, "A", {100, 50}, {500, 200}, kRed);
       },
       100 * 40},
      {"two overlapping count twice",
       [&](Node* c) {
         Rect(c, "A", {0, 0}, {500, 500}, kRed);
         Rect(c, "B", {100, 100}, {500, 500}, kGreen);
       },
       2 * 100 * 100},
      {"past the window's edge",
       [&](Node* c) {
         Rect(c, "A", {0, 0}, {5000, 5000}, kRed);
       },
       216 * 384},
      {"clipped by a mask",
       [&](Node* c) {
         Image* view = Rect(c, "View", {0, 0}, {300, 300}, {0, 0, 0, 0});
         view->node().AddComponent<RectMask>();
         Rect(&view->node(), "Wide", {0, 0}, {900, 100}, kRed);
       },
       60 * 20},  // the mask itself is see-through, and not drawn
  };
  presenter_->renderer().set_count_fragments(true);
  for (const Case& c : cases) {
    Node* root = world_.CreateNode(c.name);
    root->set_size({1080, 1920});
    root->AddComponent<Canvas>();
    c.build(root);
    Draw();
    EXPECT_NEAR(presenter_->renderer().stats().fragments, c.pixels, 1) << c.name;
    // Left active, this case's rectangles would be added to the count of the next.
    root->SetActive(false);
  }
}

// Frames begin from a copy of the opening draws that stood still; their pixels are those of a
// frame drawn whole, whatever moves on top or underneath.
TEST_F(GlRender, FramesFromTheCachedOpeningDrawsMatchFramesDrawnWhole) {
  Rect(canvas_, "Ground", {0, 0}, {1080, 1920}, {0.2f, 0.3f, 0.4f, 1});
  Image* veil = Rect(canvas_, "Veil", {0, 0}, {1080, 1920}, {0.9f, 0.8f, 0.1f, 0.4f});
  // On top, changing in every frame.
  Image* mover = Rect(canvas_, "Mover", {0, 0}, {200, 200}, {0.1f, 0.9f, 0.3f, 0.7f});
  struct Step {
    const char* name;
    std::function<void()> change;
    bool from_cache;
  };
  // The steps build on each other: the mover stays shifted and turned, and the added red bar
  // remains to the end. Only the change to the veil touches the opening draws, so it is the one
  // step where the cached copy cannot be used.
  const Step steps[] = {
      {"the top moves",
       [&] {
         mover->node().set_local_position({150, -300, 0});
       },
       true},
      {"the top turns", [&] { mover->node().set_local_rotation(30); }, true},
      {"a layer underneath changes",
       [&] {
         veil->set_color({0.5f, 0.1f, 0.7f, 0.5f});
       },
       false},
      {"a new top",
       [&] {
         Rect(canvas_, "Top", {-200, 400}, {300, 100}, kRed);
       },
       true},
      {"the top goes", [&] { mover->node().SetActive(false); }, true},
  };
  UiRenderer& renderer = presenter_->renderer();
  renderer.set_count_fragments(true);
  for (const Step& step : steps) {
    // The previous turn ended with the cache off, so it has to be switched on again before the
    // still frames are drawn.
    renderer.set_frame_cache(true);
    for (int i = 0; i < 3; ++i) {  // frames where the opening draws stand still
      // Changing only the mover's alpha, 0.5 then 0.6 then 0.7, keeps the top busy while the
      // ground and veil below repeat exactly. That gives the renderer an unchanged opening to
      // copy.
      mover->set_color({0.1f, 0.9f, 0.3f, 0.5f + 0.1f * static_cast<float>(i)});
      presenter_->Render(world_);
    }
    step.change();
    const Bitmap cached = presenter_->Capture(world_);
    // Read now, because the capture without the cache replaces these statistics.
    const double cached_fragments = renderer.stats().fragments;
    renderer.set_frame_cache(false);
    const Bitmap whole = presenter_->Capture(world_);
    EXPECT_EQ(cached.rgba, whole.rgba) << step.name;
    // Equal pixels alone would not show that the cache was used. Starting from the copy skips the
    // big opening rectangles, so fewer pixels are covered; after the veil changes, the equal
    // counts show that the frame was drawn whole.
    if (step.from_cache)
      EXPECT_LT(cached_fragments, renderer.stats().fragments) << step.name << ": drawn whole";
    else
      EXPECT_EQ(cached_fragments, renderer.stats().fragments) << step.name;
  }
}

TEST_F(GlRender, TurnedMaskClipsToItsOwnShape) {
  Image* view = Rect(canvas_, "Turned", {0, 0}, {400, 400}, {0, 0, 0, 0});
  // Turned by 45°, the 400-unit square reaches about 283 units along the axes, so 270 is inside.
  // The point (200, 200) fits the bounding box but has |x| + |y| = 400, beyond the edge at 283. An
  // axis-aligned clip rectangle would wrongly let it through.
  view->node().set_local_rotation(45);
  view->node().AddComponent<RectMask>();
  Image* inner = Rect(&view->node(), "Fill", {0, 0}, {1200, 1200}, kRed);
  inner->node().set_local_rotation(-45);  // axis-aligned on screen, far larger than the mask
  Rect(canvas_, "After", {0, -700}, {300, 100}, kBlue);
  Draw();
  EXPECT_TRUE(IsColour({0, 0}, 255, 0, 0, 255));
  EXPECT_TRUE(IsColour({270, 0}, 255, 0, 0, 255)) << "a corner of the diamond";
  EXPECT_TRUE(Empty({200, 200})) << "inside the bounding box, outside the turned mask: "
                                 << Describe(At({200, 200}));
  EXPECT_TRUE(IsColour({0, -700}, 0, 0, 255, 255)) << "drawing after the mask is not clipped";
}

TEST_F(GlRender, DrawsInHierarchyOrderAndCanvasesByLayer) {
  Image* parent = Rect(canvas_, "Parent", {0, 0}, {400, 400}, kRed);
  // The child covers x from 0 to 200 and the later sibling -150 to -50, so the parent's own red is
  // still visible at -180.
  Rect(&parent->node(), "Child", {100, 0}, {200, 200}, kGreen);
  Rect(canvas_, "Later", {-100, 0}, {100, 100}, kBlue);
  Image* hidden = Rect(canvas_, "Hidden", {0, 300}, {100, 100}, kBlue);
  hidden->node().SetActive(false);
  Image* disabled = Rect(canvas_, "Disabled", {0, -300}, {100, 100}, kBlue);
  disabled->set_enabled(false);
  // A canvas made earlier in the tree but in a higher layer lies on top of a later one.
  Node* top = world_.CreateNode("Top");
  Node* bottom = world_.CreateNode("Bottom");
  top->AddComponent<Canvas>()->set_layer(DrawLayer::kShop);
  bottom->AddComponent<Canvas>()->set_layer(DrawLayer::kLevelMenus);
  // T and B fill the same square, so the one colour seen there tells which canvas was drawn last.
  Rect(top, "T", {0, 700}, {200, 200}, kGreen);
  Rect(bottom, "B", {0, 700}, {200, 200}, kBlue);
  Draw();
  EXPECT_TRUE(IsColour({-180, 0}, 255, 0, 0, 255)) << "parent";
  EXPECT_TRUE(IsColour({150, 0}, 0, 255, 0, 255)) << "child over its parent";
  EXPECT_TRUE(IsColour({-100, 0}, 0, 0, 255, 255)) << "later sibling over earlier";
  EXPECT_TRUE(Empty({0, 300})) << "inactive node";
  EXPECT_TRUE(Empty({0, -300})) << "disabled image";
  EXPECT_TRUE(IsColour({0, 700}, 0, 255, 0, 255)) << "higher layer on top";
}

TEST_F(GlRender, SpritesAreSampledTintedAndSliced) {
  // Four colour quadrants.
  Bitmap quads(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // Row 0 is the top of the picture. Red fills the left half and green the upper half, which
      // makes the quadrants yellow, green, red and black, reading from the top left. A flipped or
      // mirrored picture would fail the samples below.
      uint8_t* p = quads.at(x, y);
      p[0] = x < 2 ? 255 : 0;
      p[1] = y < 2 ? 255 : 0;
      p[2] = 0;
      p[3] = 255;
    }
  Sprites(world_).Add("quads", quads);
  // A frame: 50-pixel red border around blue, sliced at the border.
  Bitmap frame(150, 150);
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 150; ++x) {
      const bool border = x < 50 || y < 50 || x >= 100 || y >= 100;
      uint8_t* p = frame.at(x, y);
      p[0] = border ? 255 : 0;
      p[2] = border ? 0 : 255;
      p[3] = 255;
    }
  Sprites(world_).Add(MakeSprite("frame", frame, 50, 50, 50, 50));

  Rect(canvas_, "Quads", {-300, 600}, {400, 400}, {1, 1, 1, 1}, "quads");
  Rect(canvas_, "Tinted", {300, 600}, {400, 400}, {1, 1, 1, 0.5f}, "quads");
  Rect(canvas_, "Frame", {0, -300}, {800, 800}, {1, 1, 1, 1}, "frame");
  Draw();
  EXPECT_TRUE(IsColour({-400, 700}, 255, 255, 0, 255)) << "top-left of the picture";
  EXPECT_TRUE(IsColour({-200, 700}, 0, 255, 0, 255)) << "top-right";
  EXPECT_TRUE(IsColour({-400, 500}, 255, 0, 0, 255)) << "bottom-left";
  EXPECT_TRUE(IsColour({-200, 500}, 0, 0, 0, 255)) << "bottom-right";
  EXPECT_TRUE(IsColour({200, 500}, 128, 0, 0, 128)) << "tint alpha";
  // Sliced: the border keeps its 50 units; stretched it would be 800 / 3 wide.
  EXPECT_TRUE(IsColour({-400 + 25, -300}, 255, 0, 0, 255)) << Describe(At({-375, -300}));
  // The point is 100 units in from the left edge: past the 50-unit border of a sliced picture, but
  // still within the 267-unit border of a stretched one. Blue here shows that slicing took place.
  EXPECT_TRUE(IsColour({-400 + 100, -300}, 0, 0, 255, 255)) << Describe(At({-300, -300}));
}

TEST_F(GlRender, UnknownSpriteDrawsAPlainRectangleAndSaysSo) {
  LogCapture log;
  Rect(canvas_, "Missing", {0, 0}, {200, 200}, kGreen, "no such sprite");
  Draw();
  // The second frame meets the same missing name again, so a warning given per draw would be
  // counted twice.
  Draw();
  EXPECT_TRUE(IsColour({0, 0}, 0, 255, 0, 255));
  EXPECT_TRUE(log.Contains("no sprite named \"no such sprite\""));
  int mentions = 0;
  for (const auto& line : log.lines())
    mentions += line.text.find("no such sprite") != std::string::npos;
  EXPECT_EQ(mentions, 1) << "once, not every frame";
}

// Grows each glyph quad by `width` texels and records its glyph box, as an outline effect does.
class GrowGlyphs : public MeshModifier {
 public:
  float width = 4;
  void ModifyMesh(std::vector<UiVertex>& v) override {
    // A glyph is six vertices, two triangles. Testing i + 5 against the size leaves an incomplete
    // last group alone and also holds for an empty mesh, where size() - 5 would wrap around.
    for (size_t i = 0; i + 5 < v.size(); i += 6) {
      Vec2 lo = v[i].uv0, hi = v[i].uv0, plo = v[i].position, phi = v[i].position;
      // Taking minimum and maximum finds the corners of the quad whatever order its vertices come
      // in.
      for (size_t k = i; k < i + 6; ++k) {
        lo = {std::min(lo.x, v[k].uv0.x), std::min(lo.y, v[k].uv0.y)};
        hi = {std::max(hi.x, v[k].uv0.x), std::max(hi.y, v[k].uv0.y)};
        plo = {std::min(plo.x, v[k].position.x), std::min(plo.y, v[k].position.y)};
        phi = {std::max(phi.x, v[k].position.x), std::max(phi.y, v[k].position.y)};
      }
      const Vec2 c{(plo.x + phi.x) / 2, (plo.y + phi.y) / 2};
      for (size_t k = i; k < i + 6; ++k) {
        const float dx = v[k].position.x > c.x ? width : -width;
        const float dy = v[k].position.y > c.y ? width : -width;
        v[k].position = {v[k].position.x + dx, v[k].position.y + dy};
        // Texture coordinates move out with the corner, so the larger quad shows more of the
        // texture instead of a stretched glyph. The sign of y is turned because v runs against it.
        // With width 10 the shift is 10 / 2048, about 0.005.
        v[k].uv0 = {v[k].uv0.x + dx / 2048.f, v[k].uv0.y - dy / 2048.f};
        // Both corners were measured before uv0 moved, so they still describe the box of the glyph
        // without its new rim.
        v[k].uv1 = lo;
        v[k].uv2 = hi;
      }
    }
  }
};

TEST_F(GlRender, TextsDrawTheirGlyphsAndOutlinesAroundThem) {
  Node* label = canvas_->AddChild("Label");
  label->set_size({800, 300});
  auto* text = label->AddComponent<Text>();
  text->set_text("體力");
  text->set_font_size(200);
  text->set_color(kRed);
  Draw();
  int red = 0, other = 0;
  for (size_t i = 0; i < frame_.rgba.size(); i += 4) {
    // Empty pixels say nothing about colour. In the others red is compared with the pixel's own
    // alpha, because on a soft glyph edge premultiplied red falls together with alpha; the 2
    // allows for rounding.
    if (frame_.rgba[i + 3] == 0) continue;
    (frame_.rgba[i] >= frame_.rgba[i + 3] - 2 && frame_.rgba[i + 1] == 0 ? red : other)++;
  }
  EXPECT_GT(red, 200) << "the glyphs are drawn, in the text's colour";
  EXPECT_EQ(other, 0);
  EXPECT_TRUE(Empty({0, 400})) << "nothing outside the text";

  // The same 10 goes to the modifier and to the shader, so the quads grow by as much as the
  // outline needs.
  label->AddComponent<GrowGlyphs>()->width = 10;
  auto* material = label->AddComponent<Material>();
  material->set_shader("UI/Outline");
  material->SetColor("_OutlineColor", kBlue);
  material->SetInt("_OutlineWidth", 10);
  Draw();
  int blue = 0;
  red = 0;
  for (size_t i = 0; i < frame_.rgba.size(); i += 4) {
    // The threshold of 150 counts only strongly coloured pixels and leaves out most of the faint
    // edge ones.
    blue += frame_.rgba[i + 2] > 150;
    red += frame_.rgba[i] > 150;
  }
  EXPECT_GT(blue, 100) << "an outline of the outline colour";
  EXPECT_GT(red, 100) << "the glyphs stay on top";
}

TEST_F(GlRender, FlowLightSweepsABandOfLightAcrossThePicture) {
  Sprites(world_).Add("grey", [] {
    Bitmap b(8, 8);
    for (size_t i = 0; i < b.rgba.size(); i += 4)
      b.rgba[i] = b.rgba[i + 1] = b.rgba[i + 2] = 100, b.rgba[i + 3] = 255;
    return b;
  }());
  Image* image = Rect(canvas_, "Shiny", {0, 0}, {800, 800}, {1, 1, 1, 1}, "grey");
  auto* material = image->node().AddComponent<Material>();
  material->set_shader("UI/FlowLight");
  material->SetColor("_FlowlightColor", {1, 1, 0.5f, 1});
  material->SetFloat("_MoveSpeed", 1);
  // Two seconds of game time in, the band is half way: its centre runs through the picture's
  // centre.
  Advance(2, 0.25);
  Draw();
  const uint8_t* lit = At({0, 0});
  const uint8_t* dark = At({-380, -380});
  // The light adds to the grey of 100. Its blue is half its red, so the lit centre must end with
  // less blue than red, while the corner, away from the band, keeps exactly 100.
  EXPECT_GT(lit[0], 200) << Describe(lit);
  EXPECT_LT(lit[2], lit[0]) << "in the light's colour";
  EXPECT_TRUE(IsColour({-380, -380}, 100, 100, 100, 255)) << Describe(dark);

  // Capturing starts only here, so the single line expected after two draws is the one about the
  // unknown shader.
  LogCapture log;
  material->set_shader("UI/Sparkles");
  Draw();
  Draw();
  EXPECT_TRUE(IsColour({0, 0}, 100, 100, 100, 255)) << "an unknown shader draws the plain picture";
  EXPECT_TRUE(log.Contains("no shader named \"UI/Sparkles\""));
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(GlRender, TheFocusedFieldShowsABlinkingCaretAfterItsText) {
  Node* field_node = canvas_->AddChild("Field");
  field_node->set_size({800, 120});
  auto* field = field_node->AddComponent<InputField>();
  Node* label = field_node->AddChild("Text");
  label->set_size({800, 120});
  auto* text = label->AddComponent<Text>();
  text->set_font_size(100);
  text->set_alignment(Alignment::kMiddleLeft);
  text->set_color(kGreen);
  // Text set on the field reaches the screen through this component, which is also the one
  // measured below to find where the caret belongs.
  field->set_text_component(text);
  InstallUiInput(world_);
  Draw();
  EXPECT_TRUE(Empty({-395, 0})) << "no caret while not focused";

  field->Focus();
  Draw();
  // The field is 800 units wide and centred, so its text starts at -400 and the caret of an empty
  // field covers -398. It takes the text's green.
  EXPECT_TRUE(IsColour({-398, 0}, 0, 255, 0, 255)) << "empty: at the start";
  field->set_text("ab");
  Draw();
  float right = -1e9f;
  // Starting far to the left lets the first glyph set the value. Field and label are both centred
  // on the canvas, so the mesh's x can be used directly as a sampling position.
  for (const GlyphQuad& q : BuildTextMesh(*text)) right = std::max(right, q.corners[2].position.x);
  EXPECT_TRUE(IsColour({right + 6, 0}, 0, 255, 0, 255))
      << "after the text: " << Describe(At({right + 6, 0}));
  EXPECT_TRUE(Empty({-398, 0}));
  clock_.Advance(0.7);  // the off half of the blink
  // The world notices the advanced clock only when it steps, so this must come before the draw.
  world_.Step();
  Draw();
  EXPECT_TRUE(Empty({right + 6, 0}));
}

TEST_F(GlRender, ScreenshotWritesAStraightAlphaPng) {
  Rect(canvas_, "Half", {0, 0}, {1080, 1920}, {1, 0, 0, 0.5f});
  testing::TempDir dir;
  const std::string path = dir / "frame.png";
  ASSERT_TRUE(presenter_->Screenshot(world_, path));
  // A folder that does not exist is reported by the call itself, and the first screenshot is not
  // disturbed by it.
  EXPECT_FALSE(presenter_->Screenshot(world_, dir / "no/such/folder/frame.png"));
  presenter_.reset();  // waits for the file
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  auto image = DecodeImage(bytes);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 216);
  EXPECT_EQ(image->height, 384);
  // Row 192, column 108 is the middle of the 216 by 384 picture, at four bytes a pixel.
  const uint8_t* px = &image->rgba[(192 * 216 + 108) * 4];
  // Straight alpha keeps red at 255 beside an alpha of 128; a premultiplied file would hold 128 in
  // both.
  EXPECT_NEAR(px[0], 255, 2);
  EXPECT_NEAR(px[3], 128, 2);
}

TEST(GlPresenter, WithoutGlSaysSoAndTheWorldRunsOn) {
  // An EGL library that cannot be loaded: what a machine without GL gives.
  setenv("SDL_VIDEO_EGL_DRIVER", "/nonexistent/libEGL.so.1", 1);
  LogCapture log;
  PresenterOptions options;
  options.headless = true;
  auto presenter = MakeGlPresenter(options);
  // The variable belongs to the whole process, so leaving it set would also affect GL tests that
  // run later.
  unsetenv("SDL_VIDEO_EGL_DRIVER");
  EXPECT_EQ(presenter, nullptr);
  EXPECT_TRUE(log.Contains("no GL context")) << log.Joined();
  EXPECT_TRUE(log.Contains("running on without drawing"));

  ManualClock clock;
  World world(clock);
  int frames = 0;
  world.CallLaterUnbound(0.05, [&frames] { ++frames; });
  // Ten steps of 0.01 make 0.1 seconds, well past the delay of 0.05. A count of exactly one shows
  // that the timer fires without a presenter and does not repeat.
  for (int i = 0; i < 10; ++i) {
    clock.Advance(0.01);
    world.Step();
  }
  EXPECT_EQ(frames, 1);
}

}  // namespace
}  // namespace tb
