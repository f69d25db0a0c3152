/*
 * Runs a scenario text against a live World. Parse turns each line into a checked Command and
 * refuses the whole text at the first bad one; Tick then executes the commands in order through
 * Run. From Run's outcome Tick goes on in the same frame, leaves the rest for the next one,
 * retries the same command later or ends the run with exit code 1. The state of a waiting command
 * stays in the runner between Ticks. Game verbs share one table for all runners and are looked up
 * by name both when parsing and at each run.
 */
#include "engine/script.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>

#include "engine/clock.h"
#include "engine/log.h"
#include "engine/number_text.h"
#include "engine/presenter.h"
#include "engine/text_fit.h"
#include "engine/ui_driver.h"
#include "engine/world.h"

namespace tb {

namespace {

constexpr double kDefaultTimeout = 10;

// Splits a line into words; "double quoted" words may hold spaces, and \" and \\ inside them.
bool Tokenize(const std::string& line, std::vector<std::string>& out, std::string& error) {
  // Words are appended to `out` as they are found, so after an error it may hold the first part of
  // the line.
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    // Tested only where a word would start: `a#b` is one word, while `a #b` ends after `a`.
    if (line[i] == '#') break;
    std::string word;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        // The backslash is dropped and the next character taken as it is, whatever it is, so \n
        // gives the letter n. A backslash that ends the line is kept, and the quote then counts as
        // unclosed.
        if (c == '\\' && i < line.size()) {
          word += line[i++];
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          word += c;
        }
      }
      if (!closed) {
        error = "unclosed quote";
        return false;
      }
    } else {
      // A quote inside an unquoted word is an ordinary character: a"b stays one word of three
      // characters.
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        word += line[i++];
    }
    // Also reached for "", which gives an empty argument. That lets check_text compare with an
    // empty text.
    out.push_back(std::move(word));
  }
  return true;
}

// Waits and time-outs up to a day: a longer one in a scenario is a typing error, and would
// hold a test run for good.
constexpr NumberRange kSeconds{.min = 0, .max = 86400};
constexpr NumberRange kFrameCount{.min = 0, .max = INT_MAX, .whole = true};
// What a process can exit with; 256 would wrap to a passing 0.
constexpr NumberRange kExitCode{.min = 0, .max = 255, .whole = true};

// What Parse checks for a built-in verb. The verb itself is args[0], so `number_at` counts from 1
// and can index `args` directly.
struct Verb {
  size_t min_args, max_args;  // not counting the verb
  // The argument that is a number (0: none), what it is called in errors, and its range.
  size_t number_at = 0;
  const char* number_name = nullptr;
  NumberRange range{};
};
const std::map<std::string, Verb>& Verbs() {
  static const std::map<std::string, Verb> verbs = {
      {"tap", {1, 1}},
      {"type", {2, 2}},
      {"back", {0, 0}},
      {"pause", {0, 0}},
      {"resume", {0, 0}},
      {"wait", {1, 1, 1, "seconds", kSeconds}},
      {"frames", {1, 1, 1, "frame count", kFrameCount}},
      {"wait_visible", {1, 2, 2, "time-out", kSeconds}},
      {"wait_hidden", {1, 2, 2, "time-out", kSeconds}},
      {"wait_text", {2, 3, 3, "time-out", kSeconds}},
      {"check_text", {2, 2}},
      {"check_visible", {1, 1}},
      {"check_hidden", {1, 1}},
      {"check_text_fit", {0, 1}},
      {"screenshot", {1, 1}},
      {"quit", {0, 1, 1, "exit code", kExitCode}},
  };
  return verbs;
}

// One clock for the whole process. Being static it outlives every move of a runner, which keeps
// only its address.
const Clock& MachineClock() {
  static const SystemClock clock;
  return clock;
}

// A static inside the function is built at first use, so a verb can be registered even while other
// globals are still being set up.
std::map<std::string, ScriptVerb>& GameVerbs() {
  static std::map<std::string, ScriptVerb> verbs;
  return verbs;
}

}  // namespace

// Refusing built-in names here keeps the two tables apart; Parse and Run look in the game's table
// first and would otherwise let a game verb hide a built-in one.
void ScriptRunner::RegisterVerb(const std::string& name, ScriptVerb verb) {
  if (Verbs().contains(name)) throw std::logic_error("script verb \"" + name + "\" is built in");
  GameVerbs()[name] = std::move(verb);
}

// Returns nothing on failure. `error` may be null, and the reason is then dropped.
std::optional<ScriptRunner> ScriptRunner::Load(const std::string& path, std::string* error) {
  // A folder opens as a stream that reads nothing, which would pass as an empty scenario.
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    if (error) *error = "Cannot read script " + path + ": it is a folder";
    return std::nullopt;
  }
  // Binary mode can leave a carriage return at the end of a line; Tokenize skips it like a space.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "Cannot read script " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    if (error) *error = "Cannot read script " + path;
    return std::nullopt;
  }
  return Parse(path, text.str(), error);
}

std::optional<ScriptRunner> ScriptRunner::Parse(const std::string& name, const std::string& text,
                                                std::string* error) {
  ScriptRunner runner;
  runner.name_ = name;
  runner.wall_clock_ = &MachineClock();
  std::istringstream lines(text);
  std::string line;
  // Blank and comment lines are counted too, so the number in a message matches the line in the
  // file.
  for (int number = 1; std::getline(lines, line); ++number) {
    Command command{number, line, {}};
    std::string why;
    if (!Tokenize(line, command.args, why)) {
      if (error) *error = name + ":" + std::to_string(number) + ": " + why + ": " + line;
      return std::nullopt;
    }
    if (command.args.empty()) continue;
    auto verb = Verbs().find(command.args[0]);
    const auto game_verb = GameVerbs().find(command.args[0]);
    const size_t count = command.args.size() - 1;
    // A game verb gets its argument count checked before `check` sees the words, so `check` may
    // index up to `min_args` without testing the size.
    if (game_verb != GameVerbs().end()) {
      if (count < game_verb->second.min_args || count > game_verb->second.max_args)
        why = "wrong number of arguments";
      else if (game_verb->second.check)
        why = game_verb->second.check(command.args);
    } else if (verb == Verbs().end()) {
      why = "unknown command \"" + command.args[0] + "\"";
    } else if (count < verb->second.min_args || count > verb->second.max_args) {
      why = "wrong number of arguments";
    }
    // An empty `why` with no game verb means `verb` was found, so it may be dereferenced. An
    // optional number is parsed only when given: `wait_text P "hi" 5` has count 3 and reads
    // args[3], while without the 5 the count is 2 and `number` stays empty.
    if (why.empty() && game_verb == GameVerbs().end() && verb->second.number_at != 0 &&
        count >= verb->second.number_at) {
      const std::string& text = command.args[verb->second.number_at];
      command.number = ParseNumber(text, verb->second.range, &why);
      if (!command.number) why = std::string("bad ") + verb->second.number_name + ": " + why;
    }
    if (!why.empty()) {
      if (error) *error = name + ":" + std::to_string(number) + ": " + why + ": " + line;
      return std::nullopt;
    }
    runner.commands_.push_back(std::move(command));
  }
  return runner;
}

void ScriptRunner::Fail(World& world, const Command& command, const std::string& why) {
  LogError(name_ + ":" + std::to_string(command.line) + ": " + why + ": " + command.source);
  // Moves past the last command, so finished() holds and a later Tick runs nothing more.
  next_ = commands_.size();
  world.Quit(1);
}

void ScriptRunner::Tick(World& world, Presenter* presenter) {
  due_in_ = 0;
  while (next_ < commands_.size() && !world.quit_requested()) {
    const Command& command = commands_[next_];
    std::string failure;
    switch (Run(command, world, presenter, failure)) {
      // `next_` and `waiting_` stay as they are, so the next Tick runs this same command again
      // with its start times kept.
      case Outcome::kWait:
        due_in_ = DueWhileWaiting(command, world.time().real_time);
        return;
      case Outcome::kFail:
        Fail(world, command, failure);
        return;
      case Outcome::kDone:
        // Cleared so that the next command takes its own start times, even within this same Tick.
        waiting_ = false;
        ++next_;
        break;
      case Outcome::kYield:
        waiting_ = false;
        ++next_;
        return;
    }
  }
  // Skipped once a quit was requested, so reaching the end does not ask for exit code 0 over the
  // code already given.
  if (next_ >= commands_.size() && !world.quit_requested()) world.Quit(0);
}

double ScriptRunner::DueWhileWaiting(const Command& command, double now) const {
  const std::string& verb = command.args[0];
  // Uses the run's own time, as Run does for this verb: `wait 2` begun at 10 and asked at 10.5
  // gives 1.5.
  if (verb == "wait") return std::max(0.0, *command.number - (now - wait_started_));
  if (verb == "wait_visible" || verb == "wait_hidden" || verb == "wait_text")
    return std::numeric_limits<double>::infinity();
  return 0;
}

ScriptRunner::Outcome ScriptRunner::Run(const Command& command, World& world, Presenter* presenter,
                                        std::string& failure) {
  const auto& a = command.args;
  const std::string& verb = a[0];
  const double now = world.time().real_time;
  const double wall_now = wall_clock_->Now();
  // The first try of a command starts its clocks and leaves the frame count at 0; each retry adds
  // one. So `frames 1` waits in its first Tick and is done in the second, and `frames 0` is done
  // at once.
  if (!waiting_) {
    waiting_ = true;
    wait_started_ = now;
    wall_started_ = wall_now;
    wait_frames_ = 0;
  } else {
    ++wait_frames_;
  }
  // What a time-out counts: it runs out only when both clocks have passed it.
  const double waited = std::min(now - wait_started_, wall_now - wall_started_);
  auto node = [&](const std::string& path) { return world.Find(path); };
  // `timeout_index` is the place of the optional time-out in `a`. When that argument is there,
  // Parse has already filled `number`, so the dereference holds.
  auto timed_out = [&](size_t timeout_index) {
    const double limit = a.size() > timeout_index ? *command.number : kDefaultTimeout;
    return waited >= limit;
  };

  if (const auto game_verb = GameVerbs().find(verb); game_verb != GameVerbs().end()) {
    switch (game_verb->second.run(world, a, waited, failure)) {
      case ScriptVerb::Outcome::kDone:
        return Outcome::kDone;
      case ScriptVerb::Outcome::kYield:
        return Outcome::kYield;
      case ScriptVerb::Outcome::kWait:
        return Outcome::kWait;
      case ScriptVerb::Outcome::kFail:
        return Outcome::kFail;
    }
  }
  if (verb == "tap") {
    Node* target = node(a[1]);
    if (!target) return failure = "no node at " + a[1], Outcome::kFail;
    if (!TapNode(world, *target)) return failure = a[1] + " is not shown", Outcome::kFail;
    return Outcome::kYield;
  }
  if (verb == "type") {
    Node* target = node(a[1]);
    if (!target) return failure = "no node at " + a[1], Outcome::kFail;
    if (!TypeInto(world, *target, a[2])) return failure = a[1] + " is not shown", Outcome::kFail;
    return Outcome::kYield;
  }
  if (verb == "back") {
    PressBack(world);
    return Outcome::kYield;
  }
  if (verb == "pause" || verb == "resume") {
    world.SetPaused(verb == "pause");
    return Outcome::kDone;
  }
  // Measured by the run's own time alone, not by `waited`: a pause is no time-out, and a
  // fixed-step run need not sit through it in real time.
  if (verb == "wait")
    return now - wait_started_ >= *command.number ? Outcome::kDone : Outcome::kWait;
  if (verb == "frames") return wait_frames_ >= *command.number ? Outcome::kDone : Outcome::kWait;
  if (verb == "wait_visible" || verb == "wait_hidden") {
    Node* target = node(a[1]);
    // A path with no node counts as not shown, so wait_hidden is done at once for it.
    const bool shown = target && IsShown(*target);
    // Tested before the time-out, so even a time-out of 0 succeeds when the state already holds.
    if (shown == (verb == "wait_visible")) return Outcome::kDone;
    if (timed_out(2))
      return failure = "timed out waiting for " + a[1] +
                       (verb == "wait_visible" ? " to show" : " to hide"),
             Outcome::kFail;
    return Outcome::kWait;
  }
  if (verb == "wait_text") {
    Node* target = node(a[1]);
    auto text = target ? TextOf(*target) : std::nullopt;
    if (text && *text == a[2]) return Outcome::kDone;
    if (timed_out(3))
      return failure = "timed out waiting for \"" + a[2] + "\"; " + a[1] + " shows " +
                       (text ? "\"" + *text + "\"" : "no text"),
             Outcome::kFail;
    return Outcome::kWait;
  }
  if (verb == "check_text") {
    Node* target = node(a[1]);
    if (!target) return failure = "no node at " + a[1], Outcome::kFail;
    auto text = TextOf(*target);
    if (!text || *text != a[2])
      return failure = "expected \"" + a[2] + "\", " + a[1] + " shows " +
                       (text ? "\"" + *text + "\"" : "no text"),
             Outcome::kFail;
    return Outcome::kDone;
  }
  if (verb == "check_visible" || verb == "check_hidden") {
    Node* target = node(a[1]);
    const bool shown = target && IsShown(*target);
    // A missing node passes check_hidden here, unlike check_text, which fails without its node.
    if (shown != (verb == "check_visible"))
      return failure = a[1] + (shown ? " is shown" : " is not shown"), Outcome::kFail;
    return Outcome::kDone;
  }
  if (verb == "check_text_fit") {
    std::vector<TextFitProblem> problems;
    if (a.size() > 1) {
      Node* target = node(a[1]);
      if (!target) return failure = "no node at " + a[1], Outcome::kFail;
      problems = CheckTextFit(*target, LanguageOf(world));
    } else {
      problems = CheckTextFit(world);
    }
    if (problems.empty()) return Outcome::kDone;
    // One line each: a log line is one line, and a list is easier to grep than a paragraph.
    for (const TextFitProblem& problem : problems) LogError("text-fit: " + Describe(problem));
    failure = std::to_string(problems.size()) +
              (problems.size() == 1 ? " text does not fit" : " texts do not fit") +
              " (listed above)";
    return Outcome::kFail;
  }
  if (verb == "screenshot") {
    // Not a check: a run without GL goes on, and says why no picture came out.
    if (!presenter) {
      LogWarn(name_ + ":" + std::to_string(command.line) +
              ": no screenshot, nothing is drawn in this run");
    } else if (!presenter->Screenshot(world, a[1])) {
      LogWarn(name_ + ":" + std::to_string(command.line) + ": no screenshot written to " + a[1] +
              " (the reason is logged above)");
    }
    return Outcome::kDone;
  }
  if (verb == "quit") {
    // The cast loses nothing, since Parse accepted only whole numbers from 0 to 255.
    world.Quit(command.number ? static_cast<int>(*command.number) : 0);
    return Outcome::kDone;
  }
  return failure = "unknown command", Outcome::kFail;
}

}  // namespace tb
