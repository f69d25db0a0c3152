// The rules of jelly, ice, crates, locks, weed and items, as text boards: a board before a move
// and the board once it is still again. Cells that hold a piece the move brought in from above
// read "?" (followed by their cell's marks), since their colour is the random source's.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "kit/board/board.h"
#include "kit/board/board_picture.h"

namespace tb::board {
namespace {

using Rows = std::vector<std::string>;

// The still board after `result`, new pieces written as "?".
Rows Settled(const Board& board, const MoveResult& result) {
  // New pieces are known by id, not by cell, because a piece can fall further after it enters. The
  // id of one that came in and was cleared again by a later step stays in the set and matches no
  // cell.
  std::set<uint32_t> spawned;
  for (const Step& step : result.steps)
    for (const NewPiece& piece : step.spawned) spawned.insert(piece.piece.id);
  Rows rows = WriteBoardPicture(board);
  for (int y = 0; y < board.height(); ++y) {
    std::string row;
    size_t start = 0;
    for (int x = 0; x < board.width(); ++x) {
      // Tokens vary in length ("G", "R-", "B~") with one space between them, so x is no offset
      // into the text. The last token has no space after it: find returns npos and the minimum
      // turns that into the row's length.
      const size_t end = std::min(rows[y].find(' ', start), rows[y].size());
      std::string token = rows[y].substr(start, end - start);
      const Piece& piece = board.At({x, y});
      // The id counts only where the cell holds a piece; a cell without one keeps its token as
      // written.
      if (!piece.empty() && spawned.count(piece.id)) {
        // Keep the cell's own marks, drop the piece's letter and its specials.
        const size_t marks = token.find_first_of("^@~");
        // "R-~" becomes "?~" and a bare "G" becomes "?".
        token = "?" + (marks == std::string::npos ? std::string() : token.substr(marks));
      }
      row += (x ? " " : "") + token;
      start = end + 1;
    }
    rows[y] = row;
  }
  return rows;
}

// Rows run from the top down and cells are {x, y}, so {{2, 2}, {3, 2}} on a row 2 of "R R G R Y"
// swaps the G with the R to its right and lines up three reds in columns 0 to 2.
struct RuleCase {
  const char* name;
  Rows before;
  Move move;
  Rows after;
};

// A failed ASSERT returns from this function only, so the later cases of a table still run.
void Check(const RuleCase& c) {
  Board board = ParseBoardPicture(c.before);
  ASSERT_FALSE(board.HasMatch()) << c.name << ": the picture must start still";
  const MoveResult result = board.Swap(c.move);
  ASSERT_TRUE(result.legal) << c.name;
  // A reshuffle would rearrange the pieces for a reason of its own, and the board after the move
  // would no longer show the rule under test.
  ASSERT_TRUE(result.reshuffle.empty()) << c.name << ": give the picture a spare move";
  EXPECT_EQ(Settled(board, result), c.after) << c.name;
}

// A red three in row 2 made by swapping (2,2) and (3,2); the blockers sit around it.
TEST(BoardBlockers, LayersAroundAMatch) {
  // In the crate case the match empties (0,2) and the crate beside it empties (0,3). The Y and B
  // above drop two cells and two new pieces enter, so column 0 reads ? ? Y B from the top. In the
  // last weed case (2,0) is the weed's only neighbour that is not locked, so where it grows does
  // not hang on chance.
  const RuleCase cases[] = {
      {"ice next to the match loses its only layer and its piece is free",
       {"Y P B G B", "B G Y P B", "R R G R Y", "G^ B P Y B"},
       {{2, 2}, {3, 2}},
       {"? ? ? G B", "Y P B P B", "B G Y G Y", "G B P Y B"}},
      {"two layers of ice lose one",
       {"Y P B G B", "B G Y P B", "R R G R Y", "G^^ B P Y B"},
       {{2, 2}, {3, 2}},
       {"? ? ? G B", "Y P B P B", "B G Y G Y", "G^ B P Y B"}},
      {"ice two cells away is untouched, and so is ice diagonally next to the match",
       {"Y P B G B", "B G Y P B", "R R G R Y", "G B P Y^ B"},
       {{2, 2}, {3, 2}},
       {"? ? ? G B", "Y P B P B", "B G Y G Y", "G B P Y^ B"}},
      {"a crate next to the match breaks and the pieces above fill its cell",
       {"Y P B G B", "B G Y P B", "R R G R Y", "# B P Y B"},
       {{2, 2}, {3, 2}},
       {"? ? ? G B", "? P B P B", "Y G Y G Y", "B B P Y B"}},
      {"weed next to the match breaks like a crate, and a move that breaks some does not grow",
       {"Y P B G B", "B G Y P B", "R R G R Y", "% B P Y B"},
       {{2, 2}, {3, 2}},
       {"? ? ? G B", "? P B P B", "Y G Y G Y", "B B P Y B"}},
      {"jelly under matched pieces loses a layer each",
       {"Y P B G B", "B G Y P B", "R~~ R~ G R Y", "G B P Y B"},
       {{2, 2}, {3, 2}},
       {"? ? ? G B", "Y P B P B", "B~ G Y G Y", "G B P Y B"}},
      {"jelly under a piece that only moves stays in its cell",
       {"Y P B G~ B", "B G Y P B", "R R G R Y", "G B P Y B"},
       {{2, 2}, {3, 2}},
       {"? ? ? G~ B", "Y P B P B", "B G Y G Y", "G B P Y B"}},
      {"a locked piece matched in place keeps its cell and loses its lock",
       {"Y P B G B", "B G Y P B", "R@ R G R Y", "G B P Y B"},
       {{2, 2}, {3, 2}},
       {"Y ? ? G B", "B P B P B", "R G Y G Y", "G B P Y B"}},
      {"a locked piece matched loses its jelly too",
       {"Y P B G B", "B G Y P B", "R@~ R G R Y", "G B P Y B"},
       {{2, 2}, {3, 2}},
       {"Y ? ? G B", "B P B P B", "R G Y G Y", "G B P Y B"}},
      {"pieces fall past a pinned cell, and new ones enter past it from above",
       {"Y^ P B G B", "B G Y P B", "R R G R Y", "G B P Y B"},
       {{2, 2}, {3, 2}},
       {"Y^ ? ? G B", "? P B P B", "B G Y G Y", "G B P Y B"}},
      {"weed that no move broke takes a plain piece next to it (not a locked one)",
       {"Y P B % B@", "B G Y P@ B", "R R G R Y", "G B P Y B"},
       {{2, 2}, {3, 2}},
       {"? ? % % B@", "Y P B P@ B", "B G Y G Y", "G B P Y B"}},
  };
  for (const RuleCase& c : cases) Check(c);
}

// In the first case the swap brings the striped R to (2,2), where the match sets it off along row
// 2: G goes, Y^ becomes Y and stays, and the crate breaks. In the last case column 1 gets two new
// pieces, one for the matched R and one for the item that dropped into its place and left.
TEST(BoardBlockers, SpecialsHitWhatTheyReach) {
  const RuleCase cases[] = {
      {"a striped row takes the ice off a piece and leaves the piece, and breaks a crate",
       {"P Y B G Y P", "G B Y P B G", "R R G R- Y^ #", "Y B P Y G B"},
       {{2, 2}, {3, 2}},
       {"? ? ? ? Y ?", "P Y B G B P", "G B Y P Y G", "Y B P Y G B"}},
      {"a striped row passes an item without clearing it",
       {"Y P B G Y", "B G Y P B", "R R G R- &", "G B P Y G"},
       {{2, 2}, {3, 2}},
       {"? ? ? ? Y", "Y P B G B", "B G Y P &", "G B P Y G"}},
      {"an item that falls into the bottom cell of its column leaves the board",
       {"Y P B G", "B G Y P", "G & P Y", "R R G R"},
       {{2, 3}, {3, 3}},
       {"? ? ? G", "Y ? B P", "B P Y Y", "G G P G"}},
  };
  for (const RuleCase& c : cases) Check(c);
}

// Plays hinted moves on ten seeded boards and keeps its own count of the items that leave, taken
// from the steps, to hold against the board's totals after each move.
TEST(BoardBlockers, ItemsKeepComingUntilAllAreDown) {
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    Board board(7, 7, 5, seed);
    ASSERT_TRUE(board.FillRandom());
    board.PlaceItems(2, 5);
    ASSERT_EQ(board.items_left(), 5);
    int out = 0;
    // The cap ends the loop even if an item never gets down; the checks after the loop then fail
    // for that seed.
    for (int move = 0; move < 150 && board.items_left() > 0; ++move) {
      // The hint is used unchecked, so a still board must have a legal move as long as items are
      // left.
      const MoveResult result = board.Swap(*board.Hint());
      for (const Step& step : result.steps) out += static_cast<int>(step.items_out.size());
      // items_left() also counts items yet to enter, so those are taken off first. With one out, 5
      // - 1 - 2 = 2 are still to come, and items_left() may be 4 at most.
      const int on_board = board.items_left() - std::max(0, 5 - out - 2);
      ASSERT_LE(on_board, 2) << seed << "/" << move;
      ASSERT_EQ(board.items_out(), out);
      ASSERT_FALSE(board.HasMatch());
    }
    EXPECT_EQ(out, 5) << "seed " << seed << ": every item came and left";
    EXPECT_EQ(board.items_left(), 0);
  }
}

// Pinned cells refuse to be swapped; a move that would need them is illegal.
TEST(BoardBlockers, PinnedCellsCannotBeSwapped) {
  // Without its blocker each row would become R R R by this swap, so only the blocker can make the
  // move illegal. In the last case both swapped cells are free and the ice sits on the second R of
  // the line.
  const struct {
    const char* name;
    Rows rows;
    Move move;
  } cases[] = {
      {"an iced piece", {"R R G^ R", "G B Y P"}, {{2, 0}, {3, 0}}},
      {"an iced piece as the target", {"R R G R^", "G B Y P"}, {{2, 0}, {3, 0}}},
      {"a locked piece", {"R R G@ R", "G B Y P"}, {{2, 0}, {3, 0}}},
      {"a crate", {"R R # R", "G B Y P"}, {{2, 0}, {3, 0}}},
      {"weed", {"R R % R", "G B Y P"}, {{2, 0}, {3, 0}}},
      {"an iced piece has no colour for a match", {"R R^ G R", "G B Y P"}, {{2, 0}, {3, 0}}},
  };
  for (const auto& c : cases) {
    Board board = ParseBoardPicture(c.rows);
    EXPECT_FALSE(board.IsLegal(c.move)) << c.name;
    // A refused swap must leave the board as it was, marks included, so the whole picture is
    // compared and not just the two cells.
    const Rows before = WriteBoardPicture(board);
    EXPECT_FALSE(board.Swap(c.move).legal) << c.name;
    EXPECT_EQ(WriteBoardPicture(board), before) << c.name;
  }
  // A locked piece still counts for a line another swap makes.
  EXPECT_TRUE(ParseBoardPicture({"R@ R G R", "G B Y P"}).IsLegal({{2, 0}, {3, 0}}));
}

}  // namespace
}  // namespace tb::board
