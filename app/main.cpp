#include "assets/gen/art.h"
#include "engine/app.h"
#include "engine/render/gl_presenter.h"
#include "engine/world.h"
#include "scenes/ads_install.h"
#include "scenes/demo.h"

int main(int argc, char** argv) {
  tb::AppSetup setup;
  setup.program = "tilebloom";
  setup.summary = "a casual match-3 game";
  setup.make_presenter = [](const tb::AppOptions& options) {
    tb::PresenterOptions presenter;
    presenter.headless = options.headless;
    presenter.width = options.window_width;
    presenter.height = options.window_height;
    presenter.fullscreen = options.fullscreen;
    // Scripted runs with a fixed frame length go as fast as the machine allows.
    if (options.fixed_dt > 0) presenter.frame_cap = 0, presenter.vsync = false;
    return tb::MakeGlPresenter(presenter);
  };
  setup.start = [](tb::World& world, const tb::AppOptions&, const tb::Config& config) {
    tb::InstallGeneratedArt();
    tb::InstallAds(world, config);
    world.scenes().Register("demo", tb::BuildDemoScene);
    world.scenes().Load("demo");
  };
  return tb::RunApp(argc, argv, setup);
}
