#pragma once

// Where the programs keep their files, after the XDG base directory rules. Header only and free of
// engine dependencies, so the development server uses the same rules.

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace tb {

namespace xdg_detail {

inline std::string HomeDir() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  // HOME can be missing in services and sandboxes; the password database still knows.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return ".";
}

// The rules say a relative value is invalid and must be ignored.
inline std::string BaseDir(const char* variable, const char* fallback_below_home) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return value;
  return HomeDir() + "/" + fallback_below_home;
}

}  // namespace xdg_detail

// $XDG_DATA_HOME/tilebloom, else ~/.local/share/tilebloom: the settings store lives here.
inline std::string XdgDataDir() {
  return xdg_detail::BaseDir("XDG_DATA_HOME", ".local/share") + "/tilebloom";
}

// $XDG_STATE_HOME/tilebloom, else ~/.local/state/tilebloom: the log file lives here.
inline std::string XdgStateDir() {
  return xdg_detail::BaseDir("XDG_STATE_HOME", ".local/state") + "/tilebloom";
}

// $XDG_CACHE_HOME/tilebloom, else ~/.cache/tilebloom: what can be made again (painted art).
inline std::string XdgCacheDir() {
  return xdg_detail::BaseDir("XDG_CACHE_HOME", ".cache") + "/tilebloom";
}

// Creates `path` and its missing parents. True when the folder exists afterwards; otherwise
// false with the reason in `error` (when given).
inline bool MakeDirectories(const std::string& path, std::string* error = nullptr) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (std::filesystem::is_directory(path)) return true;
  if (error) *error = "cannot create folder " + path + ": " + (ec ? ec.message() : "not a folder");
  return false;
}

// Creates the folder that will hold the file `file_path` (nothing to do for a bare file name).
inline bool MakeParentDirectories(const std::string& file_path, std::string* error = nullptr) {
  const std::filesystem::path parent = std::filesystem::path(file_path).parent_path();
  if (parent.empty()) return true;
  return MakeDirectories(parent.string(), error);
}

}  // namespace tb
