/*
 * Works out the asset folder anew on each call, from the environment, the executable's place and
 * the built-in source path.
 */
#include "engine/assets.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tb {

std::string ResolveAssetRoot(const std::string& env_value, const std::string& exe_dir,
                             const std::string& source_dir) {
  if (!env_value.empty()) return env_value;
  if (!exe_dir.empty()) {
    std::error_code ec;
    const std::string beside = exe_dir + "/assets";
    // With an error code, a folder that cannot be examined counts as absent instead of throwing.
    if (std::filesystem::is_directory(beside, ec)) return beside;
  }
  return source_dir + "/assets";
}

std::string ExecutableDir() {
  std::error_code ec;
  // Linux links this path to the running binary, whatever the working directory.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path().string();
}

std::string AssetRoot() {
  const char* env = std::getenv("TILEBLOOM_ASSETS");
  return ResolveAssetRoot(env ? env : "", ExecutableDir(), TB_SOURCE_DIR);
}

std::string AssetPath(const std::string& relative) { return AssetRoot() + "/" + relative; }

}  // namespace tb
