#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/identity.h"
#include "assets/gen/art.h"
#include "engine/app.h"
#include "engine/render/gl_presenter.h"
#include "engine/world.h"
#include "kit/localization.h"
#include "kit/view/board_script.h"
#include "scenes/demo.h"
#include "scenes/game.h"
#include "scenes/game_layer.h"
#include "scenes/monkey.h"
#include "scenes/start.h"

namespace {

constexpr char kFirstScene[] = "start";

// Takes "--scene NAME" (the first scene, for the demo and for tests) out of the arguments the
// engine reads. False with a message when NAME is missing.
bool TakeSceneOption(std::vector<char*>& args, std::string& scene) {
  for (size_t i = 1; i < args.size(); ++i) {
    if (std::string_view(args[i]) != "--scene") continue;
    if (i + 1 >= args.size()) {
      std::fprintf(stderr, "tilebloom: --scene takes a scene name (start or demo)\n");
      return false;
    }
    scene = args[i + 1];
    args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
    return true;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string first_scene = kFirstScene;
  if (!TakeSceneOption(args, first_scene)) return 2;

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
  setup.start = [first_scene](tb::World& world, const tb::AppOptions& options,
                              const tb::Config& config) {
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
    world.scenes().Register("start", tb::BuildStartScene);
    world.scenes().Register("demo", tb::BuildDemoScene);
    tb::RegisterGameScene(world);
    if (!world.scenes().Has(first_scene))
      throw std::invalid_argument("no scene named \"" + first_scene + "\" (start or demo)");
    world.scenes().Load(first_scene);
  };
  // Scripts are read before the game starts, so its verbs are known by then.
  tb::RegisterBoardScriptVerbs();
  tb::RegisterGameScriptVerbs();
  tb::RegisterMonkeyScriptVerb();
  args.push_back(nullptr);
  return tb::RunApp(static_cast<int>(args.size()) - 1, args.data(), setup);
}
