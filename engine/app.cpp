#include "engine/app.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>

#include "common/xdg.h"
#include "engine/clock.h"
#include "engine/config.h"
#include "engine/http_curl.h"
#include "engine/log.h"
#include "engine/number_text.h"
#include "engine/platform.h"
#include "engine/script.h"
#include "engine/settings.h"
#include "engine/ui/input_field.h"
#include "engine/ui/ui_input.h"
#include "engine/world.h"

namespace tb {

namespace {

void PrintHelp(const AppSetup& setup) {
  std::printf(
      "%s — %s\n\n"
      "usage: %s [options]\n"
      "  --headless            no window (draws offscreen when GL is available)\n"
      "  --windowed WxH        window size (default 540x960)\n"
      "  --fullscreen          fill the screen\n"
      "  --script FILE         run a scenario (tap, type, back, wait, check, screenshot, quit)\n"
      "  --fixed-dt S          every frame lasts S seconds (deterministic runs)\n"
      "  --screenshot FILE     write the last frame as PNG when quitting\n"
      "  --frames N            quit after N frames\n"
      "  --config FILE         configuration overriding the built-in one\n"
      "  --help, --version\n",
      setup.program.c_str(), setup.summary.c_str(), setup.program.c_str());
}

}  // namespace

bool ParseAppOptions(int argc, char** argv, const AppSetup& setup, AppOptions& out,
                     int& exit_code) {
  auto fail = [&](const std::string& message) {
    std::fprintf(stderr, "%s: %s (see --help)\n", setup.program.c_str(), message.c_str());
    exit_code = 2;
    return false;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&]() -> std::optional<std::string_view> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string_view(argv[++i]);
    };
    if (arg == "--help" || arg == "-h") {
      PrintHelp(setup);
      exit_code = 0;
      return false;
    } else if (arg == "--version") {
      std::printf("%s %s\n", setup.program.c_str(), TB_VERSION);
      exit_code = 0;
      return false;
    } else if (arg == "--headless") {
      out.headless = true;
    } else if (arg == "--fullscreen") {
      out.fullscreen = true;
    } else if (arg == "--windowed") {
      auto v = value();
      const auto x = v ? v->find('x') : std::string_view::npos;
      if (x == std::string_view::npos)
        return fail("--windowed takes WIDTHxHEIGHT, for example 540x960");
      constexpr NumberRange kSide{.min = 64, .max = 16384, .whole = true};
      std::string why;
      auto w = ParseNumber(v->substr(0, x), kSide, &why);
      auto h = w ? ParseNumber(v->substr(x + 1), kSide, &why) : std::nullopt;
      if (!w || !h) return fail("--windowed " + std::string(*v) + ": " + why);
      out.window_width = static_cast<int>(*w);
      out.window_height = static_cast<int>(*h);
    } else if (arg == "--script" || arg == "--screenshot" || arg == "--config") {
      auto v = value();
      if (!v || v->empty()) return fail(std::string(arg) + " takes a file name");
      (arg == "--script"       ? out.script
       : arg == "--screenshot" ? out.screenshot
                               : out.config_file) = *v;
    } else if (arg == "--fixed-dt") {
      auto v = value();
      if (!v) return fail("--fixed-dt takes seconds per frame, for example 0.0166667");
      std::string why;
      auto dt = ParseNumber(*v, {.min = 0, .max = 1, .min_excluded = true}, &why);
      if (!dt) return fail("--fixed-dt " + why);
      out.fixed_dt = *dt;
    } else if (arg == "--frames") {
      auto v = value();
      if (!v) return fail("--frames takes a positive number");
      std::string why;
      auto n = ParseNumber(*v, {.min = 1, .max = INT_MAX, .whole = true}, &why);
      if (!n) return fail("--frames " + why);
      out.max_frames = static_cast<int>(*n);
    } else {
      return fail("unknown argument " + std::string(arg));
    }
  }
  return true;
}

int RunApp(int argc, char** argv, const AppSetup& setup) {
  AppOptions options;
  int exit_code = 0;
  if (!ParseAppOptions(argc, argv, setup, options, exit_code)) return exit_code;

  std::optional<Config> config;
  try {
    config = Config::FromProcess(options.config_file);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", setup.program.c_str(), error.what());
    return 2;
  }

  try {
    MakeDirectories(XdgStateDir());
    SetLogFile(XdgStateDir() + "/" + setup.program + ".log");
    SetConsoleMinLogLevel(LogLevel::kInfo);  // the detail stays in the file

    SystemClock system_clock;
    ManualClock fixed_clock;
    Clock& clock = options.fixed_dt > 0 ? static_cast<Clock&>(fixed_clock) : system_clock;
    World world(clock);
    MakeDirectories(XdgDataDir());
    world.set_settings(OpenSettingsFile(XdgDataDir() + "/settings.db"));
    world.set_http(MakeCurlHttpClient(HttpLimitsOf(*config)));
    world.set_platform(MakePlatform(options.headless));
    InstallUiInput(world);

    std::unique_ptr<Presenter> presenter;
    if (setup.make_presenter) presenter = setup.make_presenter(options);
    // A wish to keep the screen on made before the window existed reaches the window now.
    world.platform().SetKeepScreenOn(world.platform().keep_screen_on());

    std::optional<ScriptRunner> script;
    if (!options.script.empty()) {
      std::string error;
      script = ScriptRunner::Load(options.script, &error);
      if (!script) {
        LogError(error);
        return 2;
      }
    }

    setup.start(world, options, *config);

    using Steady = std::chrono::steady_clock;
    const auto frame_budget = std::chrono::microseconds(16667);
    for (int frame = 1;; ++frame) {
      const auto frame_start = Steady::now();
      if (presenter && !presenter->PumpEvents(world)) break;
      if (options.fixed_dt > 0) fixed_clock.Advance(options.fixed_dt);
      world.Step();
      if (presenter) presenter->Render(world);
      if (script) script->Tick(world, presenter.get());
      if (world.quit_requested()) break;
      if (options.max_frames > 0 && frame >= options.max_frames) break;
      // Without a window's vsync, keep real-time runs near 60 frames a second.
      if (options.fixed_dt <= 0 && (!presenter || options.headless))
        std::this_thread::sleep_until(frame_start + frame_budget);
    }
    if (!options.screenshot.empty() &&
        !(presenter && presenter->Screenshot(world, options.screenshot))) {
      LogError(presenter ? "No screenshot written to " + options.screenshot + " (see above why)"
                         : std::string("No screenshot written: nothing is drawn in this run"));
      if (world.exit_code() == 0) return 1;
    }
    return world.exit_code();
  } catch (const std::exception& error) {
    LogError(std::string("Stopped: ") + error.what());
    return 1;
  }
}

}  // namespace tb
