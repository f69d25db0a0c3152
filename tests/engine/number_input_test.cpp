// Numbers typed by people, on the command line and in scenarios: one reading for both, a refusal
// that names the value, and a non-zero exit.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/script.h"
#include "tests/harness/temp_dir.h"

namespace tb {
namespace {

// Common result of both readers, so one loop can judge a command line and a script line alike. The
// defaults describe a refusal with status 0, which the loop rejects, so a reader that refuses
// without setting a status fails the test.
struct Parsed {
  bool accepted = false;
  int exit_code = 0;
  std::string message;
};

// `line` split at spaces, after the program name.
Parsed ParseCommandLine(const std::string& line) {
  // The list has to be complete before argv is filled. Growing it later could move the strings,
  // and with them the characters argv points to.
  std::vector<std::string> words = {"tilebloom"};
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  std::vector<char*> argv;
  // Taken by reference because argv keeps pointers into these strings; pointers into a loop copy
  // would dangle after each pass. No closing null pointer is added, so the count marks the end:
  // "--frames nan" gives 3.
  for (std::string& word : words) argv.push_back(word.data());
  AppSetup setup;
  setup.program = "tilebloom";
  AppOptions options;
  Parsed parsed;
  ::testing::internal::CaptureStderr();
  // The options parser returns no text here, so its refusal is collected from stderr. The capture
  // has to be ended before the next row starts one, as GoogleTest allows a single stderr capture
  // at a time.
  parsed.accepted =
      ParseAppOptions(static_cast<int>(argv.size()), argv.data(), setup, options, parsed.exit_code);
  parsed.message = ::testing::internal::GetCapturedStderr();
  return parsed;
}

Parsed ParseScriptLine(const std::string& line) {
  Parsed parsed;
  // The added line break makes the input one complete script line, which is why the expected
  // messages speak of "run.script:1".
  parsed.accepted = ScriptRunner::Parse("run.script", line + "\n", &parsed.message).has_value();
  // A refused script stops the program before its first frame, with this status.
  if (!parsed.accepted) parsed.exit_code = 2;
  return parsed;
}

TEST(NumberInput, EveryNumberOfACommandLineOrScriptIsCheckedWhole) {
  enum class Where { kCommandLine, kScript };
  struct Case {
    Where where;
    const char* input;
    // Matched as a part of the refusal, so a row can quote just the piece that matters to it.
    const char* message;  // in the refusal; nullptr: accepted
  };
  // Rows sit on both sides of a limit where they can: 2147483647 frames pass and 2147483648 do
  // not, exit code 255 passes and 256 does not. "1e12" is refused for its range and not its form,
  // so exponents are read as numbers, while "2.5" lies inside the range and fails for not being
  // whole. "64x16384" takes the lower and the upper window limit at once.
  const Case cases[] = {
      {Where::kCommandLine, "--frames nan", "--frames \"nan\" is not a number"},
      {Where::kCommandLine, "--frames inf", "--frames \"inf\" is not a number"},
      {Where::kCommandLine, "--frames 1e12", "--frames \"1e12\" is out of range (1 to 2147483647)"},
      {Where::kCommandLine, "--frames 2147483648", "\"2147483648\" is out of range"},
      {Where::kCommandLine, "--frames 2.5", "\"2.5\" is not a whole number"},
      {Where::kCommandLine, "--frames 0", "\"0\" is out of range"},
      {Where::kCommandLine, "--frames 2147483647", nullptr},
      {Where::kCommandLine, "--windowed nanxnan", "--windowed nanxnan: \"nan\" is not a number"},
      {Where::kCommandLine, "--windowed 540xinf", "\"inf\" is not a number"},
      {Where::kCommandLine, "--windowed 63x960", "\"63\" is out of range (64 to 16384)"},
      {Where::kCommandLine, "--windowed 540x960.5", "\"960.5\" is not a whole number"},
      {Where::kCommandLine, "--windowed 540", "takes WIDTHxHEIGHT"},
      {Where::kCommandLine, "--windowed 64x16384", nullptr},
      {Where::kCommandLine, "--fixed-dt nan", "--fixed-dt \"nan\" is not a number"},
      {Where::kCommandLine, "--fixed-dt -inf", "\"-inf\" is not a number"},
      {Where::kCommandLine, "--fixed-dt 0", "\"0\" is out of range (above 0 to 1)"},
      {Where::kCommandLine, "--fixed-dt 1.5", "\"1.5\" is out of range"},
      {Where::kCommandLine, "--fixed-dt 1", nullptr},
      {Where::kCommandLine, "--fixed-dt 0.0166667", nullptr},
      {Where::kScript, "quit 256",
       "run.script:1: bad exit code: \"256\" is out of range (0 to 255)"},
      {Where::kScript, "quit 1e10", "\"1e10\" is out of range"},
      {Where::kScript, "quit nan", "bad exit code: \"nan\" is not a number"},
      {Where::kScript, "quit -1", "\"-1\" is out of range"},
      {Where::kScript, "quit 1.5", "\"1.5\" is not a whole number"},
      {Where::kScript, "quit 255", nullptr},
      {Where::kScript, "wait nan", "run.script:1: bad seconds: \"nan\" is not a number"},
      {Where::kScript, "wait 1e300", "\"1e300\" is out of range (0 to 86400)"},
      {Where::kScript, "wait 0.5", nullptr},
      {Where::kScript, "frames nan", "bad frame count: \"nan\" is not a number"},
      {Where::kScript, "frames 1e10", "\"1e10\" is out of range"},
      {Where::kScript, "frames 3", nullptr},
      {Where::kScript, "wait_visible A/B inf", "bad time-out: \"inf\" is not a number"},
      {Where::kScript, "wait_hidden A/B -1", "bad time-out: \"-1\" is out of range"},
      {Where::kScript, "wait_text A/B \"x\" nan", "bad time-out: \"nan\" is not a number"},
      {Where::kScript, "wait_text A/B \"x\" 2", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const Parsed parsed =
        c.where == Where::kCommandLine ? ParseCommandLine(c.input) : ParseScriptLine(c.input);
    // An accepted row has no refusal to compare, so it ends here; the message is printed just to
    // explain an unexpected refusal.
    if (c.message == nullptr) {
      EXPECT_TRUE(parsed.accepted) << parsed.message;
      continue;
    }
    EXPECT_FALSE(parsed.accepted);
    EXPECT_NE(parsed.exit_code, 0);
    EXPECT_NE(parsed.message.find(c.message), std::string::npos) << parsed.message;
  }
}

// On Linux a folder can be opened for reading and fails only when it is read. A loader that
// ignored this would see no lines and run a script that does nothing, so the refusal has to say
// what the path is.
TEST(NumberInput, AFolderGivenAsScriptIsRefusedNotRunAsAnEmptyOne) {
  testing::TempDir dir;
  std::string error;
  EXPECT_FALSE(ScriptRunner::Load(dir.path(), &error));
  EXPECT_NE(error.find("Cannot read script " + dir.path() + ": it is a folder"), std::string::npos)
      << error;
  // The error string is reused, so a text left over from the folder case would not satisfy the
  // search for "No such file".
  EXPECT_FALSE(ScriptRunner::Load(dir / "missing.script", &error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

}  // namespace
}  // namespace tb
