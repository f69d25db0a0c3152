#include "engine/sdl_start.h"

// The browser plays sound through Web Audio: there is no ALSA whose messages need routing.
namespace tb {

void RouteAlsaErrorsToLog() {}

}  // namespace tb
