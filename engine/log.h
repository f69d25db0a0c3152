#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/log_text.h"

namespace tb {

// kTrace is what the libraries under the game say (SDL, ALSA): hundreds of lines a start on some
// machines, so below the default level and written only when asked for.
enum class LogLevel { kTrace, kDebug, kInfo, kWarn, kError };

// "trace", "debug", "info", "warn" or "error"; nullopt for anything else.
std::optional<LogLevel> LogLevelNamed(std::string_view name);

// Lines go to stderr and to the log file under the XDG state directory. Every registered secret
// (the session token) is replaced by "***" before a line leaves the process, and every control
// character is escaped (EscapeLogText) on the way to every sink, captures included: callers pass
// text from outside (addresses, replies, file names) as it is, and no text can start a line of its
// own or steer the terminal.
void LogTrace(std::string_view message);
void LogDebug(std::string_view message);
void LogInfo(std::string_view message);
void LogWarn(std::string_view message);
void LogError(std::string_view message);
void LogLine(LogLevel level, std::string_view message);

// Texts that must never be written out; an empty text is ignored.
void AddLogSecret(std::string secret);
void ClearLogSecrets();

// Where lines go besides stderr. An empty path turns the file off.
void SetLogFile(const std::string& path);
// Once the file reaches `bytes` it is renamed to "<path>.1" (replacing the previous one) and a
// new file starts.
inline constexpr size_t kDefaultLogFileLimit = 4 * 1024 * 1024;
void SetLogFileLimit(size_t bytes);
void SetLogToStderr(bool enabled);
// Lines below `level` (kDebug unless set) reach neither stderr nor the file; a LogCapture still
// sees every line.
void SetMinLogLevel(LogLevel level);
// Lines below `level` stay off stderr but still reach the file: the game keeps the console to one
// clear line per condition and the detail in the file.
void SetConsoleMinLogLevel(LogLevel level);

// Writes `text` to the file alone, whatever the levels: the line that marks where a run starts,
// so that the runs sharing one file can be told apart.
void LogToFileOnly(std::string_view text);

// Captures lines (after redaction) for the life of the object; tests read them. Lines may come
// from any thread; read lines() once the threads that log are quiet.
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& lines() const { return lines_; }
  bool Contains(std::string_view fragment) const;
  std::string Joined() const;
  void Clear() { lines_.clear(); }

 private:
  friend void LogLine(LogLevel, std::string_view);
  std::vector<Line> lines_;
};

}  // namespace tb
