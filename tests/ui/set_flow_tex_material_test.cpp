/*
 * Checks that SetFlowTexMaterial copies its public fields, and the place of the sprite in its
 * texture, onto a picture's material when a frame runs. RatesOf is tested alone as plain
 * arithmetic. The world tests set fields, run a frame and read the material, which sits on the
 * component's own picture or on the graphic it was given. The drawn test moves game time on and
 * looks both at the pixels and at the kind of change the presenter reports, so the order of its
 * Draw, Render and Advance calls matters.
 */
#include "ui/set_flow_tex_material.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/material.h"
#include "engine/render/sprite_registry.h"
#include "engine/render/ui_renderer.h"
#include "engine/ui/image.h"
#include "tests/harness/gl_fixture.h"
#include "tests/harness/world_fixture.h"

namespace tb {
namespace {

using testing::Describe;

// Sizes and offsets are divided by the texture's size on the same axis: left 32 of 64 gives
// x_offset 0.5. The rectangle is measured from the bottom, so the top half of a 100 high texture
// has bottom 50 and y_offset 0.5. A texture with a zero side yields no rates at all, since there
// is nothing to divide by.
TEST(SetFlowTexMaterialRates, AreTheSpritesRectangleAsFractionsOfItsTexture) {
  using R = SetFlowTexMaterial::Rates;
  struct Case {
    std::string name;
    SetFlowTexMaterial::TextureRect rect;
    Vec2 texture;
    std::optional<R> want;
  };
  const std::vector<Case> cases = {
      {.name = "the whole texture",
       .rect = {.width = 64, .height = 32},
       .texture = {64, 32},
       .want = R{.width = 1, .height = 1, .x_offset = 0, .y_offset = 0}},
      {.name = "the right half",
       .rect = {.left = 32, .bottom = 0, .width = 32, .height = 32},
       .texture = {64, 32},
       .want = R{.width = 0.5f, .height = 1, .x_offset = 0.5f, .y_offset = 0}},
      {.name = "the top-left quarter",
       .rect = {.left = 0, .bottom = 50, .width = 100, .height = 50},
       .texture = {200, 100},
       .want = R{.width = 0.5f, .height = 0.5f, .x_offset = 0, .y_offset = 0.5f}},
      {.name = "a texture without width",
       .rect = {.width = 4, .height = 4},
       .texture = {0, 4},
       .want = std::nullopt},
      {.name = "a texture without height",
       .rect = {.width = 4, .height = 4},
       .texture = {4, 0},
       .want = std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SetFlowTexMaterial::RatesOf(c.rect, c.texture), c.want) << c.name;
}

class SetFlowTexMaterialTest : public testing::WorldTest {
 protected:
  // Makes a picture from a 40x20 sprite, under the parent if there is one and otherwise directly
  // in the world. It adds no material, so a test can tell a material it made itself from one the
  // component brought.
  Image* Picture(Node* parent = nullptr) {
    Sprites(world_).Add("button", Bitmap(40, 20));
    Node* node = parent ? parent->AddChild("Button") : world_.CreateNode("Button");
    node->set_size({400, 200});
    auto* image = node->AddComponent<Image>();
    image->set_sprite("button");
    return image;
  }
};

TEST_F(SetFlowTexMaterialTest, WritesEveryFieldOntoThePicturesMaterialEachFrame) {
  Image* image = Picture();
  auto* flow = image->node().AddComponent<SetFlowTexMaterial>();
  flow->flowTex = "band";
  flow->tintCol = {1, 0.9f, 0.5f, 0.8f};
  flow->speed = 1.5f;
  flow->tiling = {2, 3};
  flow->amScale = 0.04f;
  flow->width = 1.25f;
  // The fields are filled first because it is the frame that carries them over; the material is
  // looked up only afterwards.
  Frame();
  auto* material = image->node().GetComponent<Material>();
  ASSERT_NE(material, nullptr) << "the picture gets the flow-light material";
  EXPECT_EQ(material->shader(), "UI/FlowLight");
  EXPECT_EQ(material->GetTexture("_FlowTex"), "band");
  EXPECT_EQ(material->GetColor("_FlowlightColor"), (Color{1, 0.9f, 0.5f, 0.8f}));
  EXPECT_EQ(material->GetFloat("_MoveSpeed"), 1.5f);
  // The two tiling numbers fill the first two places of a four-part vector, and the rest are zero.
  EXPECT_EQ(material->GetVector("_Tiling"), (MaterialVector{2, 3, 0, 0}));
  EXPECT_EQ(material->GetFloat("_AmScale"), 0.04f);
  EXPECT_EQ(material->GetFloat("_Width"), 1.25f);
  // A sprite here is a picture of its own: it fills its whole texture.
  EXPECT_EQ(material->GetFloat("_WidthRate", -1), 1);
  EXPECT_EQ(material->GetFloat("_HeightRate", -1), 1);
  EXPECT_EQ(material->GetFloat("_XOffset", -1), 0);
  EXPECT_EQ(material->GetFloat("_YOffset", -1), 0);
  EXPECT_EQ(material->GetFloat("_ClipSoftX"), 10);
  EXPECT_EQ(material->GetFloat("_ClipSoftY"), 10);

  flow->speed = 3;
  flow->tintCol = {0, 1, 0, 1};
  // The material pointer from the first frame is used again, so the component must update that
  // same material and not swap in a new one.
  Frame();
  EXPECT_EQ(material->GetFloat("_MoveSpeed"), 3) << "a change shows at the next frame";
  EXPECT_EQ(material->GetColor("_FlowlightColor"), (Color{0, 1, 0, 1}));
}

TEST_F(SetFlowTexMaterialTest, FeedsTheGraphicItIsGivenAndKeepsItsShader) {
  Node* holder = world_.CreateNode("Holder");
  Image* image = Picture(holder);
  auto* material = image->node().AddComponent<Material>();
  // Unlike the first test, the picture already has a material with a shader. The component then
  // writes its values there and leaves the shader alone.
  material->set_shader("UI/Custom");
  auto* flow = holder->AddComponent<SetFlowTexMaterial>();
  flow->maskableGraphic = image;
  flow->speed = 4;
  Frame();
  EXPECT_EQ(holder->GetComponent<Material>(), nullptr) << "nothing added to the holder";
  EXPECT_EQ(material->shader(), "UI/Custom") << "a shader chosen on purpose stays";
  EXPECT_EQ(material->GetFloat("_MoveSpeed"), 4);
}

TEST_F(SetFlowTexMaterialTest, WithoutAPictureSaysSoAndDoesNothing) {
  // Capturing starts before the component exists, so a message from any point of its life is
  // caught. The second frame shows that a missing picture is also survived once the component has
  // started.
  LogCapture log;
  Node* node = world_.CreateNode("Bare");
  node->AddComponent<SetFlowTexMaterial>();
  Frame();
  Frame();
  EXPECT_EQ(node->GetComponent<Material>(), nullptr);
  EXPECT_TRUE(log.Contains("Bare has no picture to shine on")) << log.Joined();
}

class SetFlowTexMaterialDrawn : public testing::GlRenderTest {
 protected:
  // Returns what the presenter says about this render, which the test needs to tell a full change,
  // a moving band and no change apart.
  FrameChange Render() {
    presenter_->Render(world_);
    return presenter_->last_change();
  }
};

TEST_F(SetFlowTexMaterialDrawn, TheBandSweepsWithGameTime) {
  // An even, opaque grey of 100, four bytes to a pixel. Anything brighter on the picture must
  // therefore come from the band.
  Sprites(world_).Add("grey", [] {
    Bitmap b(8, 8);
    for (size_t i = 0; i < b.rgba.size(); i += 4)
      b.rgba[i] = b.rgba[i + 1] = b.rgba[i + 2] = 100, b.rgba[i + 3] = 255;
    return b;
  }());
  Image* image = Rect(canvas_, "Shiny", {0, 0}, {800, 800}, {1, 1, 1, 1}, "grey");
  auto* flow = image->node().AddComponent<SetFlowTexMaterial>();
  flow->tintCol = {1, 1, 0.5f, 1};
  flow->speed = 1;
  // Two seconds in, at a quarter sweep a second, the band is half way: through the centre.
  Advance(2, 0.25);
  Draw();
  EXPECT_GT(At({0, 0})[0], 200) << Describe(At({0, 0}));
  // The picture reaches from -400 to 400, so this point is close to its corner, away from the
  // band, and must show the bare sprite.
  EXPECT_TRUE(IsColour({-380, -380}, 100, 100, 100, 255)) << Describe(At({-380, -380}));

  // Paused: real time goes on, the band stays, and the picture is not drawn again.
  EXPECT_EQ(Render(), FrameChange::kChanged);
  world_.set_time_scale(0);
  Advance(1, 0.25);
  EXPECT_EQ(Render(), FrameChange::kNone) << "a paused band is no change";
  Draw();
  EXPECT_GT(At({0, 0})[0], 200) << "still through the centre: " << Describe(At({0, 0}));

  world_.set_time_scale(1);
  Render();  // the window is drawn again after a screenshot
  Advance(1, 0.25);
  EXPECT_EQ(Render(), FrameChange::kLightOnly) << "a moving band is decoration for the pacer";
  Draw();
  // Three seconds make three quarters of a sweep, so the centre is back near the sprite's grey of
  // 100.
  EXPECT_LT(At({0, 0})[0], 130) << "a second on, the band has left the centre: "
                                << Describe(At({0, 0}));
}

}  // namespace
}  // namespace tb
