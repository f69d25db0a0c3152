#pragma once

// The tutorials: the first level that meets a new thing shows a hand over one exact move and a
// line of text, and the board takes only that move until it is made. Each is shown once per
// player (the setting "Tutorial.<key>" is 1 once seen).
//
//  - The levels are fixed here, and the level design introduces each thing on its level: the
//    first swap (1), a striped piece (2), a wrapped one (3), a multicolour (4), collecting
//    colours (5), jelly (8), ice (12), items (16), crates (20), a time bomb (25), locks (28),
//    weed (35).
//  - The move: for a special, a piece of the starting board becomes that special and the move is
//    one whose first wave fires it (the multicolour: swapped with a neighbour); for jelly and
//    each blocker, a move whose first wave takes a layer of it off, for the bomb one that
//    matches a bomb, where the board has one; otherwise the game's hint with the level's goals
//    in focus. A level whose board offers no such move shows
//    no tutorial.

#include <optional>
#include <string>
#include <vector>

#include "kit/board/board.h"
#include "kit/board/board_goals.h"

namespace tb {

class Settings;

enum class TutorialTopic {
  kFirstSwap,
  kStriped,
  kWrapped,
  kMulticolor,
  kCollect,
  kJelly,
  kIce,
  kItems,
  kCrate,
  kTimeBomb,
  kLock,
  kWeed,
};

struct TutorialStep {
  TutorialTopic topic;
  int level = 0;
  const char* key = "";      // the setting's name after "Tutorial."
  int text = 0;              // the localised line
  const char* english = "";  // its English text, the fallback
};

const std::vector<TutorialStep>& TutorialSteps();
// The step of a level; none for most levels.
const TutorialStep* TutorialForLevel(int level);
// The first level of a topic (the level design introduces it there).
int TutorialLevel(TutorialTopic topic);
// Prepares the board for the step (a special put in place) and finds its move; none when the
// board offers none.
std::optional<board::Move> TutorialMove(board::Board& board, TutorialTopic topic,
                                        const std::vector<board::Goal>& goals);
std::string TutorialSettingKey(const TutorialStep& step);
// Stores every step as seen: a player who has been through them all (the screens' tests of the
// level flow play as one).
void MarkAllTutorialsSeen(Settings& settings);

}  // namespace tb
