/*
 * Plays moves on boards written as text and compares what the board reports with results worked
 * out by hand. A picture is parsed into a board, Swap makes one move, and the returned steps tell
 * wave by wave what matched, fired, fell and scored. The tables of waves and combinations check
 * the first step, because later ones also depend on the new pieces that enter. Tests on randomly
 * filled boards check rules that must hold whatever the pieces are, such as no match left standing
 * and a move still available.
 */
#include "kit/board/board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "kit/board/board_picture.h"
#include "kit/board/board_score.h"

namespace tb::board {
namespace {

using Rows = std::vector<std::string>;

// Five colours, no match anywhere: colour (x + 2y) mod 5.
const Rows kCalm = {
    "R G B Y P",  //
    "B Y P R G",  //
    "P R G B Y",  //
    "G B Y P R",  //
    "Y P R G B",  //
};

// Takes the rows by value, so kCalm stays as it is and each case changes one row of its own copy.
// y is used directly as an index and must be an existing row.
Rows With(Rows rows, int y, std::string row) {
  rows[y] = std::move(row);
  return rows;
}

bool Contains(const std::vector<Point>& cells, Point p) {
  return std::find(cells.begin(), cells.end(), p) != cells.end();
}

// Empty cells are left out and positions are ignored, so two boards give equal maps when they hold
// the same number of pieces of each colour, wherever those lie.
std::map<int, int> ColourCounts(const Board& board) {
  std::map<int, int> counts;
  for (int y = 0; y < board.height(); ++y)
    for (int x = 0; x < board.width(); ++x)
      if (!board.At({x, y}).empty()) ++counts[board.At({x, y}).colour];
  return counts;
}

TEST(BoardPicture, ReadsAndWritesEveryKindOfCell) {
  const Rows rows = {"R G- B| Y+", "* . _ P12"};
  // Marks after a letter: - is striped along the row, | along the column, + is wrapped, and a
  // number makes a bomb with that timer. Standing alone, * is a multicolour, . a hole and _ a
  // playable cell with nothing in it.
  const Board board = ParseBoardPicture(rows);
  EXPECT_EQ(board.At({1, 0}).special, Special::kStripedRow);
  EXPECT_EQ(board.At({2, 0}).special, Special::kStripedColumn);
  EXPECT_EQ(board.At({3, 0}).special, Special::kWrapped);
  EXPECT_EQ(board.At({0, 1}).special, Special::kMulticolor);
  EXPECT_FALSE(board.IsPlayable({1, 1}));
  EXPECT_TRUE(board.IsPlayable({2, 1}) && board.At({2, 1}).empty());
  EXPECT_TRUE(board.At({3, 1}).is_bomb);
  EXPECT_EQ(board.At({3, 1}).bomb_timer, 12);
  EXPECT_EQ(WriteBoardPicture(board), rows);
  // Spaces may be left out when reading plain letters, but the writer puts them in, so such a
  // picture does not come back as it was typed.
  EXPECT_EQ(WriteBoardPicture(ParseBoardPicture({"RGB", "GBR"})), (Rows{"R G B", "G B R"}));
}

TEST(BoardPicture, RefusesWhatItCannotRead) {
  for (const Rows& rows :
       {Rows{}, Rows{"R G", "R"}, Rows{"R X"}, Rows{"R G-x"}, Rows{"O G"}, Rows{"RRRRRRRRR"}}) {
    EXPECT_THROW(ParseBoardPicture(rows, 5), BadPicture) << rows.size();
  }
}

struct LegalCase {
  const char* name;
  Rows rows;
  Move move;
  bool legal;
};

TEST(BoardRules, LegalMoves) {
  // The diagonal and the distant swap would both line up three R if they were allowed. In the
  // diagonal case the R at (3,1) would land at (2,0) beside two others, so it is the neighbour
  // rule that refuses it and not a missing match.
  const LegalCase cases[] = {
      {"makes a row of three", With(kCalm, 0, "R R G R P"), {{2, 0}, {3, 0}}, true},
      {"makes a column of three", {"R G", "R B", "G R"}, {{0, 2}, {1, 2}}, true},
      {"either cell may match", With(kCalm, 0, "R R G R P"), {{3, 0}, {2, 0}}, true},
      {"makes nothing", kCalm, {{0, 0}, {1, 0}}, false},
      {"diagonal", With(kCalm, 0, "R R G R P"), {{2, 0}, {3, 1}}, false},
      {"not neighbours", With(kCalm, 0, "R R G P R"), {{2, 0}, {4, 0}}, false},
      {"into a hole", {"R R . R"}, {{1, 0}, {2, 0}}, false},
      {"into an empty cell", {"R R _ R"}, {{2, 0}, {3, 0}}, false},
      {"outside the board", kCalm, {{4, 0}, {5, 0}}, false},
      {"a special alone still needs a match",
       With(kCalm, 0, "R- G B Y P"),
       {{0, 0}, {1, 0}},
       false},
      {"two specials combine", With(kCalm, 0, "R- G+ B Y P"), {{0, 0}, {1, 0}}, true},
      {"a multicolour goes with any piece", With(kCalm, 0, "* G B Y P"), {{1, 0}, {0, 0}}, true},
      {"a line broken by a hole does not count", {"R R G . R"}, {{2, 0}, {2, 0}}, false},
  };
  for (const LegalCase& c : cases) {
    Board board = ParseBoardPicture(c.rows);
    EXPECT_EQ(board.IsLegal(c.move), c.legal) << c.name;
    // Taken just before the swap, so the comparison below catches a refused swap that was tried on
    // the board and not fully undone.
    const Rows before = WriteBoardPicture(board);
    const MoveResult result = board.Swap(c.move);
    EXPECT_EQ(result.legal, c.legal) << c.name;
    if (!c.legal) {
      EXPECT_EQ(WriteBoardPicture(board), before) << c.name << ": an illegal move changes nothing";
      EXPECT_TRUE(result.steps.empty()) << c.name;
    }
  }
}

TEST(BoardRules, NoFalseMatches) {
  struct Case {
    const char* name;
    Rows rows;
    bool match;
  };
  // A match needs three touching cells of one colour in a straight line. Four R in one row are not
  // enough when a G, a hole or an empty cell leaves at most two of them side by side.
  const Case cases[] = {
      {"calm board", kCalm, false},
      {"two and two", {"R R G R R"}, false},
      {"broken by a hole", {"R R . R"}, false},
      {"broken by an empty cell", {"R _ R R"}, false},
      {"multicolours are no colour", {"R R * R", "* * * G"}, false},
      {"an L of two and two", {"R R G", "R G B"}, false},
      {"specials keep their colour", {"R- R+ R|"}, true},
      {"a column", {"G", "G", "G"}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseBoardPicture(c.rows).HasMatch(), c.match) << c.name;
}

// The first wave of a move: what matched, what it made, what fired, and its score.
struct WaveCase {
  const char* name;
  Rows rows;
  Move move;
  // Includes the cell where a special is made: four in a row counts 4, although a striped piece
  // then takes one of those cells.
  int cleared;
  std::vector<Special> fired;
  std::vector<SpecialCreated> created;  // only cell and special are compared
  // Matched pieces and pieces reached by a special have separate rates. The striped case matches
  // three in row 0, and its column adds the three cells below, so 6 are cleared: 3 at the one rate
  // and 3 at the other.
  int score;
};

TEST(BoardRules, FirstWaveOfAMove) {
  // In the two fours the stripe follows the swap, not the line: a vertical swap that completes a
  // row makes a column stripe, a horizontal one that completes a column makes a row stripe. The
  // new special sits in the cell named second in the move. In the last case the wrapped piece
  // lands on (2,1) and clears the 3x3 square around it. Two of the three matched cells lie in
  // those 9, so 7 are reached, and 3 + 7 = 10 are cleared.
  const WaveCase cases[] = {
      {"three in a row",
       {"R R G R", "G B Y P", "B Y P G"},
       {{2, 0}, {3, 0}},
       3,
       {},
       {},
       3 * score::kMatchedPiece},
      {"four in a row by a vertical swap: striped along the column",
       {"R R G R Y", "B Y R P G", "G B Y G P"},
       {{2, 1}, {2, 0}},
       4,
       {},
       {{{2, 0}, {.special = Special::kStripedColumn}}},
       4 * score::kMatchedPiece + score::kMadeStriped},
      {"four in a column by a horizontal swap: striped along the row",
       {"Y R B", "P R G", "R G Y", "B R P"},
       {{0, 2}, {1, 2}},
       4,
       {},
       {{{1, 2}, {.special = Special::kStripedRow}}},
       4 * score::kMatchedPiece + score::kMadeStriped},
      {"five in a row: multicolour",
       {"R R G R R", "B Y R P G", "G B Y G P"},
       {{2, 1}, {2, 0}},
       5,
       {},
       {{{2, 0}, {.special = Special::kMulticolor}}},
       5 * score::kMatchedPiece + score::kMadeMulticolor},
      {"an L: wrapped on the corner",
       {"R G B Y", "R B Y G", "G R R B", "R Y G P"},
       {{0, 3}, {0, 2}},
       5,
       {},
       {{{0, 2}, {.special = Special::kWrapped}}},
       5 * score::kMatchedPiece + score::kMadeWrapped},
      {"a T: wrapped on the crossing",
       {"G R B Y", "B R Y G", "R G R B", "P R G P"},
       {{1, 3}, {1, 2}},
       5,
       {},
       {{{1, 2}, {.special = Special::kWrapped}}},
       5 * score::kMatchedPiece + score::kMadeWrapped},
      {"a striped piece in the match clears its column",
       {"R R G Y", "B Y R| P", "G B Y G", "P G B Y"},
       {{2, 1}, {2, 0}},
       6,
       {Special::kStripedColumn},
       {},
       3 * score::kMatchedPiece + 3 * score::kReachedPiece},
      {"a wrapped piece in the match clears around it",
       {"G B Y P", "R R Y R+", "Y P B G", "B G P Y"},
       {{2, 1}, {3, 1}},
       10,
       {Special::kWrapped},
       {},
       3 * score::kMatchedPiece + 7 * score::kReachedPiece},
  };
  for (const WaveCase& c : cases) {
    Board board = ParseBoardPicture(c.rows);
    ASSERT_FALSE(board.HasMatch()) << c.name << ": the picture must start still";
    const MoveResult result = board.Swap(c.move);
    ASSERT_TRUE(result.legal) << c.name;
    // Must end the test when it fails, because front() on an empty list is undefined.
    ASSERT_FALSE(result.steps.empty()) << c.name;
    const Step& wave = result.steps.front();
    EXPECT_EQ(wave.cascade, 1) << c.name;
    EXPECT_EQ(static_cast<int>(wave.cleared.size()), c.cleared) << c.name;
    std::vector<Special> fired;
    for (const SpecialFired& f : wave.fired) fired.push_back(f.kind);
    EXPECT_EQ(fired, c.fired) << c.name;
    // Ends the test on a difference in size, since the loop indexes both lists by the expected
    // one.
    ASSERT_EQ(wave.created.size(), c.created.size()) << c.name;
    for (size_t i = 0; i < c.created.size(); ++i) {
      EXPECT_EQ(wave.created[i].cell, c.created[i].cell) << c.name;
      EXPECT_EQ(wave.created[i].piece.special, c.created[i].piece.special) << c.name;
    }
    EXPECT_EQ(wave.score, c.score) << c.name;
  }
}

TEST(BoardRules, MulticolourReachedByAStripedTakesTheCommonestColour) {
  // Blue is the commonest colour left once the row is gone.
  Board board = ParseBoardPicture({"Y R G R| P", "B Y R * G", "B B Y B G", "Y B P Y B"});
  ASSERT_FALSE(board.HasMatch());
  // The swap puts three R in row 0, at x = 1 to 3. The striped one at (3,0) clears column 3 and so
  // reaches the multicolour at (3,1), along with the B at (3,2). Among the pieces left, B has 5, Y
  // 4, G 3 and P 2, so the multicolour takes B.
  const MoveResult result = board.Swap({{2, 1}, {2, 0}});
  ASSERT_TRUE(result.legal);
  const Step& wave = result.steps.front();
  ASSERT_EQ(wave.fired.size(), 2u);
  EXPECT_EQ(wave.fired[0].kind, Special::kStripedColumn);
  EXPECT_EQ(wave.fired[1].kind, Special::kMulticolor);
  EXPECT_EQ(wave.fired[1].colour, 2) << "blue";
  for (const Point p : {Point{0, 1}, Point{0, 2}, Point{1, 2}, Point{1, 3}, Point{4, 3}})
    EXPECT_TRUE(Contains(wave.cleared, p)) << p.x << "," << p.y;
}

struct ComboCase {
  const char* name;
  int row;
  std::string row_text;
  Move move;
  Combination kind;
  int cleared;  // -1: checked by the transformation instead
  int transformed;
};

TEST(BoardRules, Combinations) {
  // The calm board is 5x5 with five pieces of each colour. Two striped pieces clear 5 + 5 - 1 = 9
  // cells; striped and wrapped clear 15 + 15 - 9 = 21. The 5x5 square is centred on the cell moved
  // into, (3,2), so one of its columns falls outside the board and 4 x 5 = 20 cells go. A
  // multicolour takes the five G and itself: 6.
  const ComboCase cases[] = {
      {"striped + striped: row and column",
       1,
       "B Y- P| R G",
       {{1, 1}, {2, 1}},
       Combination::kStripedStriped,
       9,
       0},
      {"striped + wrapped: three rows and three columns",
       2,
       "P R G- B+ Y",
       {{2, 2}, {3, 2}},
       Combination::kStripedWrapped,
       21,
       0},
      {"wrapped + wrapped: the 5x5 square",
       2,
       "P R G+ B+ Y",
       {{2, 2}, {3, 2}},
       Combination::kWrappedWrapped,
       20,
       0},
      {"multicolour + colour: every piece of it",
       0,
       "* G B Y P",
       {{0, 0}, {1, 0}},
       Combination::kMulticolorColour,
       6,
       0},
      {"the multicolour may be the one moved into",
       0,
       "* G B Y P",
       {{1, 0}, {0, 0}},
       Combination::kMulticolorColour,
       6,
       0},
      {"multicolour + striped: the colour turns striped",
       0,
       "* G- B Y P",
       {{0, 0}, {1, 0}},
       Combination::kMulticolorStriped,
       -1,
       4},
      {"multicolour + wrapped: the colour turns wrapped",
       0,
       "* G+ B Y P",
       {{1, 0}, {0, 0}},
       Combination::kMulticolorWrapped,
       -1,
       4},
      {"multicolour + multicolour: the whole board",
       0,
       "* * B Y P",
       {{0, 0}, {1, 0}},
       Combination::kMulticolorMulticolor,
       25,
       0},
  };
  for (const ComboCase& c : cases) {
    Board board = ParseBoardPicture(With(kCalm, c.row, c.row_text));
    const MoveResult result = board.Swap(c.move);
    ASSERT_TRUE(result.legal) << c.name;
    ASSERT_TRUE(result.combination.has_value()) << c.name;
    EXPECT_EQ(*result.combination, c.kind) << c.name;
    const Step& wave = result.steps.front();
    if (c.cleared >= 0) {
      EXPECT_EQ(static_cast<int>(wave.cleared.size()), c.cleared) << c.name;
    }
    // The G that is already special keeps its kind and only the other four are changed, which is
    // why 4 is expected here while five G fire.
    EXPECT_EQ(static_cast<int>(wave.transformed.size()), c.transformed) << c.name;
    for (const Point p : wave.transformed_cells)
      EXPECT_TRUE(Contains(wave.cleared, p)) << c.name << ": a transformed piece fires";
    if (c.transformed > 0) {
      // The multicolour and each of the five greens fire.
      EXPECT_GE(wave.fired.size(), 6u) << c.name;
      EXPECT_GT(wave.cleared.size(), 10u) << c.name;
    }
    EXPECT_GE(wave.score, static_cast<int>(wave.cleared.size()) * score::kReachedPiece) << c.name;
  }
}

TEST(BoardRules, PiecesFallPastHolesAndNewOnesEnterFromAbove) {
  Board board = ParseBoardPicture({"R G B", ". Y P", "Y B B", "B R Y"});
  // Swapping B and Y in column 0 makes B B B in row 2, which empties one cell in each column. The
  // R at (0,0) then drops two rows, past the hole at (0,1), and every column needs one new piece:
  // three in all.
  const MoveResult result = board.Swap({{0, 3}, {0, 2}});
  ASSERT_TRUE(result.legal);
  const Step& wave = result.steps.front();
  auto fell = [&](Point from, Point to) {
    return std::any_of(wave.falls.begin(), wave.falls.end(),
                       [&](const Fall& f) { return f.from == from && f.to == to; });
  };
  EXPECT_TRUE(fell({0, 0}, {0, 2})) << "over the hole";
  EXPECT_TRUE(fell({1, 1}, {1, 2}));
  EXPECT_TRUE(fell({1, 0}, {1, 1}));
  // New pieces are listed among the falls as well, starting at a negative y above the board.
  EXPECT_TRUE(fell({0, -1}, {0, 0})) << "a new piece from above the column";
  EXPECT_EQ(wave.spawned.size(), 3u);
  EXPECT_FALSE(board.IsPlayable({0, 1}));
  EXPECT_TRUE(board.At({0, 1}).empty());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x)
      if (board.IsPlayable({x, y})) {
        EXPECT_FALSE(board.At({x, y}).empty()) << x << "," << y;
      }
}

TEST(BoardRules, FallsMakeCascadesThatScoreMore) {
  Board board = ParseBoardPicture({"G B Y P", "R R P R", "G Y B G", "G P Y B"});
  ASSERT_FALSE(board.HasMatch());
  // The move makes R R R in row 1. Once those are gone, the G at (0,0) drops to (0,1), on top of
  // the G at (0,2) and (0,3), and that column is the second wave.
  const MoveResult result = board.Swap({{2, 1}, {3, 1}});
  ASSERT_TRUE(result.legal);
  ASSERT_GE(result.cascades(), 2);
  const Step& second = result.steps[1];
  EXPECT_EQ(second.cascade, 2);
  std::vector<Point> matched;
  for (const auto& group : second.matches)
    matched.insert(matched.end(), group.begin(), group.end());
  for (const Point p : {Point{0, 1}, Point{0, 2}, Point{0, 3}}) EXPECT_TRUE(Contains(matched, p));
  EXPECT_EQ(second.score % 2, 0);
  // Three pieces at the matched rate, times 2 for the second wave. New pieces can by chance add to
  // the same wave, so this is a lower bound and not an exact score.
  EXPECT_GE(second.score, 2 * 3 * score::kMatchedPiece) << "doubled by its depth";
  int total = 0;
  for (const Step& step : result.steps) total += step.score;
  EXPECT_EQ(result.score, total);
  EXPECT_FALSE(board.HasMatch()) << "the board is still when the move returns";
}

TEST(BoardRules, SameSeedSameGame) {
  auto play = [](uint64_t seed) {
    Board board(8, 8, 6, seed);
    EXPECT_TRUE(board.FillRandom());
    // The log holds the first picture, the score of each move and the last picture, so a
    // difference in the fill, in a score or in the final pieces shows up.
    std::vector<std::string> log = WriteBoardPicture(board);
    for (int i = 0; i < 25; ++i) {
      const auto move = board.Hint();
      if (!move) break;
      log.push_back(std::to_string(board.Swap(*move).score));
    }
    const Rows end = WriteBoardPicture(board);
    log.insert(log.end(), end.begin(), end.end());
    return log;
  };
  EXPECT_EQ(play(42), play(42));
  EXPECT_NE(play(42), play(43));
}

TEST(BoardRules, RandomBoardsStartStillAndPlayable) {
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    // Odd seeds play with five colours, even seeds with six.
    Board board(8, 8, seed % 2 ? 5 : 6, seed);
    ASSERT_TRUE(board.FillRandom()) << seed;
    EXPECT_FALSE(board.HasMatch()) << seed;
    EXPECT_TRUE(board.HasMove()) << seed;
    // After every move the board is still and playable again.
    for (int i = 0; i < 5; ++i) {
      board.Swap(*board.Hint());
      ASSERT_FALSE(board.HasMatch()) << seed;
      // The next round dereferences Hint(), so a board without a move has to end the test here.
      ASSERT_TRUE(board.HasMove()) << seed;
    }
  }
}

TEST(BoardRules, HintIsALegalMoveAndNoneWhenStuck) {
  Board board = ParseBoardPicture(With(kCalm, 0, "R R G R P"));
  const auto hint = board.Hint();
  ASSERT_TRUE(hint.has_value());
  EXPECT_TRUE(board.IsLegal(*hint));
  EXPECT_FALSE(ParseBoardPicture(kCalm).Hint().has_value());
  // Row 4 keeps the calm board's colours, with which no swap makes a match, so the hint has to
  // come from the two specials side by side.
  const auto combo = ParseBoardPicture(With(kCalm, 4, "Y P R- G+ B")).Hint();
  ASSERT_TRUE(combo.has_value());
  EXPECT_EQ(*combo, (Move{{2, 4}, {3, 4}})) << "a combination is the better hint";
}

TEST(BoardRules, ReshuffleOnlyWhenNoMoveIsLeft) {
  Board stuck = ParseBoardPicture(kCalm, 5, 7);
  ASSERT_FALSE(stuck.HasMove());
  const auto colours = ColourCounts(stuck);
  const auto moves = stuck.ReshuffleIfStuck();
  EXPECT_FALSE(moves.empty());
  EXPECT_TRUE(stuck.HasMove());
  EXPECT_FALSE(stuck.HasMatch());
  EXPECT_EQ(ColourCounts(stuck), colours) << "the same pieces, in other cells";
  // Each entry names a piece by its id and the cell it went to, so the entries must agree with the
  // board as it now stands.
  for (const ReshuffleMove& m : moves) EXPECT_EQ(stuck.At(m.to).id, m.id);

  // Small boards run out of moves often: every move that leaves one stuck reshuffles it.
  int reshuffles = 0;
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    Board small(5, 5, 5, seed);
    ASSERT_TRUE(small.FillRandom());
    for (int i = 0; i < 20; ++i) {
      const MoveResult result = small.Swap(*small.Hint());
      // Swap reshuffles by itself when its move leaves the board stuck, and reports the moved
      // pieces in its result; the list is empty when that was not needed.
      reshuffles += result.reshuffle.empty() ? 0 : 1;
      ASSERT_TRUE(small.HasMove()) << seed << "/" << i;
      ASSERT_FALSE(small.HasMatch()) << seed << "/" << i;
    }
  }
  // Without this, the loop would also pass if none of the boards ever got stuck.
  EXPECT_GT(reshuffles, 0);

  Board playable = ParseBoardPicture(With(kCalm, 0, "R R G R P"));
  const Rows before = WriteBoardPicture(playable);
  EXPECT_TRUE(playable.ReshuffleIfStuck().empty());
  EXPECT_EQ(WriteBoardPicture(playable), before);
}

TEST(BoardBombs, TickPerLegalMoveOnly) {
  Board board = ParseBoardPicture({"R R G R", "G B Y P2", "B Y P G"});
  // Exchanging the R and G in column 0 lines up nothing, so the move is refused and the bomb must
  // keep its 2.
  EXPECT_FALSE(board.Swap({{0, 0}, {0, 1}}).legal);
  EXPECT_EQ(board.At({3, 1}).bomb_timer, 2) << "an illegal move does not count";
  const MoveResult first = board.Swap({{2, 0}, {3, 0}});
  ASSERT_TRUE(first.legal);
  ASSERT_EQ(first.bomb_ticks.size(), 1u);
  EXPECT_EQ(first.bomb_ticks[0].timer, 1);
  // The tick is matched to its piece by the cell and id it reports, which holds even if the bomb
  // drops during the move.
  EXPECT_EQ(board.At(first.bomb_ticks[0].cell).id, first.bomb_ticks[0].id);
  EXPECT_FALSE(first.bomb_exploded);
}

TEST(BoardBombs, ExplodedBombStaysAtZeroUntilAContinue) {
  Board board = ParseBoardPicture({"R R G R", "G B Y P1", "B Y P G"});
  // The timer goes from 1 to 0 on this move, which counts as exploded. The piece stays in its
  // cell, so adding time brings it back: 0 + 5 = 5.
  const MoveResult result = board.Swap({{2, 0}, {3, 0}});
  EXPECT_TRUE(result.bomb_exploded);
  EXPECT_EQ(board.ExpiredBombs(), (std::vector<Point>{Point{3, 1}}));
  board.AddToBombTimers(5);
  EXPECT_EQ(board.At({3, 1}).bomb_timer, 5);
  EXPECT_TRUE(board.ExpiredBombs().empty());
}

TEST(BoardBombs, MatchedBombIsDefusedAndReplaced) {
  Board board = ParseBoardPicture({"R R9 G R", "G B Y P", "B Y P G"});
  board.PlaceBombs(1, 9);  // keep one on the board; the one pictured counts
  ASSERT_EQ(board.Bombs().size(), 2u);
  Board one = ParseBoardPicture({"R R9 G R", "G B Y P", "B Y P G"});
  // Read before the swap, because the piece is gone from the board afterwards.
  const uint32_t id = one.At({1, 0}).id;
  // No bomb target: defused and gone.
  MoveResult result = one.Swap({{2, 0}, {3, 0}});
  ASSERT_TRUE(result.legal);
  EXPECT_EQ(result.steps[0].bombs_defused, std::vector<uint32_t>{id});
  EXPECT_TRUE(one.Bombs().empty());
  EXPECT_TRUE(result.bomb_ticks.empty());

  // With a target, every defused bomb comes back on a new piece, which has its full timer.
  Board kept(8, 8, 5, 3);
  ASSERT_TRUE(kept.FillRandom());
  // 500 is far more than the 40 moves played, so no bomb can run out during the loop.
  kept.PlaceBombs(3, 500);
  int replaced = 0;
  for (int i = 0; i < 40; ++i) {
    const MoveResult move = kept.Swap(*kept.Hint());
    ASSERT_EQ(kept.Bombs().size(), 3u) << "move " << i;
    for (const Step& step : move.steps)
      for (const NewPiece& spawned : step.spawned)
        if (spawned.piece.is_bomb) {
          ++replaced;
          // A new bomb may fall further or be matched in a later wave, so it is looked up by id
          // among the bombs that are left. It must still show 500: the move that brings a bomb
          // does not tick it.
          for (const Point p : kept.Bombs())
            if (kept.At(p).id == spawned.piece.id) {
              EXPECT_EQ(kept.At(p).bomb_timer, 500) << "move " << i;
            }
        }
  }
  // Makes sure the loop really saw a bomb come back, as the timer check is skipped when none does.
  EXPECT_GT(replaced, 0);
}

TEST(BoardBonus, PreWinBonusesFire) {
  Board board = ParseBoardPicture(kCalm);
  const MoveResult striped = board.FireBonusStriped();
  ASSERT_TRUE(striped.legal);
  ASSERT_EQ(striped.steps[0].transformed.size(), 1u);
  EXPECT_TRUE(IsStriped(striped.steps[0].fired.at(0).kind));
  // Whether the stripe runs along the row or the column, it crosses five cells of this board.
  EXPECT_GE(striped.steps[0].cleared.size(), 5u);
  EXPECT_GT(striped.score, 0);

  Board specials = ParseBoardPicture(With(kCalm, 2, "P R- G B+ Y"));
  const MoveResult all = specials.FireAllSpecials();
  ASSERT_TRUE(all.legal);
  // The row stripe at (1,2) also runs over the wrapped piece at (3,2), yet each of the two fires
  // once.
  EXPECT_EQ(all.steps[0].fired.size(), 2u);
  EXPECT_FALSE(ParseBoardPicture(kCalm).FireAllSpecials().legal) << "no specials, nothing fires";
  EXPECT_FALSE(ParseBoardPicture({"* *"}).FireBonusStriped().legal) << "no plain piece";
}

}  // namespace
}  // namespace tb::board
