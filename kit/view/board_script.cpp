/*
 * Adds verbs to the script runner that play a level or test its state. Each verb pairs a check,
 * which turns bad arguments into a message, with a run function that looks up the controller and
 * view afresh and reports an outcome. The run functions rely on that check, because they use the
 * parsed time-outs and states without testing them again. Moves go through BoardView::PlayMove, so
 * they are refused while the view is not ready, and the verb tries again until its time-out.
 */
#include "kit/view/board_script.h"

#include <charconv>
#include <string_view>
#include <utility>

#include "engine/script.h"
#include "engine/world.h"
#include "kit/board/board.h"
#include "kit/level/level_controller.h"
#include "kit/view/board_view.h"

namespace tb {
namespace {

// Indexed by the number of the GameState, so the order has to follow the enum: "Win" stands at
// index 10.
constexpr const char* kNames[kLastGameState + 1] = {
    "Map",     "PrepareGame",  "RegenLevel",     "Tutorial",       "Pause",
    "Playing", "PreFailed",    "GameOver",       "ChangeSubLevel", "PreWinAnimations",
    "Win",     "WaitForPopup", "WaitAfterClose", "BlockedGame",    "BombFailed"};

// The whole text must be one number that is not negative: "2.5" passes, while "5s", "-1" and an
// empty text give none.
std::optional<double> Seconds(const std::string& text) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// Names are tried first and must match exactly, capitals included. Only then is the text read as a
// whole number within the range of states.
std::optional<GameState> OneState(std::string_view text) {
  for (int i = 0; i <= kLastGameState; ++i)
    if (text == kNames[i]) return static_cast<GameState>(i);
  int number = -1;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error == std::errc() && end == text.data() + text.size() && number >= 0 &&
      number <= kLastGameState)
    return static_cast<GameState>(number);
  return std::nullopt;
}

bool In(GameState state, const std::vector<GameState>& states) {
  for (const GameState s : states)
    if (s == state) return true;
  return false;
}

// Arguments: args[index] is an optional time-out.
std::function<std::string(const std::vector<std::string>&)> TimeoutAt(size_t index) {
  return [index](const std::vector<std::string>& args) -> std::string {
    if (args.size() > index && !Seconds(args[index])) return "not a time-out: " + args[index];
    return "";
  };
}

// The text must already have passed TimeoutAt for the same index, since the result of Seconds is
// used here without a test.
double Limit(const std::vector<std::string>& args, size_t index, double fallback) {
  return args.size() > index ? *Seconds(args[index]) : fallback;
}

std::string Describe(World& world) {
  const LevelController* c = world.FindComponent<LevelController>();
  return c ? std::string("the state is ") + GameStateName(c->game_state()) : "there is no level";
}

// Makes the hint's move when the board takes one: whether it did.
bool MoveNow(World& world) {
  BoardView* view = world.FindComponent<BoardView>();
  LevelController* c = world.FindComponent<LevelController>();
  if (!view || !c || !view->ready()) return false;
  const std::optional<board::Move> hint = c->Hint();
  return hint && view->PlayMove(*hint);
}

// The legal move that scores least, each tried on a copy of the board (its refills included):
// the way a player who ignores the goal plays, so a level with a fair goal runs out first.
std::optional<board::Move> AimlessMove(const board::Board& board) {
  std::optional<board::Move> weakest;
  int least = 0;
  for (int y = 0; y < board.height(); ++y)
    for (int x = 0; x < board.width(); ++x)
      for (const board::Point to : {board::Point{x + 1, y}, board::Point{x, y + 1}}) {
        // Looking only right and down meets each pair of neighbours once. Pairs that reach past
        // the last column or row are left to IsLegal.
        const board::Move move{{x, y}, to};
        if (!board.IsLegal(move)) continue;
        board::Board trial = board;
        const int score = trial.Swap(move).score;
        // Only a strictly lower score replaces the choice, so ties go to the first move found, row
        // by row. Scores of 60, 40 and 40 pick the second move.
        if (!weakest || score < least) {
          weakest = move;
          least = score;
        }
      }
  return weakest;
}

bool AimlessMoveNow(World& world) {
  BoardView* view = world.FindComponent<BoardView>();
  LevelController* c = world.FindComponent<LevelController>();
  if (!view || !c || !view->ready() || !c->board()) return false;
  // A tutorial step takes its own move alone.
  const std::optional<board::Move> move =
      c->tutorial_move() ? c->tutorial_move() : AimlessMove(*c->board());
  return move && view->PlayMove(*move);
}

bool Stopped(World& world) {
  const LevelController* c = world.FindComponent<LevelController>();
  // A level that ran out stops at its continue offer (PreFailed, or BombFailed for a bomb):
  // the player decides there, so the moves end too. A won level stops as its win sequence
  // begins, so that a scenario sees the sequence's banner.
  return c &&
         In(c->game_state(), {GameState::kPreWinAnimations, GameState::kWin, GameState::kGameOver,
                              GameState::kPreFailed, GameState::kBombFailed});
}

}  // namespace

// A value outside the table gives "?", so the result can be printed for whatever number is cast to
// a state.
const char* GameStateName(GameState state) {
  const int n = static_cast<int>(state);
  return n >= 0 && n <= kLastGameState ? kNames[n] : "?";
}

std::optional<std::vector<GameState>> ParseGameStates(const std::string& text) {
  std::vector<GameState> out;
  size_t start = 0;
  while (true) {
    const size_t bar = text.find('|', start);
    // For the last part `bar` is npos, and the oversized length makes substr take the rest.
    // "Win|GameOver" is cut at 3 and goes on from 4. An empty part, as in "Win|", is no state and
    // rejects the whole text.
    const auto state = OneState(std::string_view(text).substr(start, bar - start));
    if (!state) return std::nullopt;
    out.push_back(*state);
    if (bar == std::string::npos) return out;
    start = bar + 1;
  }
}

void RegisterBoardScriptVerbs() {
  // Builds a check for verbs whose first argument, args[1], is a state and whose optional time-out
  // is at `index`.
  auto states_at = [](size_t index) {
    return [index](const std::vector<std::string>& args) -> std::string {
      if (!ParseGameStates(args[1])) return "not a game state: " + args[1];
      return TimeoutAt(index)(args);
    };
  };

  ScriptVerb move;
  move.max_args = 1;
  move.check = TimeoutAt(1);
  move.run = [](World& world, const std::vector<std::string>& args, double waited,
                std::string& failure) {
    // The move is tried before the clock is looked at, so even a time-out of 0 gets one attempt.
    if (MoveNow(world)) return ScriptVerb::Outcome::kYield;
    if (waited < Limit(args, 1, 30)) return ScriptVerb::Outcome::kWait;
    failure = "timed out waiting for the board to take a move; " + Describe(world);
    return ScriptVerb::Outcome::kFail;
  };
  ScriptRunner::RegisterVerb("move", std::move(move));

  // Plays one move a frame, chosen by `move_now`, until the level stops or the time is up.
  auto playing = [](bool (*move_now)(World&), std::string what) {
    ScriptVerb verb;
    verb.max_args = 1;
    verb.check = TimeoutAt(1);
    verb.run = [move_now, what](World& world, const std::vector<std::string>& args, double waited,
                                std::string& failure) {
      // Tested before moving, so a level that has already stopped is done without another move.
      if (Stopped(world)) return ScriptVerb::Outcome::kDone;
      // Whether a move was made does not matter here: a refusal while the board is still animating
      // just means another try on the next run.
      move_now(world);
      if (waited < Limit(args, 1, 600)) return ScriptVerb::Outcome::kWait;
      failure = "timed out " + what + "; " + Describe(world);
      return ScriptVerb::Outcome::kFail;
    };
    return verb;
  };
  ScriptRunner::RegisterVerb("play_level", playing(MoveNow, "playing the level"));
  ScriptRunner::RegisterVerb("play_aimlessly",
                             playing(AimlessMoveNow, "playing the level aimlessly"));

  ScriptVerb wait;
  wait.min_args = 1;
  wait.max_args = 2;
  wait.check = states_at(2);
  wait.run = [](World& world, const std::vector<std::string>& args, double waited,
                std::string& failure) {
    const LevelController* c = world.FindComponent<LevelController>();
    // Dereferenced without a test because the verb's check parses the same text.
    if (c && In(c->game_state(), *ParseGameStates(args[1]))) return ScriptVerb::Outcome::kDone;
    if (waited < Limit(args, 2, 10)) return ScriptVerb::Outcome::kWait;
    failure = "timed out waiting for the state " + args[1] + "; " + Describe(world);
    return ScriptVerb::Outcome::kFail;
  };
  ScriptRunner::RegisterVerb("wait_state", std::move(wait));

  ScriptVerb check;
  check.min_args = check.max_args = 1;
  // With a single argument there is no args[2], so the time-out half of this check has nothing to
  // refuse.
  check.check = states_at(2);
  check.run = [](World& world, const std::vector<std::string>& args, double, std::string& failure) {
    const LevelController* c = world.FindComponent<LevelController>();
    if (c && In(c->game_state(), *ParseGameStates(args[1]))) return ScriptVerb::Outcome::kDone;
    // There is no waiting: a state that is not reached yet fails at once, and so does a world
    // without a level.
    failure = "expected the state " + args[1] + "; " + Describe(world);
    return ScriptVerb::Outcome::kFail;
  };
  ScriptRunner::RegisterVerb("check_state", std::move(check));
}

}  // namespace tb
