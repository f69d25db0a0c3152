#pragma once

#include <set>
#include <string>

namespace tb {

// The shared libraries the process has loaded, by file name.
std::set<std::string> LoadedLibraries();

// The GL driver libraries that opening the context loaded stay loaded for the rest of the
// process: a driver keeps process-wide state that does not survive being unloaded and loaded
// again cleanly (and leak checkers lose track of it), and the next context opens faster.
// The browser's WebGL has no driver libraries of ours (engine/web/driver_libraries_web.cpp).
void PinLibrariesLoadedSince(const std::set<std::string>& before);

}  // namespace tb
