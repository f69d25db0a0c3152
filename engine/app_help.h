#pragma once

#include <string>

namespace tb {

// The answers to --help and --version. Kept apart from the frame loop and free of every library
// the game loads, so that a program can answer them before loading any.
void PrintAppHelp(const std::string& program, const std::string& summary);
void PrintAppVersion(const std::string& program);

// What the command line asks before anything runs: kRun, or one of the two answers. Only
// arguments up to the first --help, -h or --version are read, as the full parse reads them:
// an argument before it that takes a value, or an unknown one, leaves the decision to the full
// parse (kRun), which may refuse it.
enum class EarlyAnswer { kRun, kHelp, kVersion };
EarlyAnswer EarlyAnswerOf(int argc, const char* const* argv);

}  // namespace tb
