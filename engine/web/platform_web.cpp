#include <emscripten.h>

#include "engine/log.h"
#include "engine/platform.h"

// The page opens an address in a new tab of the browser it runs in: the desktop platform's
// opener (argv {"xdg-open", url}) is answered by window.open, and no other program starts.
namespace tb {
namespace {

bool OpenInBrowser(const std::vector<std::string>& argv) {
  if (argv.size() != 2 || argv[0] != "xdg-open") {
    LogWarn("the browser starts no programs: " + (argv.empty() ? std::string() : argv[0]));
    return false;
  }
  // The address was checked by IsBrowsableUrl; "noopener" keeps the new tab from reaching back
  // (and makes window.open answer null, so a blocked pop-up cannot be told apart).
  EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, argv[1].c_str());
  return true;
}

}  // namespace

SpawnFn PlatformOpener() { return OpenInBrowser; }

}  // namespace tb
