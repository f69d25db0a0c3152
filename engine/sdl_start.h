#pragma once

// SDL and the system libraries below it (ALSA, libwayland, libdbus) write to stderr by themselves:
// on a machine without sound, display or session bus that is a page of messages before the first
// frame. These keep their messages in the log file, at debug level, and leave out what this
// machine cannot have, so the console gets one clear line per missing facility.

#include <functional>
#include <string>

namespace tb {

// Reads an environment variable (nullptr when unset); tests pass their own.
using EnvironmentLookup = std::function<const char*(const char*)>;
// Whether a file system entry exists; tests pass their own.
using PathExists = std::function<bool(const std::string&)>;

// SDL's log output and ALSA's error messages go to our log at debug level. Call before starting
// SDL's video or audio; calling again changes nothing.
void RouteSdlLogToLog();
void RouteAlsaErrorsToLog();

struct WindowSystemChoice {
  std::string video_driver;  // the SDL video driver hint; empty: SDL's own choice
  std::string notice;        // the console line when this machine can show no window
};

// The window systems worth trying here. SDL_VIDEODRIVER, when set, stands; Wayland is left out
// when its socket cannot be found (libwayland would only complain about XDG_RUNTIME_DIR), and
// without any display the game draws offscreen and says so.
WindowSystemChoice ChooseWindowSystem(const EnvironmentLookup& env, const PathExists& exists);

// True when no session bus can be reached: no DBUS_SESSION_BUS_ADDRESS and no socket at
// $XDG_RUNTIME_DIR/bus. libdbus would then try to start a bus of its own for the X display.
bool SessionBusUnreachable(const EnvironmentLookup& env, const PathExists& exists);

// Applies both choices to this process before SDL opens a window: the video driver hint, and a
// session bus address that tells libdbus at once that there is none. Logs one line for each
// facility this machine lacks.
void PrepareWindowSystem();

}  // namespace tb
