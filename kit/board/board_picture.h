#pragma once

// Boards written as text, one string a row, top row first. Cells are separated by blanks:
//   R G B Y P O   a plain piece of colour 0..5
//   *             a multicolour
//   .             a hole
//   _             a playable cell without a piece
//   &             an item
//   #             a crate
//   %             weed
// A colour letter may be followed by "-" (striped, firing along its row), "|" (striped, along
// its column), "+" (wrapped) and by a number (a time bomb with that many moves left): "R-",
// "G+", "B7". Then, on any cell but a hole: "^" per layer of ice, "@" for a lock (both need a
// piece) and "~" per layer of jelly: "R^^", "G@~", "_~~", "#~". A row without blanks takes one
// character a cell ("RGBYP").

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/board/board.h"

namespace tb::board {

class BadPicture : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Throws BadPicture naming the row and the cell that could not be read, or uneven rows.
Board ParseBoardPicture(const std::vector<std::string>& rows, int colours = 5, uint64_t seed = 1);

// The picture of a board in the form above, cells separated by one blank.
std::vector<std::string> WriteBoardPicture(const Board& board);

}  // namespace tb::board
