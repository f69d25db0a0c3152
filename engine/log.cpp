/*
 * Turns log calls into single timestamped lines and hands them to captures, stderr and a
 * size-limited file. A message is redacted and then escaped before any sink sees it. Settings,
 * secrets, the file descriptor and the list of captures live in one process-wide state behind one
 * mutex. Public functions that touch this state lock it themselves, while helpers given a LogState
 * expect it to be locked already. The mutex is not recursive, so nothing may log while holding it.
 */
#include "engine/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "common/xdg.h"

namespace tb {

namespace {

struct LogState {
  std::mutex mutex;
  std::vector<std::string> secrets;  // longest first, so a secret containing another goes whole
  int file = -1;
  std::string file_path;
  size_t file_bytes = 0;
  size_t file_limit = kDefaultLogFileLimit;
  bool to_stderr = true;
  LogLevel min_level = LogLevel::kDebug;
  LogLevel console_min_level = LogLevel::kDebug;
  std::vector<LogCapture*> captures;
};

// Never destroyed: static destructors and SDK threads may still log while the process ends.
LogState& State() {
  // Built on first use, so code that logs from a static constructor elsewhere finds it ready; the
  // language makes this first call thread-safe.
  static LogState* state = new LogState;
  return *state;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::kTrace:
      return "trace";
    case LogLevel::kDebug:
      return "debug";
    case LogLevel::kInfo:
      return "info";
    case LogLevel::kWarn:
      return "warn";
    case LogLevel::kError:
      return "error";
  }
  return "?";
}

std::string Redact(std::string_view message, const std::vector<std::string>& secrets) {
  std::string text(message);
  for (const std::string& secret : secrets) {
    // The search resumes after the three stars just written, so a secret made of stars cannot
    // match its own replacement for ever. With secret "ab", "xabab" becomes "x***ab", the search
    // goes on at index 4, and the result is "x******". An empty secret would match without end,
    // but AddLogSecret drops it.
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3)) {
      text.replace(at, secret.size(), "***");
    }
  }
  return text;
}

std::string Timestamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(millis));
  return buffer;
}

int OpenLogFile(const std::string& path, size_t& size) {
  // The log may hold player details: readable by the owner only.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  struct stat info {};
  // Appending continues an earlier run's file, so the count starts from its present size, or from
  // 0 when open or fstat fails.
  size = fd >= 0 && ::fstat(fd, &info) == 0 ? static_cast<size_t>(info.st_size) : 0;
  return fd;
}

// A full file becomes "<path>.1" (replacing the one before) and a new one starts, so debug
// lines with reply texts cannot fill the device over many sessions.
void RotateIfFull(LogState& state) {
  if (state.file < 0 || state.file_bytes < state.file_limit) return;
  ::close(state.file);
  ::rename(state.file_path.c_str(), (state.file_path + ".1").c_str());
  // If this open fails the descriptor is -1, and later lines skip the file.
  state.file = OpenLogFile(state.file_path, state.file_bytes);
}

// One write per line, so lines of several processes sharing the file do not interleave.
void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Other errors drop the rest of the text unreported; LogError would block here on the mutex
    // the caller holds.
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void AppendToFile(LogState& state, const std::string& line) {
  if (state.file < 0) return;
  // Tested before the write, so the last line may cross the limit: with a limit of 100 and 90
  // bytes written, a line of 30 brings the file to 120 and the next line rotates it.
  RotateIfFull(state);
  WriteAll(state.file, line);
  state.file_bytes += line.size();
}

}  // namespace

std::optional<LogLevel> LogLevelNamed(std::string_view name) {
  for (LogLevel level :
       {LogLevel::kTrace, LogLevel::kDebug, LogLevel::kInfo, LogLevel::kWarn, LogLevel::kError})
    if (name == LevelName(level)) return level;
  return std::nullopt;
}

void LogToFileOnly(std::string_view text) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  AppendToFile(state, Timestamp() + " " + LevelName(LogLevel::kInfo) + ": " +
                          EscapeLogText(Redact(text, state.secrets)) + "\n");
}

void LogLine(LogLevel level, std::string_view message) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  // Redacted before escaping, so a secret is found however the text around it is written.
  const std::string text = EscapeLogText(Redact(message, state.secrets));
  // Captures are served before the level test. With min_level kDebug and console_min_level kWarn,
  // a trace line reaches captures only, and an info line reaches captures and the file.
  for (LogCapture* capture : state.captures) capture->lines_.push_back({level, text});
  if (level < state.min_level || (!state.to_stderr && state.file < 0)) return;
  const std::string line = Timestamp() + " " + LevelName(level) + ": " + text + "\n";
  if (state.to_stderr && level >= state.console_min_level) WriteAll(STDERR_FILENO, line);
  AppendToFile(state, line);
}

void LogTrace(std::string_view message) { LogLine(LogLevel::kTrace, message); }
void LogDebug(std::string_view message) { LogLine(LogLevel::kDebug, message); }
void LogInfo(std::string_view message) { LogLine(LogLevel::kInfo, message); }
void LogWarn(std::string_view message) { LogLine(LogLevel::kWarn, message); }
void LogError(std::string_view message) { LogLine(LogLevel::kError, message); }

void AddLogSecret(std::string secret) {
  if (secret.empty()) return;
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  if (std::find(state.secrets.begin(), state.secrets.end(), secret) != state.secrets.end()) return;
  state.secrets.push_back(std::move(secret));
  // Redact works in this order: with "abc" and "abcdef" registered, "abcdef" becomes "***", while
  // the shorter one first would leave "***def".
  std::stable_sort(state.secrets.begin(), state.secrets.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

void ClearLogSecrets() {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.secrets.clear();
}

void SetLogFile(const std::string& path) {
  LogState& state = State();
  std::string error;
  int fd = -1;
  size_t size = 0;
  if (!path.empty()) {
    if (MakeParentDirectories(path, &error)) {
      fd = OpenLogFile(path, size);
      if (fd < 0) error = "cannot open log file " + path + ": " + std::strerror(errno);
    }
  }
  {
    std::lock_guard lock(state.mutex);
    // The old file is closed even when the new one could not be opened, so a failure turns file
    // logging off.
    if (state.file >= 0) ::close(state.file);
    state.file = fd;
    state.file_path = fd >= 0 ? path : std::string();
    state.file_bytes = size;
    // A file left full by an earlier run is rotated at once.
    RotateIfFull(state);
  }
  // Logged after the lock is released, because LogLine takes the same mutex and would deadlock.
  if (!error.empty()) LogError(error);
}

void SetLogFileLimit(size_t bytes) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.file_limit = bytes;
}

void SetLogToStderr(bool enabled) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.to_stderr = enabled;
}

void SetMinLogLevel(LogLevel level) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.min_level = level;
}

void SetConsoleMinLogLevel(LogLevel level) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.console_min_level = level;
}

LogCapture::LogCapture() {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.captures.push_back(this);
}

LogCapture::~LogCapture() {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  // Done under the lock and before lines_ is destroyed, so no thread can still be appending to it.
  std::erase(state.captures, this);
}

bool LogCapture::Contains(std::string_view fragment) const {
  // LogLine appends to lines_ under this mutex, so reading takes it as well.
  std::lock_guard lock(State().mutex);
  return std::any_of(lines_.begin(), lines_.end(), [&](const Line& line) {
    return line.text.find(fragment) != std::string::npos;
  });
}

std::string LogCapture::Joined() const {
  std::lock_guard lock(State().mutex);
  std::string out;
  for (const Line& line : lines_) {
    out += line.text;
    out += '\n';
  }
  return out;
}

}  // namespace tb
