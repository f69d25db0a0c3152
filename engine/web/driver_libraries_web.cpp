#include "engine/render/driver_libraries.h"

// A page loads no shared libraries: WebGL is the browser's.
namespace tb {

std::set<std::string> LoadedLibraries() { return {}; }

void PinLibrariesLoadedSince(const std::set<std::string>& /*before*/) {}

}  // namespace tb
