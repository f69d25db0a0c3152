#include "engine/app_help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app.h"

namespace tb {
namespace {

// The launcher answers only where the full parse would answer the same.
TEST(EarlyAnswer, AnswersHelpAndVersionOnlyWhereTheFullParseWould) {
  struct Case {
    std::vector<const char*> args;
    EarlyAnswer answer;
  };
  const std::vector<Case> cases = {
      {{}, EarlyAnswer::kRun},
      {{"--help"}, EarlyAnswer::kHelp},
      {{"-h"}, EarlyAnswer::kHelp},
      {{"--version"}, EarlyAnswer::kVersion},
      {{"--headless", "--fullscreen", "--version", "--help"}, EarlyAnswer::kVersion},
      {{"--headless", "--frames", "10"}, EarlyAnswer::kRun},
      // Values are checked by the full parse, which may refuse them before reaching --help.
      {{"--frames", "x", "--help"}, EarlyAnswer::kRun},
      {{"--bogus", "--help"}, EarlyAnswer::kRun},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"tilebloom"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string shown;
    for (const char* a : c.args) shown += std::string(a) + " ";
    EXPECT_EQ(EarlyAnswerOf(static_cast<int>(argv.size()), argv.data()), c.answer) << shown;
    if (c.answer == EarlyAnswer::kRun) continue;
    AppSetup setup;
    setup.program = "tilebloom";
    AppOptions options;
    int exit_code = -1;
    EXPECT_FALSE(ParseAppOptions(static_cast<int>(argv.size()), const_cast<char**>(argv.data()),
                                 setup, options, exit_code))
        << shown;
    EXPECT_EQ(exit_code, 0) << shown;
  }
}

}  // namespace
}  // namespace tb
