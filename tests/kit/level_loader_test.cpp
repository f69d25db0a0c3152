/*
 * Exercises LevelLoader from both ends: by level number against the stored level files, and by
 * handing it JSON text directly. The Levels and LevelCap tests go through Load, reading levels 1
 * to 699 and checking their boards, their agreement with DesignLevel and how the content grows.
 * The LevelFile tests mostly go through Parse, starting from one good text and editing it, so a
 * case shows just the part it changes. A Result carries a status, an error text and optional data
 * and board, and the tests check ok() or the status alongside those. The one test that points the
 * loader at another asset directory does so through an environment variable, which is state shared
 * by the whole process and has to be put back.
 */
#include "kit/level/level_loader.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/log.h"
#include "tests/harness/game_fixture.h"
#include "tests/harness/temp_dir.h"
#include "tools/level_gen/level_design.h"

namespace tb::testing {
namespace {

std::string FileText(const std::string& path) {
  // Binary mode keeps line endings as they are on disk, so the comparison with ToJson() is byte
  // for byte. A file that cannot be opened gives an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Levels, EveryLevelStartsStillAndPlayable) {
  for (int level = 1; level <= LevelLoader::kLastLevel; ++level) {
    const LevelLoader::Result result = LevelLoader::Load(level);
    // ASSERT rather than EXPECT, because the lines below dereference data and board, which are
    // empty optionals after a failed load.
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.data->level, level);
    EXPECT_FALSE(result.board->HasMatch()) << level;
    EXPECT_TRUE(result.board->HasMove()) << level;
    EXPECT_EQ(static_cast<int>(result.board->Bombs().size()), result.data->bombs) << level;
    // Holes are cut out of the full rectangle: an 8 by 8 level with one hole must have 64 - 1 = 63
    // playable cells.
    EXPECT_EQ(result.board->playable_count(), result.data->width * result.data->height -
                                                  static_cast<int>(result.data->holes.size()))
        << level;
  }
}

TEST(Levels, CommittedFilesHaveTheMakeUpTheDesignGives) {
  for (int level = 1; level <= LevelLoader::kLastLevel; ++level) {
    const LevelLoader::Result stored = LevelLoader::Load(level);
    ASSERT_TRUE(stored.ok()) << stored.error;
    // Compares content first, so a stored level that has drifted from the design stops the test
    // here with the command that rewrites the files.
    ASSERT_TRUE(levelgen::SameMakeUp(*stored.data, levelgen::DesignLevel(level)))
        << LevelLoader::AssetName(level) << ": run tb_level_gen write assets/levels";
    // Stricter than the check above: the parsed data, written out again, must equal the file's
    // text, so a hand edit that changes just spacing or member order fails too.
    EXPECT_EQ(FileText(LevelLoader::FilePath(level)), stored.data->ToJson())
        << LevelLoader::AssetName(level) << ": written as the generator writes it";
  }
}

TEST(Levels, DifficultyRises) {
  // Averages over the first and the last hundred levels.
  // How hard a level plays is the bot table's business (tests/tools); here, its make-up.
  struct Sums {
    double six = 0, holes = 0, bombs = 0, blocked_cells = 0, two_goals = 0;
  };
  // Takes a hundred levels starting at from, so sums(1) covers 1 to 100 and sums(600) covers 600
  // to 699, the last level there is. Both spans have the same length, which lets the totals be
  // compared without dividing. Moving the second start up would run past the last level.
  auto sums = [](int from) {
    Sums s;
    for (int level = from; level < from + 100; ++level) {
      // The data goes into an object of its own because the Result is a temporary that is gone
      // after this statement.
      const LevelData data = *LevelLoader::Load(level).data;
      // A comparison adds 1 or 0, so this and the similar lines count levels. Only blocked_cells
      // counts cells: a level with 4 ice cells and 3 crates adds 7.
      s.six += data.colours == 6;
      s.holes += !data.holes.empty();
      s.bombs += data.bombs > 0;
      for (const LevelBlocker& blocker : data.blockers)
        if (blocker.kind != "jelly") s.blocked_cells += static_cast<double>(blocker.cells.size());
      s.two_goals += data.goals.size() == 2;
    }
    return s;
  };
  const Sums early = sums(1);
  const Sums late = sums(600);
  EXPECT_GT(late.six, early.six);
  EXPECT_GT(late.holes, early.holes);
  EXPECT_GT(late.bombs, early.bombs);
  EXPECT_GT(late.blocked_cells, early.blocked_cells);
  EXPECT_GT(late.two_goals, early.two_goals);
  const LevelData first = *LevelLoader::Load(1).data;
  EXPECT_EQ(first.colours, 5);
  EXPECT_TRUE(first.holes.empty());
  EXPECT_EQ(first.bombs, 0);
  EXPECT_EQ(first.limit_type(), LimitType::kMoves);
  EXPECT_TRUE(first.goals.empty() && first.blockers.empty()) << "the first level is a plain one";
}

// Walks the levels in order and keeps the kinds met so far in seen. The "goal " and "blocker "
// prefixes keep names from the two groups apart in that one set. Jelly as a blocker is left out,
// since a jelly goal needs jelly on the board and the pair would otherwise count as two new
// things.
TEST(Levels, EachGoalAndBlockerComesInOnALevelOfItsOwn) {
  // The first level with each new thing has nothing else new: a tutorial can show it alone.
  std::set<std::string> seen;
  for (int level = 1; level <= 60; ++level) {
    const LevelData data = *LevelLoader::Load(level).data;
    std::vector<std::string> kinds;
    for (const LevelGoal& goal : data.goals) kinds.push_back("goal " + goal.kind);
    for (const LevelBlocker& blocker : data.blockers)
      if (blocker.kind != "jelly") kinds.push_back("blocker " + blocker.kind);
    int fresh = 0;
    // insert().second is true only the first time a kind goes into the set, so fresh counts what
    // this level introduces.
    for (const std::string& kind : kinds) fresh += seen.insert(kind).second ? 1 : 0;
    if (fresh > 0) {
      // Tests the size of kinds, not fresh: a level that brings ice for the first time beside an
      // already known collect goal has fresh 1 but two kinds, and fails.
      EXPECT_EQ(kinds.size(), 1u) << "level " << level << " brings " << kinds.size();
    }
  }
  // The loop above passes trivially for a kind that never appears, so this makes sure that each of
  // these was met.
  for (const char* kind : {"goal collect", "goal jelly", "goal items", "blocker ice",
                           "blocker crate", "blocker lock", "blocker weed"})
    EXPECT_TRUE(seen.count(kind)) << kind << " by level 60";
}

class LevelCap : public GameTest {};

// Pins both edges of the range. Level 699 loads and 700 does not, and a number past the end has a
// different status from zero or a negative one, so a caller can tell a player who has finished
// from a wrong number.
TEST_F(LevelCap, NoLevelBeyondTheLastOne) {
  EXPECT_TRUE(LevelLoader::Load(699).ok());
  for (const int level : {700, 701, 100000}) {
    const LevelLoader::Result result = LevelLoader::Load(level);
    EXPECT_EQ(result.status, LevelLoader::Status::kBeyondLastLevel) << level;
    EXPECT_FALSE(result.data.has_value());
    EXPECT_FALSE(result.board.has_value());
  }
  EXPECT_EQ(LevelLoader::Load(0).status, LevelLoader::Status::kNoSuchLevel);
  EXPECT_EQ(LevelLoader::Load(-3).status, LevelLoader::Status::kNoSuchLevel);
  EXPECT_EQ(LevelLoader::StayTunedText(), " Stay tuned for more levels") << "the table's text";
  EXPECT_EQ(LevelLoader::AssetName(12), "Levels/Level_12");
}

// The base text of the LevelFile tests. Replace looks for exact pieces of it, spacing included, so
// reformatting it or changing a value breaks the cases that name that piece. The hole at [0, 0] is
// also relied on, by the case that puts a crate there and by the check for an unplayable cell.
constexpr const char* kGood = R"({"level": 5, "seed": 77, "width": 8, "height": 8,
  "colours": 5, "limitType": 0, "limit": 25, "stars": [1000, 2000, 3000], "holes": [[0, 0]],
  "bombs": 1, "bombTimer": 12})";

// Changes the first occurrence only. EXPECT is used because gtest's ASSERT macros need a function
// returning void; if from is not found, the replace call then throws std::out_of_range, so an
// outdated case cannot pass unnoticed.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

// The good file with more members at its end.
std::string WithMore(std::string text, const std::string& members) {
  // Inserts before the last closing brace, which is the outer object's. The leading comma means
  // that the object must already have a member, and members is passed without braces around it.
  return text.insert(text.rfind('}'), ", " + members);
}

TEST(LevelFile, GoalsAndBlockersComeOnTheStartingBoard) {
  const std::string text = WithMore(kGood, R"("goals": [{"kind": "jelly"}, {"kind": "items",
      "count": 3}], "blockers": [{"kind": "jelly", "layers": 2, "cells": [[1, 1], [2, 2]]},
      {"kind": "ice", "layers": 1, "cells": [[1, 1]]}, {"kind": "crate", "cells": [[7, 7]]},
      {"kind": "lock", "cells": [[3, 3]]}, {"kind": "weed", "cells": [[6, 7]]}])");
  const LevelLoader::Result result = LevelLoader::Parse(text, 5, "t.json");
  ASSERT_TRUE(result.ok()) << result.error;
  const board::Board& board = *result.board;
  // Cell [1, 1] is listed under both jelly and ice, and both must be kept: jelly may share a cell
  // with another blocker, while two others, such as a crate and a lock, are refused.
  EXPECT_EQ(board.StateAt({1, 1}).jelly, 2);
  EXPECT_EQ(board.StateAt({1, 1}).ice, 1);
  EXPECT_FALSE(board.At({1, 1}).empty()) << "a piece under the ice";
  // Counts layers, not cells: two cells with 2 layers each make 4.
  EXPECT_EQ(board.jelly_left(), 4);
  EXPECT_EQ(board.StateAt({7, 7}).blocker, board::Blocker::kCrate);
  // Unlike ice, a crate takes the place of the piece.
  EXPECT_TRUE(board.At({7, 7}).empty());
  EXPECT_EQ(board.StateAt({6, 7}).blocker, board::Blocker::kWeed);
  EXPECT_TRUE(board.StateAt({3, 3}).locked);
  EXPECT_EQ(board.items_left(), 3);
  EXPECT_FALSE(board.HasMatch());
  EXPECT_TRUE(board.HasMove());
  // The file names two goals but three come back: a score goal is put in front, with the first of
  // the stars as its count, and the file's goals follow in their order.
  const auto goals = result.data->BoardGoals();
  ASSERT_EQ(goals.size(), 3u);
  EXPECT_EQ(goals[0].kind, board::GoalKind::kScore);
  EXPECT_EQ(goals[0].count, 1000) << "the first star's score";
  EXPECT_EQ(goals[1].kind, board::GoalKind::kJelly);
  EXPECT_EQ(goals[2].count, 3);
  // What the generator writes reads back the same.
  const LevelLoader::Result again = LevelLoader::Parse(result.data->ToJson(), 5, "t.json");
  ASSERT_TRUE(again.ok()) << again.error;
  // Compares two written texts rather than the input, whose layout need not be the one ToJson
  // uses.
  EXPECT_EQ(again.data->ToJson(), result.data->ToJson());
}

TEST(LevelFile, DamagedFilesAreRefusedNamingTheFile) {
  // Shows that the unedited text parses, so a refusal below comes from the edit in that case.
  ASSERT_TRUE(LevelLoader::Parse(kGood, 5, "t.json").ok())
      << LevelLoader::Parse(kGood, 5, "t").error;
  struct Case {
    std::string text;
    // A fragment that must occur in the error, not the whole message.
    std::string says;
  };
  const std::string good = kGood;
  // Each text should break one rule, so that the expected fragment does not depend on which check
  // runs first. Some limits hang on other members: with 5 colours a goal's colour must lie in
  // 0..4, so 5 is refused, and "level": 6 is wrong only because Parse is asked for level 5.
  // Indexes in the messages count from zero, so "goals[1]" is the second goal.
  const Case cases[] = {
      {"", "not JSON"},
      {"{\"level\": 5,", "not JSON"},
      {"[1, 2]", "expected an object"},
      {Replace(good, "\"width\": 8", "\"width\": \"8\""), "\"width\": expected an integer"},
      {Replace(good, "\"stars\": [1000, 2000, 3000]", "\"stars\": \"many\""), "\"stars\""},
      {Replace(good, "\"seed\": 77", "\"seed\": 1.5"), "\"seed\""},
      {Replace(good, "\"width\": 8", "\"width\": 1e12"), "out of range"},
      {Replace(good, "\"width\": 8", "\"width\": 9"), "\"width\": 9 is outside 5..8"},
      {Replace(good, "\"height\": 8", "\"height\": 4"), "\"height\": 4 is outside"},
      {Replace(good, "\"colours\": 5", "\"colours\": 4"), "\"colours\""},
      {Replace(good, "\"colours\": 5", "\"colours\": 7"), "\"colours\""},
      {Replace(good, "\"limitType\": 0", "\"limitType\": 2"), "\"limitType\""},
      {Replace(good, "\"limit\": 25", "\"limit\": 0"), "\"limit\""},
      {Replace(good, "\"limitType\": 0, \"limit\": 25", "\"limitType\": 1, \"limit\": 5"),
       "\"limit\": 5 is outside 10..600"},
      {Replace(good, "[1000, 2000, 3000]", "[1000, 3000]"), "three scores"},
      {Replace(good, "[1000, 2000, 3000]", "[2000, 1000, 3000]"), "rising"},
      {Replace(good, "[1000, 2000, 3000]", "[0, 1000, 3000]"), "positive"},
      {Replace(good, "[[0, 0]]", "[[0, 0], [0, 0]]"), "the same hole twice"},
      {Replace(good, "[[0, 0]]", "[[8, 0]]"), "off the board"},
      {Replace(good, "[[0, 0]]", "[[-1, 2]]"), "off the board"},
      {Replace(good, "[[0, 0]]", "[[3]]"), "a hole is [x, y]"},
      {Replace(good, "[[0, 0]]", "[[0, \"a\"]]"), "holes[0][1]"},
      {Replace(good, "[[0, 0]]",
               "[[0,0],[1,0],[2,0],[3,0],[4,0],[5,0],[6,0],[7,0],[0,1],[1,1],[2,1],[3,1],[4,1],"
               "[5,1],[6,1],[7,1],[0,2],[1,2],[2,2],[3,2],[4,2],[5,2]]"),
       "22 holes, at most 21"},
      {Replace(good, "\"bombs\": 1", "\"bombs\": 11"), "\"bombs\""},
      {Replace(good, "\"bombTimer\": 12", "\"bombTimer\": 0"), "\"bombTimer\""},
      {Replace(good, "\"level\": 5", "\"level\": 6"), "the file is level 6"},
      {WithMore(good, R"("goals": [{"kind": "sparkle"}])"),
       "member \"goals[0].kind\": \"sparkle\" is not a goal (collect, jelly, items)"},
      {WithMore(good, R"("goals": [{"kind": "items", "count": 2}, {"kind": "Jelly"}])"),
       "member \"goals[1].kind\": \"Jelly\" is not a goal"},
      {WithMore(good, R"("goals": [{"kind": 3}])"), "\"goals[0].kind\": expected a text"},
      {WithMore(good, R"("blockers": [{"kind": "glass", "cells": [[1, 1]]}])"),
       "member \"blockers[0].kind\": \"glass\" is not a blocker (jelly, ice, crate, lock, weed)"},
      {WithMore(good, R"("blockers": [{"kind": "ice", "layers": 3, "cells": [[1, 1]]}])"),
       "\"blockers[0].layers\": 3 is outside 1..2"},
      {WithMore(good, R"("blockers": [{"kind": "crate", "cells": [[0, 0]]}])"),
       "\"blockers[0].cells[0]\": a hole holds no blocker"},
      {WithMore(good, R"("blockers": [{"kind": "crate", "cells": [[1, 1], [9, 1]]}])"),
       "\"blockers[0].cells[1]\": [9, 1] is off the board"},
      {WithMore(good, R"("blockers": [{"kind": "crate", "cells": [[1, 1]]},
                                       {"kind": "lock", "cells": [[1, 1]]}])"),
       "\"blockers[1].cells[0]\": the cell already holds another blocker"},
      {WithMore(good, R"("goals": [{"kind": "jelly"}])"), "a jelly goal needs jelly"},
      {WithMore(good, R"("goals": [{"kind": "collect", "colour": 5, "count": 9}])"),
       "\"goals[0].colour\": 5 is outside 0..4"},
      {WithMore(good, R"("goals": [{"kind": "items", "count": 0}])"),
       "\"goals[0].count\": 0 is outside 1..20"},
      {WithMore(good, R"("goals": [{"kind": "items", "count": 1}, {"kind": "items", "count": 2}])"),
       "\"goals[1]\": the same goal twice"},
      {WithMore(good, R"("goals": [{"kind": "collect", "colour": 1, "count": 9},
                                    {"kind": "collect", "colour": 2, "count": 9},
                                    {"kind": "items", "count": 2}])"),
       "3 goals, at most 2"},
  };
  // Has to exist before the first Parse, so that the errors logged in the loop are captured.
  LogCapture log;
  for (const Case& c : cases) {
    const LevelLoader::Result result = LevelLoader::Parse(c.text, 5, "levels/Level_5.json");
    EXPECT_EQ(result.status, LevelLoader::Status::kDamaged) << c.text;
    EXPECT_FALSE(result.data.has_value()) << c.text;
    // The message opens with the asset name, built from the level number, and then the path
    // exactly as it was passed in.
    EXPECT_NE(result.error.find("Levels/Level_5 (levels/Level_5.json): "), std::string::npos)
        << result.error;
    EXPECT_NE(result.error.find(c.says), std::string::npos) << result.error;
    EXPECT_TRUE(log.Contains(result.error)) << "logged: " << result.error;
  }
}

TEST(LevelFile, MissingOrDamagedFileOnDisk) {
  TempDir assets;
  std::filesystem::create_directories(assets / "levels");
  // The unnamed stream closes at the end of the statement, so the text is on disk before Load
  // reads it.
  std::ofstream(assets / "levels/Level_3.json") << "{ not json";
  const char* old = getenv("TILEBLOOM_ASSETS");
  // Copied before setenv, which may invalidate the pointer from getenv. Afterwards old serves only
  // to tell a variable that was set from one that was not.
  const std::string saved = old ? old : "";
  setenv("TILEBLOOM_ASSETS", assets.path().c_str(), 1);
  const LevelLoader::Result damaged = LevelLoader::Load(3);
  const LevelLoader::Result missing = LevelLoader::Load(4);
  // Put back before the results are checked. Left as it was, the variable would send later tests
  // in this process to the temporary directory for their levels.
  if (old)
    setenv("TILEBLOOM_ASSETS", saved.c_str(), 1);
  else
    unsetenv("TILEBLOOM_ASSETS");
  EXPECT_EQ(damaged.status, LevelLoader::Status::kDamaged);
  EXPECT_NE(damaged.error.find(assets / "levels/Level_3.json"), std::string::npos) << damaged.error;
  // A file that is not there has a status of its own, distinct from one that is there but cannot
  // be parsed.
  EXPECT_EQ(missing.status, LevelLoader::Status::kMissing);
  EXPECT_NE(missing.error.find("Level_4.json): no such file"), std::string::npos) << missing.error;
}

// Two separate parses of the same text, seed 77 included, must fill the board alike, down to which
// cell has the bomb. The differing names "a" and "b" must have no effect on the pieces.
TEST(LevelFile, SameFileSameBoard) {
  const auto a = LevelLoader::Parse(kGood, 5, "a");
  const auto b = LevelLoader::Parse(kGood, 5, "b");
  ASSERT_TRUE(a.ok() && b.ok());
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(a.board->At({x, y}).colour, b.board->At({x, y}).colour);
      EXPECT_EQ(a.board->At({x, y}).is_bomb, b.board->At({x, y}).is_bomb);
    }
  EXPECT_FALSE(a.board->IsPlayable({0, 0})) << "the hole";
}

}  // namespace
}  // namespace tb::testing
