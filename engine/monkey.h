#pragma once

// A random player for soak runs: it plays the live game through the real input path and stops
// at the first thing a player would call broken.
//
//  - It acts only while the game is quiet (the game's `busy` says no request is out) and has
//    been for `settle_seconds`, and at most once per `action_seconds`: so what it does depends
//    on the seed and on what the screen shows, never on how fast the machine is.
//  - An action is one of: a tap on a widget a player could press now (shown, interactable, and
//    the topmost target at its centre), the back key, or one of the game's own actions (a
//    swap on the board, a server fault). The game's action may decline (no board); then the
//    monkey taps instead.
//  - Screens: a screen is what a shown layer catching taps over the whole reference canvas
//    (a modal panel's dim layer, a full-screen background) stands for: its parent, or, for one
//    straight under a canvas root, the panel shown after it there (the menus share one dim
//    layer). The map and a level in play have none. A screen that has stayed open through
//    `stuck_actions` actions in a row cannot be left: that is a finding, which names the
//    action after which it showed.
//  - Numbers: while quiet, the game's `check` compares what the screen shows with the record
//    it should show; a disagreement that lasts `check_grace_seconds` (labels and coin flights
//    may lag a little) is a finding.
//  - A request out for longer than `busy_limit_seconds` is a finding too: the game's own
//    time-out should have ended it.
//  - The game's `verdict` may end the run either way (the code-9 stop it asked for).
// A finding names the seed and the last actions, written as script lines where a script has
// the verb, so the run can be replayed (same seed, same fixed frame length) or cut down to a
// scenario. Each action is also a debug line of the log ("monkey: action ..."), for a run that
// ends without a word (a crash, a sanitizer report). Time is the world's real time: a
// fixed-frame run is reproducible.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/object.h"

namespace tb {

class Node;
class World;

// The monkey's random numbers: the same seed gives the same numbers on every machine
// (std::uniform_int_distribution may differ between libraries).
class MonkeyRandom {
 public:
  explicit MonkeyRandom(uint64_t seed) : engine_(seed) {}
  // 0 <= result < count; count > 0.
  size_t Below(size_t count) { return static_cast<size_t>(engine_() % count); }
  bool Chance(double probability) {
    return static_cast<double>(engine_() >> 11) * 0x1.0p-53 < probability;
  }

 private:
  std::mt19937_64 engine_;
};

// One of the game's own actions. `act` does it and describes it (a script line, or a comment
// for what no verb replays), or declines with nullopt.
struct MonkeyAction {
  int weight = 1;
  std::function<std::optional<std::string>(World&, MonkeyRandom&)> act;
};

struct MonkeyVerdict {
  bool passed = false;
  std::string why;
};

struct MonkeyGame {
  // A request is out: the monkey waits, and no numbers are checked.
  std::function<bool(World&)> busy;
  // Empty when the numbers shown agree with the record, else what disagrees.
  std::function<std::string(World&)> check;
  // Ends the run before its time when it returns one.
  std::function<std::optional<MonkeyVerdict>(World&)> verdict;
  // Widgets the monkey never presses (the one that quits the game would end the run).
  std::function<bool(const Node&)> avoid;
  std::vector<MonkeyAction> actions;
};

struct MonkeyOptions {
  uint64_t seed = 1;
  double seconds = 60;
  int stuck_actions = 60;
  double action_seconds = 0.25;
  double settle_seconds = 0.1;
  double check_grace_seconds = 5;
  double busy_limit_seconds = 90;
  int tap_weight = 16;
  int back_weight = 3;
  size_t history = 25;
};

// The screens shown now, bottom to top (see the top of this file).
std::vector<Node*> ScreensOf(World& world);
// The widgets a player could press now, in tree order.
std::vector<Node*> PressableWidgets(World& world);

class Monkey {
 public:
  enum class Status { kRunning, kPassed, kFailed };

  Monkey(MonkeyOptions options, MonkeyGame game);

  // Once per frame, after the frame has run.
  Status Tick(World& world);

  Status status() const { return status_; }
  // How the run ended: the finding (or the verdict), the seed, the last actions.
  const std::string& report() const { return report_; }
  int actions() const { return actions_; }

 private:
  struct OpenScreen {
    Ref<Node> node;
    std::string path;
    int actions = 0;
    // The action after which it was first seen: the one to replay up to.
    std::string opened_by;
  };

  void Act(World& world);
  std::string Tap(World& world);
  // Counts the action against every modal screen still open; a finding when one is stuck.
  std::optional<std::string> CountScreens(World& world);
  void End(Status status, const std::string& why, double now);
  void Note(double now, const std::string& action);

  MonkeyOptions options_;
  MonkeyGame game_;
  MonkeyRandom random_;
  Status status_ = Status::kRunning;
  std::string report_;
  int actions_ = 0;
  std::optional<double> start_;
  std::optional<double> quiet_since_;
  std::optional<double> busy_since_;
  std::optional<double> disagree_since_;
  double last_action_ = -1e9;
  double last_check_ = -1e9;
  std::vector<OpenScreen> open_;
  std::string last_stack_;
  std::deque<std::string> history_;
};

}  // namespace tb
