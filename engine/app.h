#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/presenter.h"

namespace tb {

class Config;
class World;

struct AppOptions {
  bool headless = false;
  bool fullscreen = false;
  int window_width = 540;
  int window_height = 960;
  bool window_size_given = false;  // --windowed: the kept window state does not apply
  std::string script;              // scenario to run (see engine/script.h)
  double fixed_dt = 0;     // > 0: every frame is this many seconds long (deterministic runs)
  std::string screenshot;  // write the last frame here as PNG before quitting
  std::string config_file;
  int max_frames = 0;  // > 0: quit after this many frames
};

// What a program built on the engine plugs into the frame loop.
struct AppSetup {
  std::string program;  // name for --help and --version
  std::string summary;  // one line for --help
  // Registers scenes and loads the first one; services are already in place and the build
  // configuration (with --config and the environment applied) is loaded.
  std::function<void(World&, const AppOptions&, const Config&)> start;
  // Work for another thread while the window opens (making the pictures and sounds that the
  // first frame needs); the run waits for it before it ends. May be empty.
  std::function<void()> prepare;
  // The window or offscreen surface; may return nullptr (then nothing is drawn).
  std::function<std::unique_ptr<Presenter>(const AppOptions&)> make_presenter;
};

// Parses the command line. Returns false with `exit_code` set when the program should stop
// (after --help, --version or a bad argument, which prints its error).
bool ParseAppOptions(int argc, char** argv, const AppSetup& setup, AppOptions& out, int& exit_code);

// Runs the game until it quits, the window closes, the script ends or max_frames pass.
int RunApp(int argc, char** argv, const AppSetup& setup);

}  // namespace tb
