#include "engine/app.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "common/xdg.h"
#include "engine/app_help.h"
#include "engine/app_loop.h"
#include "engine/clock.h"
#include "engine/config.h"
#include "engine/http_client.h"
#include "engine/http_rules.h"
#include "engine/log.h"
#include "engine/number_text.h"
#include "engine/platform.h"
#include "engine/render/frame_pacer.h"
#include "engine/render/glyph_atlas.h"
#include "engine/script.h"
#include "engine/settings.h"
#include "engine/tween.h"
#include "engine/ui/input_field.h"
#include "engine/ui/ui_input.h"
#include "engine/window_state.h"
#include "engine/world.h"

namespace tb {

namespace {

// Ends the frame loop's sleep early when another thread posts a call to the world.
class Waker {
 public:
  // The presenter whose wait for input the wake also ends (nullptr: none, or it is going).
  void Attach(Presenter* presenter) {
    std::lock_guard lock(mutex_);
    presenter_ = presenter;
  }
  void Wake() {
    {
      std::lock_guard lock(mutex_);
      woken_ = true;
      if (presenter_) presenter_->Wake();
    }
    woken_cv_.notify_all();
  }
  void SleepFor(double seconds) {
    std::unique_lock lock(mutex_);
    woken_cv_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return woken_; });
    woken_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable woken_cv_;
  bool woken_ = false;
  Presenter* presenter_ = nullptr;
};

double SteadySeconds(std::chrono::steady_clock::time_point at) {
  return std::chrono::duration<double>(at.time_since_epoch()).count();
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
      PrintAppHelp(setup.program, setup.summary);
      exit_code = 0;
      return false;
    } else if (arg == "--version") {
      PrintAppVersion(setup.program);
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
      std::string why;
      auto w = ParseNumber(v->substr(0, x), kWindowSide, &why);
      auto h = w ? ParseNumber(v->substr(x + 1), kWindowSide, &why) : std::nullopt;
      if (!w || !h) return fail("--windowed " + std::string(*v) + ": " + why);
      out.window_width = static_cast<int>(*w);
      out.window_height = static_cast<int>(*h);
      out.window_size_given = true;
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
    // Runs append to one file: each begins with a line of its own.
    LogToFileOnly("==== " + setup.program + " " + TB_VERSION + " starts (pid " +
                  std::to_string(::getpid()) + ") ====");
    if (const char* wanted = std::getenv("TILEBLOOM_LOG_LEVEL")) {
      if (auto level = LogLevelNamed(wanted)) {
        SetMinLogLevel(*level);
      } else {
        LogWarn(std::string("TILEBLOOM_LOG_LEVEL=") + wanted +
                " is not a level (trace, debug, info, warn or error); the log keeps debug and up");
      }
    }

    // The font and the program's own preparation run beside the opening of the window.
    WorkBeside preparing([&setup] {
      try {
        DefaultGlyphAtlas();
        if (setup.prepare) setup.prepare();
      } catch (const std::exception& error) {
        LogError(std::string("Preparing: ") + error.what());  // made again when first used
      }
    });

    SystemClock system_clock;
    ManualClock fixed_clock;
    Clock& clock = options.fixed_dt > 0 ? static_cast<Clock&>(fixed_clock) : system_clock;
    World world(clock);
    MakeDirectories(XdgDataDir());
    world.set_settings(OpenDeviceSettings(XdgDataDir() + "/settings.db"));
    world.set_http(MakeHttpClient(HttpLimitsOf(*config)));
    world.set_platform(MakePlatform(options.headless));
    InstallUiInput(world);

    // A player's window opens as the last one was left; scripted and counted runs keep the
    // size they name, so that their pictures stay the same from run to run.
    const bool players_run = !options.headless && options.fixed_dt <= 0 && options.script.empty() &&
                             options.max_frames <= 0 && options.screenshot.empty();
    const std::string window_file = XdgStateDir() + "/window";
    if (players_run)
      if (auto kept = LoadWindowState(window_file)) ApplyWindowState(*kept, options);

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

    // Calls posted by other threads end the loop's sleep; the waker outlives both the
    // presenter (detached from it before it goes) and the world's last post.
    auto waker = std::make_shared<Waker>();
    world.set_wake([waker] { waker->Wake(); });
    waker->Attach(presenter.get());
    struct DetachWaker {
      Waker& waker;
      ~DetachWaker() { waker.Attach(nullptr); }
    } detach_waker{*waker};

    setup.start(world, options, *config);

    // Real-time runs sleep while nothing moves (engine/render/frame_pacer.h), scripted windowed
    // ones too (a script's waits and frame counts bring the frames they need). Fixed-step,
    // counted (--frames, --screenshot) and headless scripted runs keep their frame for frame
    // behaviour: N frames there last N sixtieths of a second, as they always did.
    const bool paced = options.fixed_dt <= 0 && (!script || !options.headless) &&
                       options.max_frames <= 0 && options.screenshot.empty();
    // A headless scripted or counted run has nobody watching: its pictures are its screenshots,
    // each drawing the world afresh (Presenter::Screenshot). Drawing every frame besides, in
    // software, would cost most of the run's time and tell nothing.
    const bool draw_each_frame = !(options.headless && !paced);
    FramePacer pacer;
    using Steady = std::chrono::steady_clock;
    const auto frame_budget = std::chrono::microseconds(16667);
    const auto fixed_step = std::chrono::duration_cast<Steady::duration>(
        std::chrono::duration<double>(std::max(0.0, options.fixed_dt)));
    int frame = 0;
    Steady::time_point frame_start;
    bool input = false;
    FrameLoop loop;
    loop.frame = [&] {
      ++frame;
      frame_start = Steady::now();
      if (presenter && !presenter->PumpEvents(world)) return false;
      input = world.has_input();
      if (options.fixed_dt > 0) fixed_clock.Advance(options.fixed_dt);
      world.Step();
      if (presenter && draw_each_frame) presenter->Render(world);
      if (script) script->Tick(world, presenter.get());
      if (world.quit_requested()) return false;
      return !(options.max_frames > 0 && frame >= options.max_frames);
    };
    loop.wait = [&] {
      if (options.fixed_dt > 0) {
        // A fixed step runs far ahead of the wall clock. While a reply is out it runs no faster
        // than it, so that a scripted time-out gives the network the time it names, however
        // busy the machine; the steps themselves stay the same.
        if (world.has_http() && world.http().in_flight() > 0)
          std::this_thread::sleep_until(frame_start + fixed_step);
        return;
      }
      if (!paced) {
        // Without a window's vsync, keep real-time runs near 60 frames a second.
        if (!presenter || options.headless)
          std::this_thread::sleep_until(frame_start + frame_budget);
        return;
      }
      FramePacer::Frame done;
      done.start = SteadySeconds(frame_start);
      done.end = SteadySeconds(Steady::now());
      done.input = input;
      done.change = presenter ? presenter->last_change() : FrameChange::kNone;
      done.world_due = world.SecondsUntilDue();
      if (script) done.world_due = std::min(done.world_due, script->seconds_until_due());
      done.endless_tweens = world.tweens().endless();
      done.http_in_flight = world.has_http() && world.http().in_flight() > 0;
      done.next_change = presenter ? presenter->seconds_to_next_change() : FramePacer::kNever;
      const double wait = pacer.NextFrameAt(done) - SteadySeconds(Steady::now());
      if (wait > 0 && !(presenter && presenter->WaitForInput(wait))) waker->SleepFor(wait);
    };
    loop.finish = [&] {
      if (players_run && presenter)
        if (auto state = presenter->window_state()) SaveWindowState(window_file, *state);
      if (!options.screenshot.empty() &&
          !(presenter && presenter->Screenshot(world, options.screenshot))) {
        LogError(presenter ? "No screenshot written to " + options.screenshot + " (see above why)"
                           : std::string("No screenshot written: nothing is drawn in this run"));
        if (world.exit_code() == 0) return 1;
      }
      return world.exit_code();
    };
    return DriveFrames(std::move(loop));
  } catch (const std::exception& error) {
    LogError(std::string("Stopped: ") + error.what());
    return 1;
  }
}

}  // namespace tb
