// The game's frame loop on one screen, for the idle benchmarks of bench/frame_budget.sh: the
// demo screen as it is (looping decorations), or with TB_BENCH_SCREEN=still the same screen with
// every tween stopped and its flow light off (nothing moves). Takes the game's options.
#include <cstdlib>
#include <string>

#include "assets/gen/art.h"
#include "engine/app.h"
#include "engine/node.h"
#include "engine/render/gl_presenter.h"
#include "engine/render/material.h"
#include "engine/tween.h"
#include "engine/world.h"
#include "scenes/demo.h"

namespace {

void StopEverything(tb::World& world, tb::Node& node) {
  world.tweens().KillAll(&node);
  if (auto* material = node.GetComponent<tb::Material>()) material->set_enabled(false);
  for (size_t i = 0; i < node.child_count(); ++i) StopEverything(world, *node.child(i));
}

}  // namespace

int main(int argc, char** argv) {
  const char* screen = std::getenv("TB_BENCH_SCREEN");
  const bool still = screen && std::string(screen) == "still";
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
  setup.start = [still](tb::World& world, const tb::AppOptions&, const tb::Config&) {
    tb::InstallGeneratedArt();
    tb::BuildDemoScene(world);
    if (still)
      for (const auto& root : world.roots()) StopEverything(world, *root);
  };
  return tb::RunApp(argc, argv, setup);
}
