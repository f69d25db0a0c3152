/*
 * Checks what the logger writes, which of its sinks (stderr, log file, LogCapture) gets a line,
 * and how secrets and control characters are replaced on the way. Its settings are shared by the
 * whole process, so the fixture puts them back after each test. A test sets files, levels and
 * secrets first and creates its LogCapture before logging, since a capture only holds lines logged
 * during its life. Output to stderr is read by swapping the descriptor for a file with
 * StderrToFile.
 */
#include "engine/log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

#include "tests/harness/temp_dir.h"

namespace tb {
namespace {

// A file that cannot be opened reads as "", so a check that some text is absent also passes when
// the file is missing; pair it with one for text that must be there.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts newlines, so a last line that was never ended does not count.
size_t CountLines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// Sends stderr to a file for the life of the object.
class StderrToFile {
 public:
  explicit StderrToFile(const std::string& path) : path_(path) {
    // Keeps a second descriptor for the real stderr, since dup2 below closes the one in its place.
    saved_ = dup(STDERR_FILENO);
    // O_TRUNC empties the file, so the same path can be used again for the next case of a loop.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDERR_FILENO);
    // Descriptor 2 now refers to the file by itself, so this extra one is no longer needed.
    close(fd);
  }
  ~StderrToFile() { Restore(); }
  std::string Text() {
    // stderr is put back before reading, so lines logged after Text() are not in the file.
    Restore();
    return ReadText(path_);
  }

 private:
  void Restore() {
    // Runs twice when Text() was called, once there and once in the destructor. The -1 makes the
    // second run do nothing; otherwise it would use a descriptor number that is already closed and
    // may by then belong to another file.
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  std::string path_;
  int saved_ = -1;
};

class LogTest : public ::testing::Test {
 protected:
  // Without this, a secret, level or limit set by one test would act on the next one in the same
  // process. It runs before dir_ is destroyed, so the log file is switched off while its folder is
  // still there.
  void TearDown() override {
    ClearLogSecrets();
    SetLogFile("");
    SetLogToStderr(true);
    SetMinLogLevel(LogLevel::kDebug);
    SetConsoleMinLogLevel(LogLevel::kDebug);
    SetLogFileLimit(kDefaultLogFileLimit);
  }
  testing::TempDir dir_;
};

TEST_F(LogTest, SecretIsReplacedInStderrFileAndCapture) {
  const std::string token = "5f0c2a9e-token-7d41";
  AddLogSecret(token);
  SetLogFile(dir_ / "state/tilebloom/tilebloom.log");  // its folder is created
  LogCapture capture;
  {
    StderrToFile err(dir_ / "stderr.txt");
    LogDebug("/comm/appstart reply {\"token\":\"" + token + "\",\"uid\":7}");
    // Two secrets side by side give six stars: each occurrence is replaced by its own ***.
    LogError("twice: " + token + token);
    const std::string stderr_text = err.Text();
    EXPECT_EQ(stderr_text.find(token), std::string::npos);
    EXPECT_NE(stderr_text.find("{\"token\":\"***\",\"uid\":7}"), std::string::npos);
    EXPECT_NE(stderr_text.find("error: twice: ******"), std::string::npos);
  }
  const std::string file_text = ReadText(dir_ / "state/tilebloom/tilebloom.log");
  EXPECT_EQ(file_text.find(token), std::string::npos);
  EXPECT_NE(file_text.find("debug: /comm/appstart reply {\"token\":\"***\",\"uid\":7}"),
            std::string::npos);
  EXPECT_EQ(CountLines(file_text), 2u);

  ASSERT_EQ(capture.lines().size(), 2u);
  EXPECT_EQ(capture.lines()[0].level, LogLevel::kDebug);
  // A captured line keeps its level in a field of its own, so its text lacks the "debug: " that
  // the file line has.
  EXPECT_EQ(capture.lines()[0].text, "/comm/appstart reply {\"token\":\"***\",\"uid\":7}");
  EXPECT_EQ(capture.lines()[1].text, "twice: ******");
  EXPECT_FALSE(capture.Contains(token));
}

TEST_F(LogTest, SecretContainingAnotherIsRemovedWhole) {
  AddLogSecret("abc");
  // Added after the shorter secret it contains. Replacing "abc" first would turn abcdef into
  // ***def and leave part of the longer secret readable.
  AddLogSecret("abcdef");
  AddLogSecret("");  // ignored: would otherwise match everywhere
  LogCapture capture;
  SetLogToStderr(false);
  LogInfo("x abcdef y abc z");
  EXPECT_EQ(capture.Joined(), "x *** y *** z\n");

  ClearLogSecrets();
  LogInfo("abc");
  EXPECT_EQ(capture.lines().back().text, "abc");
}

TEST_F(LogTest, MinimumLevelFiltersOutputsButNotCaptures) {
  const std::string path = dir_ / "log.txt";
  SetLogFile(path);
  SetLogToStderr(false);
  SetMinLogLevel(LogLevel::kWarn);
  LogCapture capture;
  LogDebug("d");
  LogInfo("i");
  LogWarn("w");
  LogLine(LogLevel::kError, "e");
  // The file is read while the logger still has it in use, so a line must have reached it by the
  // time the log call returns.
  const std::string file_text = ReadText(path);
  EXPECT_EQ(CountLines(file_text), 2u);
  EXPECT_NE(file_text.find("warn: w\n"), std::string::npos);
  EXPECT_NE(file_text.find("error: e\n"), std::string::npos);
  // The capture gets all four lines, although the minimum level keeps the first two out of the
  // file.
  EXPECT_EQ(capture.Joined(), "d\ni\nw\ne\n");

  SetLogFile("");  // off: later lines no longer reach the file
  LogError("after");
  EXPECT_EQ(ReadText(path), file_text);
}

TEST_F(LogTest, LibraryTraceStaysOutUnlessAskedFor) {
  const std::string path = dir_ / "log.txt";
  SetLogFile(path);
  SetLogToStderr(false);
  LogCapture capture;
  // Trace lies below the debug minimum in force here, so only the capture sees this line.
  LogTrace("library chatter");
  LogDebug("detail");
  EXPECT_EQ(ReadText(path).find("library chatter"), std::string::npos);
  EXPECT_NE(ReadText(path).find("debug: detail\n"), std::string::npos);
  EXPECT_TRUE(capture.Contains("library chatter"));
  SetMinLogLevel(*LogLevelNamed("trace"));
  LogTrace("asked for");
  EXPECT_NE(ReadText(path).find("trace: asked for\n"), std::string::npos);
}

// The names TILEBLOOM_LOG_LEVEL takes are the ones the lines carry.
TEST_F(LogTest, LevelsAreKnownByTheNamesTheirLinesCarry) {
  const std::pair<const char*, LogLevel> levels[] = {{"trace", LogLevel::kTrace},
                                                     {"debug", LogLevel::kDebug},
                                                     {"info", LogLevel::kInfo},
                                                     {"warn", LogLevel::kWarn},
                                                     {"error", LogLevel::kError}};
  const std::string path = dir_ / "log.txt";
  SetLogFile(path);
  SetLogToStderr(false);
  SetMinLogLevel(LogLevel::kTrace);
  for (const auto& [name, level] : levels) {
    EXPECT_EQ(LogLevelNamed(name), level) << name;
    LogLine(level, "x");
    // The file grows with each round, but each level name is new, so a line from an earlier round
    // cannot satisfy the search.
    EXPECT_NE(ReadText(path).find(std::string(" ") + name + ": x\n"), std::string::npos) << name;
  }
  // Names must match exactly: upper case, a longer form and a trailing space are all refused.
  for (const char* bad : {"", "DEBUG", "warning", "verbose", "info "})
    EXPECT_FALSE(LogLevelNamed(bad)) << bad;
}

TEST_F(LogTest, TheRunStartLineGoesToTheFileWhateverTheLevels) {
  const std::string path = dir_ / "log.txt";
  SetLogFile(path);
  SetMinLogLevel(LogLevel::kError);
  SetConsoleMinLogLevel(LogLevel::kInfo);
  AddLogSecret("s3cret");
  std::string stderr_text;
  {
    StderrToFile err(dir_ / "stderr.txt");
    // The line is still cleaned on its way: s3cret becomes ***, and the newline becomes a
    // backslash and an n, so the file gains one line and not two.
    LogToFileOnly("==== game starts s3cret\n====");
    stderr_text = err.Text();
  }
  EXPECT_EQ(stderr_text, "");
  const std::string file_text = ReadText(path);
  EXPECT_EQ(CountLines(file_text), 1u);
  EXPECT_NE(file_text.find("info: ==== game starts ***\\n====\n"), std::string::npos) << file_text;
  SetLogFile("");
  EXPECT_NO_FATAL_FAILURE(LogToFileOnly("no file: nothing happens"));
}

TEST_F(LogTest, ConsoleLevelKeepsDetailInTheFileOnly) {
  const std::string path = dir_ / "log.txt";
  SetLogFile(path);
  // The general minimum stays at debug, so the file still takes the detail that the console level
  // holds back.
  SetConsoleMinLogLevel(LogLevel::kInfo);
  std::string stderr_text;
  {
    StderrToFile err(dir_ / "stderr.txt");
    LogDebug("detail");
    LogInfo("condition");
    stderr_text = err.Text();
  }
  EXPECT_EQ(stderr_text.find("detail"), std::string::npos);
  EXPECT_NE(stderr_text.find("info: condition\n"), std::string::npos);
  const std::string file_text = ReadText(path);
  EXPECT_NE(file_text.find("debug: detail\n"), std::string::npos);
  EXPECT_NE(file_text.find("info: condition\n"), std::string::npos);
}

TEST_F(LogTest, LinesFromManyThreadsArriveWholeAndRedacted) {
  const std::string path = dir_ / "threads.log";
  SetLogFile(path);
  SetLogToStderr(false);
  AddLogSecret("s3cret");
  LogCapture capture;
  constexpr int kThreads = 8;
  constexpr int kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value, because the loop changes it while the threads are already running.
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) {
        LogInfo("thread " + std::to_string(t) + " line " + std::to_string(i) + " s3cret");
      }
    });
  }
  // All threads must have ended before the capture and the file are counted: 8 threads with 200
  // lines each make 1600.
  for (auto& thread : threads) thread.join();

  ASSERT_EQ(capture.lines().size(), static_cast<size_t>(kThreads * kLines));
  for (const auto& line : capture.lines()) {
    // A line mixed with another thread's text, or one that missed the replacement, would not end
    // in " ***".
    ASSERT_EQ(line.text.substr(line.text.size() - 4), " ***") << line.text;
  }
  const std::string file_text = ReadText(path);
  EXPECT_EQ(CountLines(file_text), static_cast<size_t>(kThreads * kLines));
  EXPECT_EQ(file_text.find("s3cret"), std::string::npos);
}

TEST_F(LogTest, FullFileMovesToDotOneAndANewOneStarts) {
  const std::string path = dir_ / "tilebloom.log";
  SetLogToStderr(false);
  SetLogFileLimit(2000);
  SetLogFile(path);
  const std::string filler(60, 'x');
  for (int i = 0; i < 30; ++i) LogInfo("first " + std::to_string(i) + " " + filler);
  // 30 lines of about 100 bytes: one move, no line lost.
  const std::string older = ReadText(path + ".1");
  const std::string newer = ReadText(path);
  // About 20 lines fill the 2000 bytes and are moved, and the other 10 or so start the new file.
  // The old file holds at least the limit, so the move comes once it is full and not before a line
  // that would overfill it.
  EXPECT_GE(older.size(), 2000u);
  EXPECT_LT(newer.size(), 2000u);
  EXPECT_EQ(CountLines(older) + CountLines(newer), 30u);
  EXPECT_NE(older.find("first 0 "), std::string::npos);
  EXPECT_NE(newer.find("first 29 "), std::string::npos);

  // A file already full at start-up is moved before the first line.
  SetLogFile("");
  // The remaining file of roughly 1000 bytes is far over this new limit when it is opened again.
  SetLogFileLimit(100);
  SetLogFile(path);
  LogInfo("after restart");
  // The second move replaces the earlier .1 file, so the lines that it held are gone.
  EXPECT_EQ(ReadText(path + ".1"), newer);
  EXPECT_EQ(CountLines(ReadText(path)), 1u);
}

// Text from outside (a server's address, a file name) must not be able to start a line of its
// own or steer the terminal: every control character is written as an escape, wherever the line
// is going.
TEST_F(LogTest, ControlCharactersAreEscapedInEverySink) {
  struct Case {
    const char* name;
    std::string raw;
    std::string written;
  };
  // The NUL case gives its length, 4, because a plain C string would stop at the NUL. The C1
  // literal is in two pieces, since the hex escape would otherwise take in the digits 31; its
  // bytes c2 9b are U+009B, which terminals may treat like escape and [. Existing backslashes are
  // kept, so a written \n may stand for a newline or for those two characters.
  const Case cases[] = {
      {"newline forging a line",
       "update address refused: http://a/\n2026-01-01T00:00:00.000Z info: paid",
       "update address refused: http://a/\\n2026-01-01T00:00:00.000Z info: paid"},
      {"carriage return", "a\rb", "a\\rb"},
      {"tab", "a\tb", "a\\tb"},
      {"terminal escape", "\x1b[2Jgone", "\\x1b[2Jgone"},
      {"nul and bell", std::string("a\0b\a", 4), "a\\x00b\\x07"},
      {"delete", "a\x7f", "a\\x7f"},
      {"C1 control in UTF-8",
       "a\xc2\x9b"
       "31m",
       "a\\u009b31m"},
      {"text kept as it is", "中文 \"quoted\" back\\slash", "中文 \"quoted\" back\\slash"},
  };
  const std::string path = dir_ / "escape.log";
  SetLogFile(path);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case, so the count of one line below holds every time.
    LogCapture capture;
    std::string stderr_text;
    {
      StderrToFile err(dir_ / "stderr.txt");
      LogWarn(c.raw);
      stderr_text = err.Text();
    }
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].text, c.written);
    EXPECT_EQ(CountLines(stderr_text), 1u);
    EXPECT_NE(stderr_text.find("warn: " + c.written + "\n"), std::string::npos) << stderr_text;
    EXPECT_EQ(EscapeLogText(c.raw), c.written);
  }
  const std::string file_text = ReadText(path);
  // The file collects the lines of all cases, so one extra line would mean that a newline got
  // through.
  EXPECT_EQ(CountLines(file_text), std::size(cases));
  EXPECT_EQ(file_text.find('\x1b'), std::string::npos);
  EXPECT_EQ(file_text.find('\r'), std::string::npos);
}

TEST_F(LogTest, UnopenableFileIsReportedAndStderrKeepsWorking) {
  LogCapture capture;
  SetLogToStderr(false);
  // The capture already exists at this point, because the failure is reported during this call.
  SetLogFile(dir_.path());  // a folder, not a file
  EXPECT_TRUE(capture.Contains("cannot open log file"));
  LogInfo("still logging");
  EXPECT_TRUE(capture.Contains("still logging"));
}

}  // namespace
}  // namespace tb
