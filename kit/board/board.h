#pragma once

// The rules of the board, without drawing (the vocabulary is in kit/board/board_types.h, the
// scoring in kit/board/board_score.h).
//
//  - A board is at most 8×8 cells; a cell is a hole (never holds a piece) or playable.
//  - A move swaps two neighbouring pieces. It is legal when it makes three or more of one colour
//    in a row or column through either cell, when both pieces are specials (striped or wrapped),
//    or when one of them is a multicolour. An illegal move changes nothing.
//  - Matched pieces are emptied; a special among them fires, and every special its effect
//    reaches fires too, once each. A match of four makes a striped piece (firing along the line
//    of the swap that made it; a four made by a cascade fires across its run), five in a line a
//    multicolour, an L or T shape a wrapped piece. The new special sits on the swapped cell when
//    that cell belongs to the match, else in the middle of the run (the corner of an L or T).
//  - A multicolour reached by another special clears the colour most common on the board.
//  - Pieces fall straight down their column, passing holes; new pieces enter from above the
//    column's top playable cell, coloured by the board's seeded random source. Matches made by
//    falls resolve as further steps (cascades) until the board is still.
//  - After each legal move every time bomb counts one down; a bomb reaching 0 explodes (the move
//    result says so; the bomb stays on the board with its timer at 0). A bomb that is matched or
//    cleared is defused, and while the level asks for bombs a defused one is replaced by a bomb
//    on a new piece, which starts counting with the next move.
//  - When the still board has no legal move left it is reshuffled: the same pieces in other
//    cells, with no match and at least one move (pinned pieces and items stay where they are).
//  - Blockers stay in their cells while pieces fall straight past them (a cell's CellState):
//    - jelly lies under a piece, one or two layers: each time the piece on it is emptied, or its
//      lock broken, one layer goes;
//    - ice covers a piece with one or two layers: the piece cannot be swapped, does not fall and
//      has no colour for matches; a match next to it or a special reaching it takes one layer a
//      step, and once the last is gone the piece is free (and may match at once);
//    - a crate fills a cell instead of a piece; a match next to it or a special reaching it
//      breaks it;
//    - a locked piece cannot be swapped and does not fall but keeps its colour: matched in place
//      or reached by a special its lock breaks and the piece stays (a special that match would
//      make on that cell is not made);
//    - weed fills a cell and breaks like a crate; after a move that broke none of it, the weed
//      takes the cell of one plain piece next to it (chosen by the seeded source).
//  - Items have no colour and nothing clears them; they swap and fall like pieces, and an item in
//    the lowest cell its column lets pieces reach leaves the board. While the level has items
//    still to bring, the board keeps its number of them: a new piece from above becomes one.
// The same seed and the same moves give the same board, everywhere.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "kit/board/board_random.h"
#include "kit/board/board_types.h"

namespace tb::board {

class Board {
 public:
  static constexpr int kMaxSide = 8;
  static constexpr int kDefaultSide = 8;

  // An empty board: every cell playable, no pieces. 1 ≤ width, height ≤ kMaxSide; 1 ≤ colours
  // ≤ kMaxColours.
  Board(int width, int height, int colours, uint64_t seed);

  int width() const { return width_; }
  int height() const { return height_; }
  int colours() const { return colours_; }

  bool Contains(Point p) const { return p.x >= 0 && p.y >= 0 && p.x < width_ && p.y < height_; }
  bool IsPlayable(Point p) const { return Contains(p) && playable_[Index(p)]; }
  // The piece in a cell; an empty piece for holes, empty cells and points outside.
  const Piece& At(Point p) const;
  int playable_count() const;

  // --- setting up ---
  void SetHole(Point p);
  // Puts a piece in a playable cell (a new id is given to it); for pictures and tests.
  void Place(Point p, Piece piece);
  // Fills every playable cell with plain pieces so that nothing matches and at least one move
  // exists. False when the shape allows no such board (after many tries).
  bool FillRandom();
  // Puts `count` time bombs with `timer` moves on distinct plain pieces, and keeps that many
  // on the board from now on. Fewer when the board has fewer plain pieces.
  void PlaceBombs(int count, int timer);
  // Blockers, for level set-up (before FillRandom, which deals pieces under ice and locks too)
  // and pictures. Layers are clamped to 0..2; a crate or weed empties the cell's piece and
  // takes its ice and lock.
  void SetJelly(Point p, int layers);
  void SetIce(Point p, int layers);
  void SetLocked(Point p, bool locked);
  void SetBlocker(Point p, Blocker blocker);
  // Turns `at_once` plain pieces of the top movable cells into items, and keeps that many on the
  // board until `total` have been brought down.
  void PlaceItems(int at_once, int total);

  // --- questions ---
  // None for holes and points outside.
  const CellState& StateAt(Point p) const;
  // Jelly layers left on the whole board.
  int jelly_left() const;
  int items_out() const { return items_out_; }
  // Items on the board and still to come.
  int items_left() const;
  bool IsLegal(Move move) const;
  bool HasMove() const;
  bool HasMatch() const;
  // What a hint should care about besides long lines (kit/board/board_goals.h fills it in from
  // a level's goals).
  struct HintFocus {
    int collect_colour = kNoColour;  // matching pieces of this colour
    bool jelly = false;              // matching pieces on jelly
    bool items = false;              // bringing items down
    bool blockers = false;           // matching next to ice, crates and weed, and locked pieces
  };
  // A legal move, preferring combinations, then longer lines and what the focus asks for (the
  // first such move, top row first, on a tie); none when there is none.
  std::optional<Move> Hint() const { return Hint(HintFocus{}); }
  std::optional<Move> Hint(const HintFocus& focus) const;

  // --- playing ---
  // Resolves a move with all its cascades, ticks the bombs, and reshuffles when no move is left.
  MoveResult Swap(Move move);
  // Pre-win bonus: a random plain piece turns striped and fires, with its cascades.
  // Not legal (nothing happened) when the board holds no plain piece.
  MoveResult FireBonusStriped();
  // Pre-win finish: every special on the board fires, with the cascades.
  MoveResult FireAllSpecials();
  // A boost: a random plain piece turns into `special`; where, or none without a plain piece.
  std::optional<Point> ConvertRandomPiece(Special special);
  // The same on a chosen cell; false (nothing changed) unless it holds a plain, free piece.
  bool ConvertPiece(Point p, Special special);
  // A boost: the 3×3 square around `centre` is emptied, with the cascades. Not legal when the
  // centre is not a playable cell.
  MoveResult ExplodeArea(Point centre);
  // Reshuffles when no move is left; the moves made (empty when none was needed or possible).
  std::vector<ReshuffleMove> ReshuffleIfStuck();

  // --- time bombs ---
  std::vector<Point> Bombs() const;
  // Bombs whose timer has run out (below 1).
  std::vector<Point> ExpiredBombs() const;
  // Adds `moves` to the timer of every bomb (a continue).
  void AddToBombTimers(int moves);
  void SetBombTimer(Point p, int timer);

 private:
  static constexpr int kCells = kMaxSide * kMaxSide;
  struct Run {
    Point start;
    bool horizontal = true;
    int length = 0;
    int colour = kNoColour;
  };
  struct Group {
    std::vector<int> runs;
  };
  struct Creation {
    Point cell;
    Special special = Special::kNone;
    int colour = kNoColour;
  };

  int Index(Point p) const { return p.y * kMaxSide + p.x; }
  bool Movable(Point p) const { return IsPlayable(p) && !state_[Index(p)].pinned(); }
  // A plain piece a boost, a bomb or the weed may take: not special, bomb, item or pinned.
  bool IsPlainFree(Point p) const;
  // Whether a special's reach touches the cell: a piece or a blocker.
  bool Reachable(Point p) const;
  void Hit(Point p);
  void TakeJelly(Point p);
  bool ItemsLeave(Step& step);
  void GrowWeed(MoveResult& result);
  Piece& Cell(Point p) { return cells_[Index(p)]; }
  int ColourAt(Point p) const;
  int ColourAfterSwap(Point p, Move move) const;
  int LineThrough(Point p, Move move) const;  // longest line through p after the move
  // What the focus finds in the lines of three or more through p after the move.
  int FocusValue(Point p, Move move, const HintFocus& focus) const;
  bool Neighbours(Move move) const;
  Piece MakePiece(int colour);

  void FindRuns();
  void GroupRuns();
  Creation CreationFor(const Group& group, const Move* swap) const;

  // One step of a resolution. Marks are collected first, then emptied at once.
  void BeginStep(int cascade);
  void Mark(Point p, bool matched);
  void FireQueued();
  void FireOne(Point p, Special kind, int colour);
  void FinishStep(MoveResult& result, std::vector<Creation>& creations, int bonus);
  void ApplyCombination(Move move, MoveResult& result);
  bool MatchStep(MoveResult& result, const Move* swap);
  void Cascade(MoveResult& result);
  void Gravity(Step& step);
  void TickBombs(MoveResult& result);
  int MostCommonColour() const;
  bool Reshuffle(std::vector<ReshuffleMove>& moves);

  int width_;
  int height_;
  int colours_;
  BoardRandom random_;
  uint32_t next_id_ = 1;
  int bomb_target_ = 0;
  int bomb_timer_ = 0;
  std::array<Piece, kCells> cells_{};
  std::array<bool, kCells> playable_{};
  std::array<CellState, kCells> state_{};
  int item_target_ = 0;
  int items_to_come_ = 0;
  int items_out_ = 0;
  bool weed_broken_ = false;

  // Scratch of the resolution, kept to avoid allocating per move.
  std::vector<Run> runs_;
  std::vector<Group> groups_;
  std::array<int16_t, kCells> row_run_{};
  std::array<int16_t, kCells> column_run_{};
  std::array<bool, kCells> marked_{};
  std::array<bool, kCells> fired_{};
  std::array<bool, kCells> hit_{};
  std::vector<Point> queue_;
  Step* step_ = nullptr;
  int step_score_ = 0;
};

}  // namespace tb::board
