/*
 * Checks how the board's additions to scripts are read: the text that names game states, and the
 * arguments of the board verbs. No game is played; the lines are only parsed, and a bad one must
 * be refused with a message that says where and why.
 */
#include "kit/view/board_script.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/script.h"

namespace tb::testing {
namespace {

TEST(BoardScript, GameStatesByNameNumberOrSeveral) {
  using States = std::vector<GameState>;
  const std::pair<const char*, std::optional<States>> table[] = {
      {"Win", States{GameState::kWin}},
      {"10", States{GameState::kWin}},
      {"0", States{GameState::kMap}},
      {"BombFailed", States{GameState::kBombFailed}},
      {"Win|GameOver", States{GameState::kWin, GameState::kGameOver}},
      {"15", std::nullopt},
      {"-1", std::nullopt},
      {"win", std::nullopt},
      {"Win|", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, states] : table) EXPECT_EQ(ParseGameStates(text), states) << text;
  // A round trip over every number up to the last state, so a state whose name does not read back
  // fails here.
  for (int n = 0; n <= kLastGameState; ++n) {
    const auto state = static_cast<GameState>(n);
    EXPECT_EQ(ParseGameStates(GameStateName(state)), States{state}) << n;
  }
}

TEST(BoardScript, ItsVerbsAreCheckedWhenTheScriptIsRead) {
  // Has to come before the first Parse: the cases below rely on the runner knowing the board's
  // verbs.
  RegisterBoardScriptVerbs();
  struct Case {
    const char* line;
    const char* error;  // empty: accepted
  };
  const Case cases[] = {
      {"move", ""},
      {"move 5", ""},
      {"move soon", "not a time-out: soon"},
      {"play_level 300", ""},
      {"play_level 1 2", "wrong number of arguments"},
      {"play_aimlessly", ""},
      {"play_aimlessly never", "not a time-out: never"},
      {"wait_state Win|GameOver 20", ""},
      {"wait_state Winning", "not a game state: Winning"},
      {"check_state 5", ""},
      {"check_state", "wrong number of arguments"},
  };
  for (const Case& c : cases) {
    std::string error;
    const bool read = ScriptRunner::Parse("level.script", c.line, &error).has_value();
    EXPECT_EQ(read, std::string(c.error).empty()) << c.line;
    if (!read) {
      // The message carries the script's name and line: "move soon" must give "level.script:1: not
      // a time-out: soon". Text around that is allowed.
      EXPECT_NE(error.find(std::string("level.script:1: ") + c.error), std::string::npos) << error;
    }
  }
}

TEST(BoardScript, ABuiltInVerbCannotBeReplaced) {
  EXPECT_THROW(ScriptRunner::RegisterVerb("tap", {}), std::logic_error);
}

}  // namespace
}  // namespace tb::testing
