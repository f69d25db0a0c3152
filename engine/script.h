#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tb {

class Clock;
class Presenter;
class World;

// A scenario run against the live game, one command a line ('#' starts a comment; arguments
// with spaces in double quotes):
//   tap PATH                      press and release the node at PATH (slash path from a root)
//   type PATH "TEXT"              focus the input field at PATH and type TEXT
//   back                          press the device back key
//   pause / resume                the application goes to the background / comes back
//   wait SECONDS                  let time pass (at most a day, as every time-out)
//   frames N                      let N frames pass
//   wait_visible PATH [TIMEOUT]   until the node is shown (default time-out 10 s)
//   wait_hidden PATH [TIMEOUT]
//   wait_text PATH "TEXT" [TIMEOUT]
//   check_text PATH "TEXT"        fails unless the node shows exactly TEXT
//   check_visible PATH / check_hidden PATH
//   check_text_fit [PATH]         fails unless every shown text (under PATH) fits its box and
//                                 keeps off its siblings' texts (engine/text_fit.h); lists each
//   screenshot FILE               write the current frame as PNG
//   quit [CODE]                   exit code 0 to 255
// A time-out is a bound on failure, never what paces a healthy run: it runs out only once both
// the run's own time and the wall clock have passed it. A fixed-step run races far ahead of the
// wall clock, and what it waits for (server replies, downloaded pictures, work on other threads)
// travels in real time; a busy machine's frames lag behind it, and the run's own animations
// travel in game time. Either way the wait gives what it names.
// A failed check or a time-out ends the run with exit code 1 and names the line. The end of
// the script quits with 0. A script that cannot be read, or a line that is malformed (a number
// that is not one, or out of its range), is refused whole, naming the line and the value.
// The game adds verbs of its own (board moves, game-state checks) with RegisterVerb before the
// script is read.

// A verb the game adds. Its arguments are checked when the script is read; while it answers
// kWait it is run again after each frame, with the time waited so far (the lesser of the run's
// own time and the wall clock's, as for the built-in time-outs).
struct ScriptVerb {
  enum class Outcome { kDone, kYield, kWait, kFail };
  size_t min_args = 0;
  size_t max_args = 0;
  // Empty when the arguments (args[0] is the verb) are fine, else why not.
  std::function<std::string(const std::vector<std::string>& args)> check;
  std::function<Outcome(World& world, const std::vector<std::string>& args, double waited,
                        std::string& failure)>
      run;
};

class ScriptRunner {
 public:
  // Adds (or replaces) a game verb; the built-in verbs cannot be replaced (that throws).
  static void RegisterVerb(const std::string& name, ScriptVerb verb);

  static std::optional<ScriptRunner> Load(const std::string& path, std::string* error);
  static std::optional<ScriptRunner> Parse(const std::string& name, const std::string& text,
                                           std::string* error);

  // The wall clock that bounds time-outs (the machine's unless told; tests pass a manual one).
  void set_wall_clock(const Clock& clock) { wall_clock_ = &clock; }

  // Runs commands after a frame until one has to wait.
  void Tick(World& world, Presenter* presenter);
  bool finished() const { return next_ >= commands_.size(); }
  // Real seconds until the script wants its next frame, after a Tick: 0 after an action (its
  // input is handled in the next frame), while counting frames or while a game verb waits;
  // the rest of a "wait"; infinity while it waits for the world to show something (the world's
  // own due times and input bring those frames).
  double seconds_until_due() const { return due_in_; }

 private:
  struct Command {
    int line = 0;
    std::string source;
    std::vector<std::string> args;  // args[0] is the verb
    std::optional<double> number;   // the verb's number argument, checked when parsed
  };
  // kYield: done, and the next command waits for a frame (input is handled in the next frame).
  enum class Outcome { kDone, kYield, kWait, kFail };
  Outcome Run(const Command& command, World& world, Presenter* presenter, std::string& failure);
  void Fail(World& world, const Command& command, const std::string& why);
  double DueWhileWaiting(const Command& command, double now) const;

  std::string name_;
  const Clock* wall_clock_ = nullptr;
  std::vector<Command> commands_;
  size_t next_ = 0;
  // State of the waiting command.
  bool waiting_ = false;
  double wait_started_ = 0;
  double wall_started_ = 0;
  long wait_frames_ = 0;
  double due_in_ = 0;
};

}  // namespace tb
