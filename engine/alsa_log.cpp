#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/log.h"
#include "engine/sdl_start.h"

// ALSA exists on the desktop only; a page has no ALSA to route (engine/web/alsa_log_web.cpp).
namespace tb {
namespace {

// ALSA's error handler type: printf-like, so it has to be variadic.
void AlsaToLog(const char* /*file*/, int /*line*/, const char* function, int /*err*/,
               const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  LogTrace(std::string("audio: ALSA ") + (function ? function : "?") + ": " + text);
}

}  // namespace

void RouteAlsaErrorsToLog() {
  [[maybe_unused]] static const bool routed = [] {
    // SDL loads ALSA at run time; loading it first sets the handler in the very library SDL then
    // uses. It stays loaded for the process, as the handler must outlive every ALSA call.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return false;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    return set && set(&AlsaToLog) == 0;
  }();
}

}  // namespace tb
