#include <cstdlib>
#include <string>

#include "app/identity.h"
#include "assets/gen/art.h"
#include "engine/app.h"
#include "engine/render/gl_presenter.h"
#include "engine/world.h"
#include "kit/localization.h"
#include "scenes/demo.h"
#include "scenes/game_layer.h"

int main(int argc, char** argv) {
  tb::AppSetup setup;
  setup.program = tb::kGameProgram;
  setup.summary = tb::kGameSummary;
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
  setup.prepare = [] { tb::PrepareGeneratedArt(); };
  setup.start = [](tb::World& world, const tb::AppOptions& options, const tb::Config& config) {
    tb::InstallGeneratedArt();
    tb::GameLayerOptions layer;
    if (!options.headless)
      layer.screen_size =
          std::to_string(options.window_width) + "x" + std::to_string(options.window_height);
    tb::InstallGameLayer(world, config, layer);
    // A first start speaks the desktop's language; later ones the player's choice.
    const char* locale = std::getenv("LANG");
    tb::Localization::LoadFromSettings(
        tb::Localization::SystemLanguageOfLocale(locale ? locale : ""));
    world.scenes().Register("demo", tb::BuildDemoScene);
    world.scenes().Load("demo");
  };
  return tb::RunApp(argc, argv, setup);
}
