/*
 * Answers --help and --version on standard output and decides from the raw arguments whether
 * either was asked for. EarlyAnswerOf only looks and prints nothing; its caller picks the matching
 * print function.
 */
#include "engine/app_help.h"

#include <cstdio>
#include <string_view>

namespace tb {

void PrintAppHelp(const std::string& program, const std::string& summary) {
  // The program's name is passed twice, for the title line and for the usage line.
  std::printf(
      "%s — %s\n\n"
      "usage: %s [options]\n"
      "  --headless            no window (draws offscreen when GL is available)\n"
      "  --windowed WxH        window size (default: as the last game left it, else 540x960)\n"
      "  --fullscreen          fill the screen (F11 or Alt+Enter switches while playing)\n"
      "  --script FILE         run a scenario (tap, type, back, wait, check, screenshot, quit)\n"
      "  --fixed-dt S          every frame lasts S seconds (deterministic runs)\n"
      "  --screenshot FILE     write the last frame as PNG when quitting\n"
      "  --frames N            quit after N frames\n"
      "  --config FILE         configuration overriding the built-in one\n"
      "  --help, --version\n",
      program.c_str(), summary.c_str(), program.c_str());
}

void PrintAppVersion(const std::string& program) {
  std::printf("%s %s\n", program.c_str(), TB_VERSION);
}

EarlyAnswer EarlyAnswerOf(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return EarlyAnswer::kHelp;
    if (arg == "--version") return EarlyAnswer::kVersion;
    // Any other argument ends the scan, because it may take the next one as its value: in
    // "--script --help" the full parse reads "--help" as the script's file name.
    if (arg != "--headless" && arg != "--fullscreen") return EarlyAnswer::kRun;
  }
  return EarlyAnswer::kRun;
}

}  // namespace tb
