#include "engine/window_state.h"

#include <cstdio>
#include <fstream>

#include "common/xdg.h"
#include "engine/app.h"
#include "engine/log.h"

namespace tb {

namespace {

constexpr std::string_view kFullscreenWord = " fullscreen";

}  // namespace

std::optional<WindowState> ParseWindowState(std::string_view text, std::string* why) {
  WindowState state;
  if (text.size() >= kFullscreenWord.size() &&
      text.substr(text.size() - kFullscreenWord.size()) == kFullscreenWord) {
    state.fullscreen = true;
    text.remove_suffix(kFullscreenWord.size());
  }
  const size_t x = text.find('x');
  if (x == std::string_view::npos) {
    if (why) *why = "\"" + std::string(text) + "\" is not WIDTHxHEIGHT";
    return std::nullopt;
  }
  const auto w = ParseNumber(text.substr(0, x), kWindowSide, why);
  const auto h = w ? ParseNumber(text.substr(x + 1), kWindowSide, why) : std::nullopt;
  if (!w || !h) return std::nullopt;
  state.width = static_cast<int>(*w);
  state.height = static_cast<int>(*h);
  return state;
}

std::string FormatWindowState(const WindowState& state) {
  return std::to_string(state.width) + "x" + std::to_string(state.height) +
         (state.fullscreen ? std::string(kFullscreenWord) : "");
}

std::optional<WindowState> LoadWindowState(const std::string& path) {
  std::ifstream file(path);
  if (!file) return std::nullopt;
  std::string line;
  std::getline(file, line);
  std::string why;
  auto state = ParseWindowState(line, &why);
  if (!state) LogWarn("window: " + path + " is not a window size (" + why + "); it is not used");
  return state;
}

bool SaveWindowState(const std::string& path, const WindowState& state) {
  std::string error;
  if (MakeParentDirectories(path, &error)) {
    // Written whole beside the file, then moved over it: a crash never leaves half a line.
    const std::string temporary = path + ".new";
    {
      std::ofstream file(temporary, std::ios::trunc);
      file << FormatWindowState(state) << '\n';
      if (!file.flush()) error = "cannot write " + temporary;
    }
    if (error.empty() && std::rename(temporary.c_str(), path.c_str()) != 0)
      error = "cannot replace " + path;
  }
  if (error.empty()) return true;
  LogWarn("window: the window's size is not kept (" + error + ")");
  return false;
}

void ApplyWindowState(const WindowState& kept, AppOptions& options) {
  if (options.window_size_given) return;
  options.window_width = kept.width;
  options.window_height = kept.height;
  options.fullscreen = options.fullscreen || kept.fullscreen;
}

}  // namespace tb
