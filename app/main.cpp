#include <string>

#include "assets/gen/art.h"
#include "engine/app.h"
#include "engine/render/gl_presenter.h"
#include "engine/world.h"
#include "kit/view/board_script.h"
#include "scenes/demo.h"
#include "scenes/game.h"
#include "scenes/game_layer.h"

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
  setup.start = [](tb::World& world, const tb::AppOptions& options, const tb::Config& config) {
    tb::InstallGeneratedArt();
    tb::GameLayerOptions layer;
    if (!options.headless)
      layer.screen_size =
          std::to_string(options.window_width) + "x" + std::to_string(options.window_height);
    tb::InstallGameLayer(world, config, layer);
    world.scenes().Register("demo", tb::BuildDemoScene);
    tb::RegisterGameScene(world);
    world.scenes().Load("demo");
  };
  // Scripts are read before the game starts, so its verbs are known by then.
  tb::RegisterBoardScriptVerbs();
  tb::RegisterGameScriptVerbs();
  return tb::RunApp(argc, argv, setup);
}
