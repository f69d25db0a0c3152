/*
 * Converts between rows of text and a board, in both directions. Parsing splits every row into
 * cell tokens, checks that they form a rectangle, then builds the board and reads each token from
 * left to right: the piece first, then its suffixes, then the layers on the cell. Writing walks
 * the cells in the same order and puts out the same characters. Both directions share one string
 * of colour letters.
 */
#include "kit/board/board_picture.h"

#include <string_view>

namespace tb::board {
namespace {

// A letter's position is its colour number, so B stands for 2. Reordering the string changes the
// meaning of existing pictures.
constexpr std::string_view kLetters = "RGBYPO";

// Splits a row into cells. Without a blank, "RGB" gives three tokens; with blanks, a run of them
// counts as one separator. No token is ever empty, which lets the parser read token[0] unchecked.
std::vector<std::string> Tokens(const std::string& row) {
  std::vector<std::string> tokens;
  if (row.find(' ') == std::string::npos) {
    for (const char c : row) tokens.emplace_back(1, c);
    return tokens;
  }
  size_t i = 0;
  while (i < row.size()) {
    while (i < row.size() && row[i] == ' ') ++i;
    const size_t start = i;
    while (i < row.size() && row[i] != ' ') ++i;
    if (i > start) tokens.push_back(row.substr(start, i - start));
  }
  return tokens;
}

}  // namespace

Board ParseBoardPicture(const std::vector<std::string>& rows, int colours, uint64_t seed) {
  if (rows.empty() || rows.size() > static_cast<size_t>(Board::kMaxSide))
    throw BadPicture("a board picture has 1 to 8 rows");
  std::vector<std::vector<std::string>> cells;
  for (const std::string& row : rows) cells.push_back(Tokens(row));
  const size_t width = cells.front().size();
  // The first row sets the width the others are held to: with widths 5, 4, 5 the error names row
  // 1. An empty first row gives width 0 and fails here, before a board is built.
  for (size_t y = 0; y < cells.size(); ++y)
    if (cells[y].size() != width || width == 0 || width > static_cast<size_t>(Board::kMaxSide))
      throw BadPicture("row " + std::to_string(y) + " has " + std::to_string(cells[y].size()) +
                       " cells; every row needs the same number, 1 to 8");
  Board board(static_cast<int>(width), static_cast<int>(cells.size()), colours, seed);
  for (int y = 0; y < board.height(); ++y)
    for (int x = 0; x < board.width(); ++x) {
      const std::string& token = cells[y][x];
      auto bad = [&] {
        return BadPicture("row " + std::to_string(y) + ", cell " + std::to_string(x) + ": \"" +
                          token + "\" is not a piece");
      };
      const Point p{x, y};
      // Only a bare "." is a hole. A token such as ".~" falls through to the colour letters and is
      // rejected there.
      if (token == ".") {
        board.SetHole(p);
        continue;
      }
      Piece piece;
      Blocker blocker = Blocker::kNone;
      bool has_piece = true;
      // Index of the next unread character. The first one picks the branch, and whatever a branch
      // leaves unread must be a layer mark.
      size_t i = 1;
      if (token[0] == '_') {
        has_piece = false;
      } else if (token[0] == '#' || token[0] == '%') {
        has_piece = false;
        blocker = token[0] == '#' ? Blocker::kCrate : Blocker::kWeed;
      } else if (token[0] == '&') {
        piece.is_item = true;
      } else if (token[0] == '*') {
        piece.special = Special::kMulticolor;
      } else {
        const size_t colour = kLetters.find(token[0]);
        // Letters beyond the board's own colours are refused too: with 5 colours, O (number 5) is
        // bad.
        if (colour == std::string_view::npos || static_cast<int>(colour) >= colours) throw bad();
        piece.colour = static_cast<int8_t>(colour);
        if (i < token.size() && (token[i] == '-' || token[i] == '|' || token[i] == '+')) {
          piece.special = token[i] == '-'   ? Special::kStripedRow
                          : token[i] == '|' ? Special::kStripedColumn
                                            : Special::kWrapped;
          ++i;
        }
        if (i < token.size() && token[i] >= '0' && token[i] <= '9') {
          int timer = 0;
          for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
            // Tested before the next digit is added, so the timer cannot pass 9999 and fits
            // int16_t. "B12345" fails at the 5, because 1234 is already above 999.
            if (timer > 999) throw bad();
            timer = timer * 10 + (token[i] - '0');
          }
          piece.is_bomb = true;
          piece.bomb_timer = static_cast<int16_t>(timer);
        }
      }
      int ice = 0;
      int jelly = 0;
      bool locked = false;
      // The conditions fix the order as ice, lock, jelly, with at most two of ice, one lock and
      // two of jelly. "R^^@~" passes, while "R@^" and "R~@" throw. Jelly alone needs no piece, so
      // "#~" is fine.
      for (; i < token.size(); ++i) {
        if (token[i] == '^' && has_piece && ice < 2 && !locked && jelly == 0) {
          ++ice;
        } else if (token[i] == '@' && has_piece && !locked && jelly == 0) {
          locked = true;
        } else if (token[i] == '~' && jelly < 2) {
          ++jelly;
        } else {
          throw bad();
        }
      }
      if (has_piece) board.Place(p, piece);
      if (blocker != Blocker::kNone) board.SetBlocker(p, blocker);
      board.SetIce(p, ice);
      board.SetLocked(p, locked);
      board.SetJelly(p, jelly);
    }
  return board;
}

std::vector<std::string> WriteBoardPicture(const Board& board) {
  std::vector<std::string> rows;
  for (int y = 0; y < board.height(); ++y) {
    std::string row;
    for (int x = 0; x < board.width(); ++x) {
      if (x > 0) row += ' ';
      const Point p{x, y};
      const Piece& piece = board.At(p);
      if (!board.IsPlayable(p)) {
        row += '.';
        continue;
      }
      const CellState& state = board.StateAt(p);
      // Blockers are tested before the empty piece, since a crate or weed fills the cell in place
      // of a piece and would otherwise be written as "_".
      if (state.blocker != Blocker::kNone) {
        row += state.blocker == Blocker::kCrate ? '#' : '%';
      } else if (piece.empty()) {
        row += '_';
      } else if (piece.is_item) {
        row += '&';
      } else if (piece.special == Special::kMulticolor) {
        row += '*';
      } else {
        // Items and multicolours have no colour (-1), so they must be handled by the branches
        // above before this lookup.
        row += kLetters[piece.colour];
        if (piece.special == Special::kStripedRow) row += '-';
        if (piece.special == Special::kStripedColumn) row += '|';
        if (piece.special == Special::kWrapped) row += '+';
      }
      // Timer, ice, lock and jelly go out in the order the parser expects them. A layer count of 0
      // appends nothing.
      if (piece.is_bomb) row += std::to_string(piece.bomb_timer);
      row.append(state.ice, '^');
      if (state.locked) row += '@';
      row.append(state.jelly, '~');
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace tb::board
