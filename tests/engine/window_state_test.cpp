/*
 * Checks how a window's size and full-screen flag become text and back, are kept in a file, and
 * are merged into the app's start options. Reading and saving report failure through their result,
 * with a reason or a log line beside it. The merge comes after the command line is parsed, because
 * options given there take precedence.
 */
#include "engine/window_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/log.h"
#include "tests/harness/temp_dir.h"

namespace tb {
namespace {

TEST(WindowState, ReadsWhatItWritesAndRefusesEverythingElse) {
  for (const WindowState state : {WindowState{540, 960, false}, WindowState{64, 16384, true}}) {
    const std::string text = FormatWindowState(state);
    EXPECT_EQ(ParseWindowState(text), state) << text;
  }
  EXPECT_EQ(FormatWindowState({720, 1280, true}), "720x1280 fullscreen");
  // Together with the states above this fixes the limits: 64 and 16384 are accepted, 63 and 16385
  // refused.
  for (const char* bad :
       {"", "540", "x960", "540x", "63x960", "540x16385", "540x960 full", "540x960fullscreen",
        "540.5x960", "-540x960", " fullscreen", "540x960 fullscreen fullscreen"}) {
    std::string why;
    EXPECT_FALSE(ParseWindowState(bad, &why)) << bad;
    EXPECT_FALSE(why.empty()) << bad;
  }
}

TEST(WindowState, ASavedStateComesBackAndADamagedOneIsSetAsideWithAWarning) {
  const testing::TempDir dir;
  const std::string path = dir / "state/window";
  // Nothing here creates the "state" folder, so saving has to do it.
  LogCapture log;
  EXPECT_FALSE(LoadWindowState(path)) << "none kept yet";
  ASSERT_TRUE(SaveWindowState(path, {700, 1000, true}));
  EXPECT_EQ(LoadWindowState(path), (WindowState{700, 1000, true}));
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
  EXPECT_TRUE(log.lines().empty()) << log.Joined();

  // Well formed, but the height is above the limit of 16384.
  std::ofstream(path) << "700x99999\n";
  EXPECT_FALSE(LoadWindowState(path));
  EXPECT_TRUE(log.Contains("is not a window size")) << log.Joined();

  // A plain file stands where the folder would have to be, so the save cannot succeed.
  std::ofstream(dir / "file") << "x";
  EXPECT_FALSE(SaveWindowState(dir / "file/window", {700, 1000, false}));
  EXPECT_TRUE(log.Contains("the window's size is not kept")) << log.Joined();
}

struct Start {
  const char* name;
  std::vector<const char*> args;
  WindowState kept;
  WindowState opens;
};

// Size and full screen are settled separately: --fullscreen alone keeps the 700x1000 from before,
// while --windowed replaces the size and also clears a kept full-screen flag.
TEST(WindowState, TheCommandLineWinsOverWhatWasKept) {
  const Start cases[] = {
      {"kept size", {}, {700, 1000, false}, {700, 1000, false}},
      {"kept full screen", {}, {700, 1000, true}, {700, 1000, true}},
      {"--windowed", {"--windowed", "600x900"}, {700, 1000, true}, {600, 900, false}},
      {"--fullscreen", {"--fullscreen"}, {700, 1000, false}, {700, 1000, true}},
      {"both", {"--windowed", "600x900", "--fullscreen"}, {700, 1000, false}, {600, 900, true}},
  };
  for (const Start& c : cases) {
    SCOPED_TRACE(c.name);
    // The parser takes arguments as main() gets them, so the program's name comes first.
    std::vector<char*> argv = {const_cast<char*>("tilebloom")};
    for (const char* arg : c.args) argv.push_back(const_cast<char*>(arg));
    AppOptions options;
    int exit_code = 0;
    ASSERT_TRUE(
        ParseAppOptions(static_cast<int>(argv.size()), argv.data(), {}, options, exit_code));
    ApplyWindowState(c.kept, options);
    EXPECT_EQ((WindowState{options.window_width, options.window_height, options.fullscreen}),
              c.opens);
  }
}

}  // namespace
}  // namespace tb
