#include "engine/sdl_start.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/log.h"

namespace tb {
namespace {

bool Set(const char* value) { return value && value[0] != '\0'; }

void SdlToLog(void* /*unused*/, int /*category*/, SDL_LogPriority priority, const char* message) {
  const std::string line = std::string("SDL: ") + (message ? message : "");
  if (priority >= SDL_LOG_PRIORITY_CRITICAL) {
    LogWarn(line);
  } else {
    LogTrace(line);
  }
}

bool Exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

}  // namespace

void RouteSdlLogToLog() { SDL_LogSetOutputFunction(&SdlToLog, nullptr); }

WindowSystemChoice ChooseWindowSystem(const EnvironmentLookup& env, const PathExists& exists) {
  if (Set(env("SDL_VIDEODRIVER"))) return {};
  const char* wayland_display = env("WAYLAND_DISPLAY");
  const char* runtime_dir = env("XDG_RUNTIME_DIR");
  // libwayland looks for its socket in XDG_RUNTIME_DIR unless WAYLAND_DISPLAY is a full path.
  bool wayland = false;
  if (Set(wayland_display)) {
    wayland = wayland_display[0] == '/' || Set(runtime_dir);
  } else {
    wayland = Set(runtime_dir) && exists(std::string(runtime_dir) + "/wayland-0");
  }
  const bool x11 = Set(env("DISPLAY"));
  if (!x11 && !wayland) {
    return {"offscreen",
            "render: no display (neither DISPLAY nor a Wayland socket): the game runs without a "
            "window"};
  }
  if (!wayland) return {"x11", ""};
  return {};
}

bool SessionBusUnreachable(const EnvironmentLookup& env, const PathExists& exists) {
  if (Set(env("DBUS_SESSION_BUS_ADDRESS"))) return false;
  const char* runtime_dir = env("XDG_RUNTIME_DIR");
  return !(Set(runtime_dir) && exists(std::string(runtime_dir) + "/bus"));
}

void PrepareWindowSystem() {
  const EnvironmentLookup env = [](const char* name) { return std::getenv(name); };
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);  // SDL's own choice, or SDL_VIDEODRIVER's
  const WindowSystemChoice choice = ChooseWindowSystem(env, Exists);
  if (!choice.video_driver.empty())
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, choice.video_driver.c_str(), SDL_HINT_OVERRIDE);
  if (!choice.notice.empty()) LogWarn(choice.notice);
  // Only a real window talks to desktop services.
  if (choice.video_driver != "offscreen" && SessionBusUnreachable(env, Exists)) {
    // An address of no known transport: libdbus fails at once, where it would otherwise try to
    // launch a bus for the X display (and, failing, report and leak).
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    LogInfo("session bus: none on this machine; desktop services (input methods) are not used");
  }
}

}  // namespace tb
