// The game's frame loop on one screen, for the benchmarks of bench/frame_budget.sh: the demo
// screen as it is (looping decorations); with TB_BENCH_SCREEN=still the same screen with every
// tween stopped and its flow light off (nothing moves); with TB_BENCH_SCREEN=outline the demo
// under a panel of outlined labels (for screenshots of the outline shader). Takes the game's
// options.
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

}  // namespace

int main(int argc, char** argv) {
  const char* screen = std::getenv("TB_BENCH_SCREEN");
  const std::string which = screen ? screen : "demo";
  const bool still = which == "still";
  const bool outline = which == "outline";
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
  setup.start = [still, outline](tb::World& world, const tb::AppOptions&, const tb::Config&) {
    tb::InstallGeneratedArt();
    tb::BuildDemoScene(world);
    if (still)
      for (const auto& root : world.roots()) StopEverything(world, *root);
    if (outline) AddOutlinedLabels(world);
  };
  return tb::RunApp(argc, argv, setup);
}
