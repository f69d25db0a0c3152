#pragma once

// The vocabulary of the board's rules, shared by the rules, the level controller and the board's
// view. Nothing here draws: a resolved move is a list of plain records that a view plays back.
//
// Coordinates: x is the column (0 at the left), y the row (0 at the top); pieces fall towards
// larger y. A piece keeps its `id` while it moves, so a view can follow one sprite from a fall
// to a match. Events of one move, in the order a view shows them:
//   MoveResult.legal == false  the two pieces swap and swap back; nothing else changed.
//   MoveResult.combination     two specials (or a multicolour and any piece) were swapped into
//                              each other and fire together in the first step.
//   MoveResult.steps           one step per wave: matched groups, the specials that fired and the
//                              cells they emptied, the specials created, then falls and new
//                              pieces. Step i has cascade depth i + 1.
//   MoveResult.bomb_ticks      the time bombs' counters after the move; an entry at 0 exploded.
//   MoveResult.weed_grew       no weed was cleared by the move, so the weed took a piece's cell.
//   MoveResult.reshuffle       the board had no move left and its pieces were moved around.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tb::board {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(Point, Point) = default;
};

// Colours are 0..kMaxColours-1; pictures write them R G B Y P O.
inline constexpr int kMaxColours = 6;
inline constexpr int kNoColour = -1;

enum class Special : uint8_t {
  kNone,
  kStripedRow,     // fires along its row
  kStripedColumn,  // fires along its column
  kWrapped,        // fires on the 3×3 square around it
  kMulticolor,     // has no colour; swapped, it clears every piece of the other's colour
};

inline bool IsStriped(Special s) {
  return s == Special::kStripedRow || s == Special::kStripedColumn;
}

struct Piece {
  uint32_t id = 0;  // 0: the cell is empty
  int8_t colour = kNoColour;
  Special special = Special::kNone;
  bool is_bomb = false;
  bool is_item = false;    // has no colour; leaves the board at the bottom of its column
  int16_t bomb_timer = 0;  // moves left before the bomb goes off; 0 once it has

  bool empty() const { return id == 0; }
};

// What a cell holds besides its piece. These stay where they are while pieces fall.
enum class Blocker : uint8_t {
  kNone,
  kCrate,  // fills the cell instead of a piece
  kWeed,   // fills the cell instead of a piece, and spreads
};

struct CellState {
  uint8_t jelly = 0;    // layers under the piece, 0..2
  uint8_t ice = 0;      // layers over the piece, 0..2; an iced piece is pinned and has no colour
  bool locked = false;  // the piece is pinned until it is matched or reached
  Blocker blocker = Blocker::kNone;

  // A pinned cell keeps its piece (or its blocker) while others fall past it.
  bool pinned() const { return ice > 0 || locked || blocker != Blocker::kNone; }
};

// One layer taken off a cell in a step.
enum class Layer : uint8_t { kJelly, kIce, kLock, kCrate, kWeed };

struct LayerHit {
  Point cell;
  Layer layer = Layer::kJelly;
  int left = 0;  // layers of that kind still on the cell
};

struct Move {
  Point a;
  Point b;
  friend bool operator==(Move, Move) = default;
};

// Two specials swapped into each other (or a multicolour with anything).
enum class Combination : uint8_t {
  kStripedStriped,        // row and column through the target cell
  kStripedWrapped,        // three rows and three columns around the target cell
  kWrappedWrapped,        // the 5×5 square around the target cell
  kMulticolorColour,      // every piece of the other piece's colour
  kMulticolorStriped,     // every piece of the striped one's colour turns striped and fires
  kMulticolorWrapped,     // every piece of the wrapped one's colour turns wrapped and fires
  kMulticolorMulticolor,  // the whole board
};

struct SpecialCreated {
  Point cell;
  Piece piece;
};

// A special that fired, where, and the cells its effect reached (itself included).
struct SpecialFired {
  Point cell;
  Special kind = Special::kNone;
  int colour = kNoColour;
  std::vector<Point> reached;
};

// A piece moving down in its column; `from.y` is negative for a new piece entering from above.
struct Fall {
  Point from;
  Point to;
  uint32_t id = 0;
};

struct NewPiece {
  Point cell;
  Piece piece;
};

struct Step {
  int cascade = 1;                          // 1 for the move's own wave
  std::vector<std::vector<Point>> matches;  // each group of matched cells
  std::vector<Piece> transformed;           // pieces turned special by a multicolour combination
  std::vector<Point> transformed_cells;
  std::vector<SpecialFired> fired;
  std::vector<Point> cleared;  // every cell emptied by this step
  std::vector<SpecialCreated> created;
  std::vector<uint32_t> bombs_defused;           // ids of time bombs cleared before they went off
  std::vector<LayerHit> hits;                    // jelly, ice, locks, crates and weed taken off
  std::array<int16_t, kMaxColours> collected{};  // pieces of each colour emptied
  std::vector<NewPiece> items_out;               // items that left at the bottom (after the falls)
  std::vector<Fall> falls;                       // existing pieces, then new ones
  std::vector<NewPiece> spawned;
  int score = 0;  // already multiplied by the cascade depth
};

struct BombTick {
  Point cell;
  uint32_t id = 0;
  int timer = 0;  // after the tick; 0 means it exploded
};

struct ReshuffleMove {
  Point from;
  Point to;
  uint32_t id = 0;
};

struct MoveResult {
  bool legal = false;
  Move move;
  std::optional<Combination> combination;
  std::vector<Step> steps;
  std::vector<BombTick> bomb_ticks;
  bool bomb_exploded = false;
  std::optional<NewPiece> weed_grew;     // the cell the weed took, and the piece it replaced
  std::vector<ReshuffleMove> reshuffle;  // empty unless the board had to be reshuffled
  int score = 0;

  int cascades() const { return static_cast<int>(steps.size()); }
};

}  // namespace tb::board
