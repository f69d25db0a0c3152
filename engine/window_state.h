#pragma once

// The window as the player left it: its size when not full screen, and whether it was full
// screen. Kept in one line of text ("540x960" or "540x960 fullscreen") under the XDG state
// folder, so that the next start opens the window the way the last one ended.

#include <optional>
#include <string>
#include <string_view>

#include "engine/number_text.h"

namespace tb {

struct AppOptions;

// A window side in screen points, from --windowed or the kept state.
inline constexpr NumberRange kWindowSide{.min = 64, .max = 16384, .whole = true};

struct WindowState {
  int width = 0;
  int height = 0;
  bool fullscreen = false;
  bool operator==(const WindowState&) const = default;
};

// "WIDTHxHEIGHT" with an optional " fullscreen"; nullopt with `why` for anything else.
std::optional<WindowState> ParseWindowState(std::string_view text, std::string* why = nullptr);
std::string FormatWindowState(const WindowState& state);

// The state kept at `path`; nullopt when there is none, and also (with a warning in the log)
// when the file holds something else: the window then opens as it would on a first start.
std::optional<WindowState> LoadWindowState(const std::string& path);
// False, with a warning in the log, when the file cannot be written.
bool SaveWindowState(const std::string& path, const WindowState& state);

// What was given on the command line wins: --windowed keeps its size and a window, --fullscreen
// its full screen; the rest comes from the kept state.
void ApplyWindowState(const WindowState& kept, AppOptions& options);

}  // namespace tb
