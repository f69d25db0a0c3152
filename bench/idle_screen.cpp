// The game's frame loop on one screen, for the benchmarks of bench/frame_budget.sh: the demo
// screen as it is (looping decorations); with TB_BENCH_SCREEN=still the same screen with every
// tween stopped and its flow light off (nothing moves); with TB_BENCH_SCREEN=outline the demo
// under a panel of outlined labels (for screenshots of the outline shader); with
// TB_BENCH_SCREEN=quads nothing but four blended quads over the whole window, their colour
// changing every frame (the yardstick of bench/screens.sh for a frame of the game). Takes the
// game's options.
#include <cstdlib>
#include <string>

#include "assets/gen/art.h"
#include "engine/app.h"
#include "engine/node.h"
#include "engine/render/gl_presenter.h"
#include "engine/render/material.h"
#include "engine/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "scenes/demo.h"
#include "ui/outline_ex2.h"

namespace {

// Visits the node first, then its children recursively, so one call on a root covers its whole
// subtree. Nodes without a material are left as they are after their tweens are killed.
void StopEverything(tb::World& world, tb::Node& node) {
  world.tweens().KillAll(&node);
  if (auto* material = node.GetComponent<tb::Material>()) material->set_enabled(false);
  for (size_t i = 0; i < node.child_count(); ++i) StopEverything(world, *node.child(i));
}

void AddOutlinedLabels(tb::World& world) {
  tb::Node* root = world.CreateNode("Outlined");
  root->set_size({1080, 1920});
  root->AddComponent<tb::Canvas>()->set_layer(tb::DrawLayer::kMapPanels);
  struct Label {
    const char* text;
    int size;
    int width;
    tb::Color face, outline;
    float y;
  };
  const Label labels[] = {
      {"Tile Bloom 金条", 120, 8, {1, 0.85f, 0.2f, 1}, {0.45f, 0.1f, 0.05f, 1}, 500},
      {"體力已滿 Energy", 90, 4, {1, 1, 1, 1}, {0.1f, 0.2f, 0.6f, 1}, 250},
      {"立即前往 Go!", 150, 14, {0.3f, 1, 0.4f, 1}, {0, 0, 0, 0.85f}, 0},
      {"small 小字 outline", 44, 2, {1, 1, 1, 1}, {0.8f, 0.1f, 0.3f, 1}, -200},
  };
  for (const Label& l : labels) {
    tb::Node* node = root->AddChild(l.text);
    node->set_local_position({0, l.y, 0});
    node->set_size({1040, l.size * 1.6f});
    auto* text = node->AddComponent<tb::Text>();
    text->set_text(l.text);
    text->set_font_size(l.size);
    text->set_bold(true);
    text->set_color(l.face);
    auto* outline = node->AddComponent<tb::OutlineEx2>();
    outline->SetOutlineColor(l.outline);
    outline->SetOutlineWidth(l.width);
  }
}

// Four half-transparent quads over the whole canvas, one above the other, each frame a little
// different so that every frame is drawn.
void AddBlendedQuads(tb::World& world) {
  tb::Node* root = world.CreateNode("Quads");
  root->set_size({1080, 1920});
  root->AddComponent<tb::Canvas>()->set_layer(tb::DrawLayer::kMapPanels);
  for (int i = 0; i < 4; ++i) {
    tb::Node* node = root->AddChild("Quad" + std::to_string(i));
    node->set_size({4000, 4000});  // past the canvas's edges on any window shape
    auto* image = node->AddComponent<tb::Image>();
    image->set_color({0.2f * static_cast<float>(i), 0.5f, 0.8f, 0.5f});
    world.tweens().Fade(image, 0.4f, 0.5 + 0.1 * i).SetLoops(-1, tb::LoopType::kYoyo);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* screen = std::getenv("TB_BENCH_SCREEN");
  const std::string which = screen ? screen : "demo";
  const bool still = which == "still";
  const bool outline = which == "outline";
  const bool quads = which == "quads";
  tb::AppSetup setup;
  setup.program = "tb_bench_idle";
  setup.summary = "the demo screen in the game's frame loop";
  setup.make_presenter = [](const tb::AppOptions& options) {
    tb::PresenterOptions presenter;
    presenter.headless = options.headless;
    presenter.width = options.window_width;
    presenter.height = options.window_height;
    if (options.fixed_dt > 0) presenter.frame_cap = 0, presenter.vsync = false;
    return tb::MakeGlPresenter(presenter);
  };
  setup.prepare = [] { tb::PrepareGeneratedArt(); };
  setup.start = [still, outline, quads](tb::World& world, const tb::AppOptions&,
                                        const tb::Config&) {
    tb::InstallGeneratedArt();
    if (quads) return AddBlendedQuads(world);
    tb::BuildDemoScene(world);
    if (still)
      for (const auto& root : world.roots()) StopEverything(world, *root);
    if (outline) AddOutlinedLabels(world);
  };
  return tb::RunApp(argc, argv, setup);
}
