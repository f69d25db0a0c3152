#pragma once

#include <string>

namespace tb {

// The folder of the game's assets. First $TILEBLOOM_ASSETS, then "assets" beside the executable
// (an installed game), then the source tree's "assets" (a build folder run in place).
std::string AssetRoot();

// AssetRoot() + "/" + relative, e.g. AssetPath("config/default.json").
std::string AssetPath(const std::string& relative);

// The rule of AssetRoot with its inputs given: a non-empty `env_value` wins, then
// `exe_dir`/assets when that folder exists, then `source_dir`/assets.
std::string ResolveAssetRoot(const std::string& env_value, const std::string& exe_dir,
                             const std::string& source_dir);

// The folder of the running program (empty when the system does not tell).
std::string ExecutableDir();

}  // namespace tb
