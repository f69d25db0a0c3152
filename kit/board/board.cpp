#include "kit/board/board.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "kit/board/board_score.h"

namespace tb::board {
namespace {

const Piece kEmptyPiece{};
const CellState kNoState{};
constexpr Point kSides[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int kFillTries = 200;
constexpr int kReshuffleTries = 200;
// A cascade cannot go on for ever on a finite random source, but a bound keeps a broken
// refill from hanging the game.
constexpr int kMaxCascades = 200;

// The answer does not depend on the order of the two pieces, so callers get the same result before
// and after the swap. A multicolour piece combines with anything, even a plain piece; other pairs
// need two specials, and nullopt means the swap must make a line instead.
std::optional<Combination> CombinationOf(const Piece& moved, const Piece& other) {
  const bool moved_multi = moved.special == Special::kMulticolor;
  const bool other_multi = other.special == Special::kMulticolor;
  if (moved_multi && other_multi) return Combination::kMulticolorMulticolor;
  if (moved_multi || other_multi) {
    const Special partner = moved_multi ? other.special : moved.special;
    if (IsStriped(partner)) return Combination::kMulticolorStriped;
    if (partner == Special::kWrapped) return Combination::kMulticolorWrapped;
    return Combination::kMulticolorColour;
  }
  if (moved.special == Special::kNone || other.special == Special::kNone) return std::nullopt;
  // Both pieces are striped or wrapped from here on, so counting the wrapped ones settles the
  // case: 2, 1 or 0.
  const int wrapped =
      (moved.special == Special::kWrapped ? 1 : 0) + (other.special == Special::kWrapped ? 1 : 0);
  if (wrapped == 2) return Combination::kWrappedWrapped;
  if (wrapped == 1) return Combination::kStripedWrapped;
  return Combination::kStripedStriped;
}

int BonusOf(Combination c) {
  switch (c) {
    case Combination::kStripedStriped:
      return score::kStripedStriped;
    case Combination::kStripedWrapped:
      return score::kStripedWrapped;
    case Combination::kWrappedWrapped:
      return score::kWrappedWrapped;
    case Combination::kMulticolorColour:
      return score::kMulticolorColour;
    case Combination::kMulticolorStriped:
      return score::kMulticolorStriped;
    case Combination::kMulticolorWrapped:
      return score::kMulticolorWrapped;
    case Combination::kMulticolorMulticolor:
      return score::kMulticolorMulticolor;
  }
  return 0;
}

}  // namespace

// Sizes and colour count are clamped rather than rejected, so a width of 0 gives one column. Each
// cell within the size starts playable; SetHole takes cells away afterwards.
Board::Board(int width, int height, int colours, uint64_t seed)
    : width_(std::clamp(width, 1, kMaxSide)),
      height_(std::clamp(height, 1, kMaxSide)),
      colours_(std::clamp(colours, 1, kMaxColours)),
      random_(seed) {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) playable_[Index({x, y})] = true;
  runs_.reserve(32);
  queue_.reserve(kCells);
}

// Holes and cells off the board read as empty, which lets scans probe neighbours such as x + 1
// without checking bounds. The reference shows the live cell, so copy the piece if the board is
// about to change.
const Piece& Board::At(Point p) const { return IsPlayable(p) ? cells_[Index(p)] : kEmptyPiece; }

int Board::playable_count() const {
  int n = 0;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) n += playable_[Index({x, y})] ? 1 : 0;
  return n;
}

void Board::SetHole(Point p) {
  if (!Contains(p)) return;
  playable_[Index(p)] = false;
  cells_[Index(p)] = Piece{};
  state_[Index(p)] = CellState{};
}

void Board::Place(Point p, Piece piece) {
  if (!IsPlayable(p) || state_[Index(p)].blocker != Blocker::kNone) return;
  piece.id = next_id_++;
  if (piece.is_item) {
    piece.colour = kNoColour;
    piece.special = Special::kNone;
  }
  Cell(p) = piece;
}

const CellState& Board::StateAt(Point p) const {
  return IsPlayable(p) ? state_[Index(p)] : kNoState;
}

void Board::SetJelly(Point p, int layers) {
  if (IsPlayable(p)) state_[Index(p)].jelly = static_cast<uint8_t>(std::clamp(layers, 0, 2));
}

void Board::SetIce(Point p, int layers) {
  if (IsPlayable(p) && state_[Index(p)].blocker == Blocker::kNone)
    state_[Index(p)].ice = static_cast<uint8_t>(std::clamp(layers, 0, 2));
}

void Board::SetLocked(Point p, bool locked) {
  if (IsPlayable(p) && state_[Index(p)].blocker == Blocker::kNone) state_[Index(p)].locked = locked;
}

void Board::SetBlocker(Point p, Blocker blocker) {
  if (!IsPlayable(p)) return;
  CellState& state = state_[Index(p)];
  state.blocker = blocker;
  if (blocker == Blocker::kNone) return;
  Cell(p) = Piece{};
  state.ice = 0;
  state.locked = false;
}

void Board::PlaceItems(int at_once, int total) {
  total = std::max(0, total);
  item_target_ = std::clamp(at_once, 0, total);
  items_to_come_ = total;
  int placed = 0;
  // The upper half only: an item starts with a way to go; those that find no cell come later.
  for (int y = 0; y < (height_ + 1) / 2 && placed < item_target_; ++y)
    for (int x = 0; x < width_ && placed < item_target_; ++x) {
      if (!IsPlainFree({x, y})) continue;
      // Spread over the columns: one item a column where the width allows.
      bool column_taken = false;
      for (int above = 0; above < y; ++above) column_taken |= At({x, above}).is_item;
      if (column_taken || random_.Below(3) != 0) continue;
      Piece& piece = Cell({x, y});
      piece.is_item = true;
      piece.colour = kNoColour;
      ++placed;
      --items_to_come_;
    }
}

int Board::jelly_left() const {
  int n = 0;
  for (int i = 0; i < kCells; ++i) n += playable_[i] ? state_[i].jelly : 0;
  return n;
}

int Board::items_left() const {
  int n = items_to_come_;
  for (int i = 0; i < kCells; ++i) n += playable_[i] && cells_[i].is_item ? 1 : 0;
  return n;
}

bool Board::IsPlainFree(Point p) const {
  if (!Movable(p)) return false;
  const Piece& piece = At(p);
  return !piece.empty() && piece.special == Special::kNone && !piece.is_bomb && !piece.is_item;
}

bool Board::Reachable(Point p) const {
  return IsPlayable(p) && (!At(p).empty() || state_[Index(p)].blocker != Blocker::kNone);
}

Piece Board::MakePiece(int colour) {
  Piece piece;
  piece.id = next_id_++;
  piece.colour = static_cast<int8_t>(colour);
  return piece;
}

int Board::ColourAt(Point p) const {
  if (!IsPlayable(p) || state_[Index(p)].ice > 0) return kNoColour;
  const Piece& piece = cells_[Index(p)];
  return piece.empty() ? kNoColour : piece.colour;
}

// Reads the board as if the move had been made, so legality can be tested without touching any
// cell.
int Board::ColourAfterSwap(Point p, Move move) const {
  if (p == move.a) return ColourAt(move.b);
  if (p == move.b) return ColourAt(move.a);
  return ColourAt(p);
}

// Length of the longer of the row and column lines through p after the move, counting p itself.
// With two equal colours on the left and one on the right, n goes 1, 2, 3, 4. A cell without a
// colour gives 0.
int Board::LineThrough(Point p, Move move) const {
  const int colour = ColourAfterSwap(p, move);
  if (colour < 0) return 0;
  int best = 0;
  for (const Point dir : {Point{1, 0}, Point{0, 1}}) {
    int n = 1;
    // The walk needs no bounds check: a cell off the board has no colour, so it cannot equal a
    // colour of 0 or more.
    for (Point q{p.x + dir.x, p.y + dir.y}; ColourAfterSwap(q, move) == colour;
         q = {q.x + dir.x, q.y + dir.y})
      ++n;
    for (Point q{p.x - dir.x, p.y - dir.y}; ColourAfterSwap(q, move) == colour;
         q = {q.x - dir.x, q.y - dir.y})
      ++n;
    best = std::max(best, n);
  }
  return best;
}

bool Board::Neighbours(Move move) const {
  if (!IsPlayable(move.a) || !IsPlayable(move.b)) return false;
  if (std::abs(move.a.x - move.b.x) + std::abs(move.a.y - move.b.y) != 1) return false;
  if (!Movable(move.a) || !Movable(move.b)) return false;
  return !At(move.a).empty() && !At(move.b).empty();
}

// A combination is legal without any line. Otherwise one of the two swapped cells must end up in a
// line of three, since a swap changes nothing elsewhere.
bool Board::IsLegal(Move move) const {
  if (!Neighbours(move)) return false;
  if (CombinationOf(At(move.b), At(move.a))) return true;
  return LineThrough(move.a, move) >= 3 || LineThrough(move.b, move) >= 3;
}

bool Board::HasMove() const {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      // Looking right and down is enough: a move and its reverse are equally legal, so each
      // neighbouring pair is tested once. Pairs reaching past the edge are refused by Neighbours.
      if (IsLegal({{x, y}, {x + 1, y}}) || IsLegal({{x, y}, {x, y + 1}})) return true;
    }
  return false;
}

bool Board::HasMatch() const {
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const int c = ColourAt({x, y});
      if (c < 0) continue;
      // Any run of three or more is found from its first cell, so looking right and down covers
      // both directions.
      if (ColourAt({x + 1, y}) == c && ColourAt({x + 2, y}) == c) return true;
      if (ColourAt({x, y + 1}) == c && ColourAt({x, y + 2}) == c) return true;
    }
  return false;
}

int Board::FocusValue(Point p, Move move, const HintFocus& focus) const {
  const int colour = ColourAfterSwap(p, move);
  if (colour < 0) return 0;
  int value = 0;
  for (const Point dir : {Point{1, 0}, Point{0, 1}}) {
    Point first = p;
    while (ColourAfterSwap({first.x - dir.x, first.y - dir.y}, move) == colour)
      first = {first.x - dir.x, first.y - dir.y};
    Point last = p;
    while (ColourAfterSwap({last.x + dir.x, last.y + dir.y}, move) == colour)
      last = {last.x + dir.x, last.y + dir.y};
    if ((last.x - first.x) + (last.y - first.y) < 2) continue;
    for (Point q = first;; q = {q.x + dir.x, q.y + dir.y}) {
      const CellState& state = state_[Index(q)];
      if (focus.jelly) value += 6 * state.jelly;
      if (colour == focus.collect_colour) value += 4;
      if (focus.blockers) {
        value += state.locked ? 3 : 0;
        for (const Point side : kSides) {
          const CellState& next = StateAt({q.x + side.x, q.y + side.y});
          value += next.ice > 0 || next.blocker != Blocker::kNone ? 3 : 0;
        }
      }
      if (focus.items)
        for (int y = q.y - 1; y >= 0; --y)
          if (At({q.x, y}).is_item) value += 10;
      if (q == last) break;
    }
  }
  return value;
}

std::optional<Move> Board::Hint(const HintFocus& focus) const {
  std::optional<Move> best;
  int best_value = 0;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      for (const Point to : {Point{x + 1, y}, Point{x, y + 1}}) {
        const Move move{{x, y}, to};
        if (!IsLegal(move)) continue;
        int value = 10 * std::max(LineThrough(move.a, move), LineThrough(move.b, move));
        value += FocusValue(move.a, move, focus) + FocusValue(move.b, move, focus);
        // An item swapped downwards is on its way.
        if (focus.items && At(move.a).is_item != At(move.b).is_item)
          value += At(move.a).is_item == (move.b.y > move.a.y) ? 8 : 0;
        if (CombinationOf(At(move.b), At(move.a))) value = 1000;
        if (value > best_value) {
          best_value = value;
          best = move;
        }
      }
  return best;
}

bool Board::FillRandom() {
  for (int attempt = 0; attempt < kFillTries; ++attempt) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const Point p{x, y};
        if (!IsPlayable(p) || state_[Index(p)].blocker != Blocker::kNone) continue;
        Cell(p) = Piece{};
        int allowed[kMaxColours];
        int count = 0;
        for (int c = 0; c < colours_; ++c) {
          const bool row = ColourAt({x - 1, y}) == c && ColourAt({x - 2, y}) == c;
          const bool column = ColourAt({x, y - 1}) == c && ColourAt({x, y - 2}) == c;
          if (!row && !column) allowed[count++] = c;
        }
        const int colour = count > 0 ? allowed[random_.Below(count)] : random_.Below(colours_);
        Cell(p) = MakePiece(colour);
      }
    if (!HasMatch() && HasMove()) return true;
  }
  return false;
}

void Board::PlaceBombs(int count, int timer) {
  bomb_target_ = std::max(0, count);
  bomb_timer_ = std::max(1, timer);
  std::vector<Point> candidates;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (IsPlainFree({x, y})) candidates.push_back({x, y});
  for (int placed = 0; placed < bomb_target_ && !candidates.empty(); ++placed) {
    const int pick = random_.Below(static_cast<int>(candidates.size()));
    Piece& piece = Cell(candidates[pick]);
    piece.is_bomb = true;
    piece.bomb_timer = static_cast<int16_t>(bomb_timer_);
    candidates.erase(candidates.begin() + pick);
  }
}

// --- finding matches ------------------------------------------------------------------------

void Board::FindRuns() {
  runs_.clear();
  row_run_.fill(-1);
  column_run_.fill(-1);
  for (int horizontal = 1; horizontal >= 0; --horizontal) {
    const int lines = horizontal ? height_ : width_;
    const int length = horizontal ? width_ : height_;
    for (int line = 0; line < lines; ++line) {
      auto at = [&](int i) { return horizontal ? Point{i, line} : Point{line, i}; };
      for (int i = 0; i < length;) {
        const int colour = ColourAt(at(i));
        // Starting at i + 1 keeps the scan moving over empty cells. For colours 1 1 1 2, the run
        // ends at 3 with length 3, and the scan goes on from index 3.
        int end = i + 1;
        if (colour >= 0)
          while (end < length && ColourAt(at(end)) == colour) ++end;
        if (colour >= 0 && end - i >= 3) {
          const auto id = static_cast<int16_t>(runs_.size());
          runs_.push_back({at(i), horizontal == 1, end - i, colour});
          for (int k = i; k < end; ++k) (horizontal ? row_run_ : column_run_)[Index(at(k))] = id;
        }
        i = end;
      }
    }
  }
}

// Joins runs that share a cell, so an L, T or cross counts as one match and yields at most one
// special. It is a union-find over run indices: each run starts as its own root, and each crossing
// cell links the roots of its row run and column run.
void Board::GroupRuns() {
  groups_.clear();
  const int n = static_cast<int>(runs_.size());
  int parent[2 * kCells];
  for (int i = 0; i < n; ++i) parent[i] = i;
  auto root = [&](int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  for (int i = 0; i < kCells; ++i)
    if (row_run_[i] >= 0 && column_run_[i] >= 0) parent[root(row_run_[i])] = root(column_run_[i]);
  int group_of[2 * kCells];
  for (int i = 0; i < n; ++i) group_of[i] = -1;
  for (int i = 0; i < n; ++i) {
    const int r = root(i);
    if (group_of[r] < 0) {
      group_of[r] = static_cast<int>(groups_.size());
      groups_.emplace_back();
    }
    groups_[group_of[r]].runs.push_back(i);
  }
}

// Picks the special a group earns and the cell it appears in. Length comes first: five or more
// gives a multicolour piece even in a crossed group, then a crossing gives a wrapped one, then a
// line of four a striped one. A row of four crossed by a column of three is therefore wrapped. The
// group must hold at least one run.
Board::Creation Board::CreationFor(const Group& group, const Move* swap) const {
  Creation creation;
  const Run* longest = nullptr;
  bool horizontal = false;
  bool vertical = false;
  for (const int r : group.runs) {
    const Run& run = runs_[r];
    (run.horizontal ? horizontal : vertical) = true;
    // On equal length the earlier run stays, which favours rows because FindRuns lists them first.
    if (!longest || run.length > longest->length) longest = &run;
  }
  creation.colour = longest->colour;
  if (longest->length >= 5) {
    creation.special = Special::kMulticolor;
    creation.colour = kNoColour;
  } else if (horizontal && vertical) {
    creation.special = Special::kWrapped;
  } else if (longest->length == 4) {
    // Stands for either stripe for now; the direction is settled at the end, once the cell is
    // known.
    creation.special = Special::kStripedRow;
  } else {
    return creation;
  }

  auto in_group = [&](Point p) {
    for (const int r : group.runs)
      if (row_run_[Index(p)] == r || column_run_[Index(p)] == r) return true;
    return false;
  };
  // After a player's move the special appears where a swapped piece landed. Cascades pass no swap
  // and fall through to the crossing or the middle of the line.
  if (swap && in_group(swap->a)) {
    creation.cell = swap->a;
  } else if (swap && in_group(swap->b)) {
    creation.cell = swap->b;
  } else if (creation.special == Special::kWrapped) {
    for (const int r : group.runs) {
      const Run& run = runs_[r];
      for (int k = 0; k < run.length; ++k) {
        const Point p = run.horizontal ? Point{run.start.x + k, run.start.y}
                                       : Point{run.start.x, run.start.y + k};
        if (row_run_[Index(p)] >= 0 && column_run_[Index(p)] >= 0) {
          creation.cell = p;
          return creation;
        }
      }
    }
  } else {
    // For a line of four this is offset 2, the third cell; for five, also offset 2, the exact
    // centre.
    const int k = longest->length / 2;
    creation.cell = longest->horizontal ? Point{longest->start.x + k, longest->start.y}
                                        : Point{longest->start.x, longest->start.y + k};
  }
  if (creation.special == Special::kStripedRow) {
    // After a swap the stripe follows the direction of the swap: a sideways move gives a row
    // stripe. In a cascade it lies across the line, so a vertical run of four gives a row stripe.
    const bool along_row = swap ? swap->a.y == swap->b.y : !longest->horizontal;
    creation.special = along_row ? Special::kStripedRow : Special::kStripedColumn;
  }
  return creation;
}

// --- resolving ------------------------------------------------------------------------------

void Board::BeginStep(int cascade) {
  marked_.fill(false);
  fired_.fill(false);
  hit_.fill(false);
  queue_.clear();
  step_score_ = 0;
  step_->cascade = cascade;
}

void Board::Mark(Point p, bool matched) {
  if (!IsPlayable(p)) return;
  const int i = Index(p);
  CellState& state = state_[i];
  if (state.blocker != Blocker::kNone || state.ice > 0) {
    if (!matched) Hit(p);
    return;
  }
  const Piece& piece = cells_[i];
  if (marked_[i] || piece.empty() || piece.is_item) return;
  marked_[i] = true;
  step_score_ += matched ? score::kMatchedPiece : score::kReachedPiece;
  TakeJelly(p);
  if (state.locked) {
    state.locked = false;
    step_->hits.push_back({p, Layer::kLock, 0});
    step_score_ += score::kLayerTaken;
    return;
  }
  step_->cleared.push_back(p);
  if (piece.colour >= 0) ++step_->collected[piece.colour];
  if (piece.special != Special::kNone && !fired_[i]) queue_.push_back(p);
}

void Board::TakeJelly(Point p) {
  CellState& state = state_[Index(p)];
  if (state.jelly == 0) return;
  --state.jelly;
  step_->hits.push_back({p, Layer::kJelly, state.jelly});
  step_score_ += score::kLayerTaken;
}

void Board::Hit(Point p) {
  if (!IsPlayable(p) || hit_[Index(p)]) return;
  CellState& state = state_[Index(p)];
  if (state.blocker != Blocker::kNone) {
    const Layer layer = state.blocker == Blocker::kWeed ? Layer::kWeed : Layer::kCrate;
    weed_broken_ |= layer == Layer::kWeed;
    state.blocker = Blocker::kNone;
    step_->hits.push_back({p, layer, 0});
  } else if (state.ice > 0) {
    --state.ice;
    step_->hits.push_back({p, Layer::kIce, state.ice});
  } else {
    return;
  }
  hit_[Index(p)] = true;
  step_score_ += score::kLayerTaken;
}

// Runs until no special is waiting. Firing may queue more, but a cell is flagged before it fires
// and never fires twice in a step, so the loop ends. The latest one queued fires first.
void Board::FireQueued() {
  while (!queue_.empty()) {
    const Point p = queue_.back();
    queue_.pop_back();
    if (fired_[Index(p)]) continue;
    fired_[Index(p)] = true;
    const Piece& piece = cells_[Index(p)];
    FireOne(p, piece.special, piece.colour);
  }
}

void Board::FireOne(Point p, Special kind, int colour) {
  SpecialFired fired;
  fired.cell = p;
  fired.kind = kind;
  fired.colour = colour;
  auto reach = [&](Point q) {
    if (Reachable(q)) fired.reached.push_back(q);
  };
  switch (kind) {
    case Special::kStripedRow:
      for (int x = 0; x < width_; ++x) reach({x, p.y});
      break;
    case Special::kStripedColumn:
      for (int y = 0; y < height_; ++y) reach({p.x, y});
      break;
    case Special::kWrapped:
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) reach({p.x + dx, p.y + dy});
      break;
    case Special::kMulticolor:
      if (fired.colour < 0) fired.colour = MostCommonColour();
      for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
          if (fired.colour >= 0 && ColourAt({x, y}) == fired.colour) reach({x, y});
      reach(p);
      break;
    case Special::kNone:
      break;
  }
  for (const Point q : fired.reached) Mark(q, false);
  step_->fired.push_back(std::move(fired));
}

// Marked cells are on their way out and do not count. On a tie the lowest colour index wins; with
// no coloured piece left the result is kNoColour.
int Board::MostCommonColour() const {
  int counts[kMaxColours] = {};
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const int c = ColourAt({x, y});
      if (c >= 0 && !marked_[Index({x, y})]) ++counts[c];
    }
  int best = kNoColour;
  for (int c = 0; c < colours_; ++c)
    if (counts[c] > 0 && (best < 0 || counts[c] > counts[best])) best = c;
  return best;
}

void Board::FinishStep(MoveResult& result, std::vector<Creation>& creations, int bonus) {
  Step& step = *step_;
  step_score_ += bonus;
  for (const Point p : step.cleared) {
    Piece& piece = Cell(p);
    if (piece.is_bomb) step.bombs_defused.push_back(piece.id);
    piece = Piece{};
  }
  for (const Creation& c : creations) {
    if (!Cell(c.cell).empty()) continue;  // a lock broke there and its piece stays
    Piece piece = MakePiece(c.colour);
    piece.special = c.special;
    Cell(c.cell) = piece;
    step.created.push_back({c.cell, piece});
  }
  Gravity(step);
  while (ItemsLeave(step)) Gravity(step);
  step.score = step_score_ * step.cascade;
  result.score += step.score;
}

void Board::Gravity(Step& step) {
  for (int x = 0; x < width_; ++x) {
    int ys[kMaxSide];
    int n = 0;
    int top = height_;
    for (int y = 0; y < height_; ++y) {
      if (playable_[Index({x, y})]) top = std::min(top, y);
      if (Movable({x, y})) ys[n++] = y;
    }
    int write = n - 1;
    for (int i = n - 1; i >= 0; --i) {
      const Point from{x, ys[i]};
      if (Cell(from).empty()) continue;
      if (i != write) {
        const Point to{x, ys[write]};
        Cell(to) = Cell(from);
        Cell(from) = Piece{};
        step.falls.push_back({from, to, Cell(to).id});
      }
      --write;
    }
    const int empty = write + 1;
    for (int j = 0; j < empty; ++j) {
      const Point to{x, ys[j]};
      Cell(to) = MakePiece(random_.Below(colours_));
      step.falls.push_back({{x, top - empty + j}, to, Cell(to).id});
      step.spawned.push_back({to, Cell(to)});
    }
  }
  if ((bomb_target_ == 0 && items_to_come_ == 0) || step.spawned.empty()) return;
  std::vector<int> free;
  for (int i = 0; i < static_cast<int>(step.spawned.size()); ++i)
    if (!step.spawned[i].piece.is_bomb && !step.spawned[i].piece.is_item) free.push_back(i);
  auto take = [&](int missing, auto&& make) {
    while (missing-- > 0 && !free.empty()) {
      const int pick = random_.Below(static_cast<int>(free.size()));
      NewPiece& spawned = step.spawned[free[pick]];
      Piece& piece = Cell(spawned.cell);
      make(piece);
      spawned.piece = piece;
      free.erase(free.begin() + pick);
    }
  };
  if (bomb_target_ > 0)
    take(bomb_target_ - static_cast<int>(Bombs().size()), [&](Piece& piece) {
      piece.is_bomb = true;
      piece.bomb_timer = static_cast<int16_t>(bomb_timer_);
    });
  if (items_to_come_ > 0) {
    const int on_board = items_left() - items_to_come_;
    take(std::min(items_to_come_, item_target_ - on_board), [&](Piece& piece) {
      piece.is_item = true;
      piece.colour = kNoColour;
      --items_to_come_;
    });
  }
}

bool Board::ItemsLeave(Step& step) {
  bool left = false;
  for (int x = 0; x < width_; ++x)
    for (int y = height_ - 1; y >= 0; --y) {
      if (!Movable({x, y})) continue;
      Piece& piece = Cell({x, y});
      if (piece.is_item) {
        step.items_out.push_back({{x, y}, piece});
        piece = Piece{};
        ++items_out_;
        step_score_ += score::kItemBroughtDown;
        left = true;
      }
      break;
    }
  return left;
}

bool Board::MatchStep(MoveResult& result, const Move* swap) {
  FindRuns();
  if (runs_.empty()) return false;
  GroupRuns();
  step_ = &result.steps.emplace_back();
  BeginStep(result.cascades());
  std::vector<Creation> creations;
  int bonus = 0;
  for (const Group& group : groups_) {
    std::vector<Point> cells;
    for (const int r : group.runs) {
      const Run& run = runs_[r];
      for (int k = 0; k < run.length; ++k) {
        const Point p = run.horizontal ? Point{run.start.x + k, run.start.y}
                                       : Point{run.start.x, run.start.y + k};
        if (marked_[Index(p)]) continue;
        Mark(p, true);
        cells.push_back(p);
      }
    }
    step_->matches.push_back(std::move(cells));
    const Creation creation = CreationFor(group, swap);
    switch (creation.special) {
      case Special::kStripedRow:
      case Special::kStripedColumn:
        bonus += score::kMadeStriped;
        break;
      case Special::kWrapped:
        bonus += score::kMadeWrapped;
        break;
      case Special::kMulticolor:
        bonus += score::kMadeMulticolor;
        break;
      case Special::kNone:
        continue;
    }
    creations.push_back(creation);
  }
  for (const auto& cells : step_->matches)
    for (const Point p : cells)
      for (const Point side : kSides) Hit({p.x + side.x, p.y + side.y});
  FireQueued();
  FinishStep(result, creations, bonus);
  return true;
}

void Board::ApplyCombination(Move move, MoveResult& result) {
  // After the swap the dragged piece sits on the target cell b.
  const Point target = move.b;
  const Piece moved = At(move.b);
  const Piece other = At(move.a);
  const Combination kind = *CombinationOf(moved, other);
  result.combination = kind;
  step_ = &result.steps.emplace_back();
  BeginStep(1);

  const bool moved_multi = moved.special == Special::kMulticolor;
  const Point multi_cell = moved_multi ? move.b : move.a;
  const Piece& partner = moved_multi ? other : moved;
  const Point partner_cell = moved_multi ? move.a : move.b;
  auto consume = [&](Point p) {
    fired_[Index(p)] = true;
    Mark(p, false);
  };

  switch (kind) {
    case Combination::kStripedStriped:
      consume(move.a);
      consume(move.b);
      FireOne(target, Special::kStripedRow, moved.colour);
      FireOne(target, Special::kStripedColumn, moved.colour);
      break;
    case Combination::kStripedWrapped:
      consume(move.a);
      consume(move.b);
      for (int d = -1; d <= 1; ++d) {
        if (target.y + d >= 0 && target.y + d < height_)
          FireOne({target.x, target.y + d}, Special::kStripedRow, moved.colour);
        if (target.x + d >= 0 && target.x + d < width_)
          FireOne({target.x + d, target.y}, Special::kStripedColumn, moved.colour);
      }
      break;
    case Combination::kWrappedWrapped: {
      consume(move.a);
      consume(move.b);
      SpecialFired fired{target, Special::kWrapped, moved.colour, {}};
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const Point q{target.x + dx, target.y + dy};
          if (Reachable(q)) fired.reached.push_back(q);
        }
      for (const Point q : fired.reached) Mark(q, false);
      step_->fired.push_back(std::move(fired));
      break;
    }
    case Combination::kMulticolorColour:
      consume(multi_cell);
      FireOne(multi_cell, Special::kMulticolor, partner.colour);
      break;
    case Combination::kMulticolorStriped:
    case Combination::kMulticolorWrapped: {
      consume(multi_cell);
      for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
          const Point p{x, y};
          if (p == partner_cell || ColourAt(p) != partner.colour || state_[Index(p)].locked)
            continue;
          Piece& piece = Cell(p);
          piece.special = kind == Combination::kMulticolorWrapped ? Special::kWrapped
                          : random_.Below(2)                      ? Special::kStripedColumn
                                                                  : Special::kStripedRow;
          step_->transformed.push_back(piece);
          step_->transformed_cells.push_back(p);
        }
      // Marking the colour queues every special of it, the partner included.
      FireOne(multi_cell, Special::kMulticolor, partner.colour);
      break;
    }
    case Combination::kMulticolorMulticolor: {
      consume(move.a);
      consume(move.b);
      SpecialFired fired{target, Special::kMulticolor, kNoColour, {}};
      for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
          if (Reachable({x, y})) fired.reached.push_back({x, y});
      for (const Point q : fired.reached) Mark(q, false);
      step_->fired.push_back(std::move(fired));
      break;
    }
  }
  FireQueued();
  std::vector<Creation> none;
  FinishStep(result, none, BonusOf(kind));
}

void Board::Cascade(MoveResult& result) {
  for (int i = 0; i < kMaxCascades && MatchStep(result, nullptr); ++i) {
  }
}

// Runs after the cascades, so bombs cleared by the move no longer tick. A timer of 3 becomes 2,
// and one going from 1 to 0 sets bomb_exploded. Bombs already at 0 are passed over.
void Board::TickBombs(MoveResult& result) {
  // A bomb that arrived with this move's new pieces starts counting with the next move.
  auto arrived = [&](uint32_t id) {
    for (const Step& step : result.steps)
      for (const NewPiece& spawned : step.spawned)
        if (spawned.piece.id == id) return true;
    return false;
  };
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      Piece& piece = cells_[Index({x, y})];
      if (!playable_[Index({x, y})] || !piece.is_bomb || piece.bomb_timer <= 0) continue;
      if (arrived(piece.id)) continue;
      --piece.bomb_timer;
      result.bomb_ticks.push_back({{x, y}, piece.id, piece.bomb_timer});
      if (piece.bomb_timer == 0) result.bomb_exploded = true;
    }
}

MoveResult Board::Swap(Move move) {
  MoveResult result;
  result.move = move;
  if (!IsLegal(move)) return result;
  result.legal = true;
  weed_broken_ = false;
  std::swap(Cell(move.a), Cell(move.b));
  if (CombinationOf(At(move.b), At(move.a))) {
    ApplyCombination(move, result);
  } else {
    MatchStep(result, &move);
  }
  Cascade(result);
  if (!weed_broken_) GrowWeed(result);
  TickBombs(result);
  result.reshuffle = ReshuffleIfStuck();
  return result;
}

void Board::GrowWeed(MoveResult& result) {
  std::vector<Point> candidates;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      if (!IsPlainFree({x, y})) continue;
      for (const Point side : kSides)
        if (StateAt({x + side.x, y + side.y}).blocker == Blocker::kWeed) {
          candidates.push_back({x, y});
          break;
        }
    }
  if (candidates.empty()) return;
  const Point p = candidates[random_.Below(static_cast<int>(candidates.size()))];
  result.weed_grew = NewPiece{p, At(p)};
  SetBlocker(p, Blocker::kWeed);
}

MoveResult Board::FireBonusStriped() {
  MoveResult result;
  std::vector<Point> plain;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const Piece& piece = At({x, y});
      if (Movable({x, y}) && !piece.empty() && !piece.is_item && piece.special == Special::kNone)
        plain.push_back({x, y});
    }
  if (plain.empty()) return result;
  result.legal = true;
  const Point p = plain[random_.Below(static_cast<int>(plain.size()))];
  result.move = {p, p};
  step_ = &result.steps.emplace_back();
  BeginStep(1);
  Piece& piece = Cell(p);
  piece.special = random_.Below(2) ? Special::kStripedColumn : Special::kStripedRow;
  step_->transformed.push_back(piece);
  step_->transformed_cells.push_back(p);
  Mark(p, false);
  FireQueued();
  std::vector<Creation> none;
  FinishStep(result, none, 0);
  Cascade(result);
  result.reshuffle = ReshuffleIfStuck();
  return result;
}

// Sets off together all specials present at the start; legal stays unset when there are none. The
// cascades can make new specials, which remain on the board afterwards.
MoveResult Board::FireAllSpecials() {
  MoveResult result;
  std::vector<Point> specials;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (At({x, y}).special != Special::kNone) specials.push_back({x, y});
  if (specials.empty()) return result;
  result.legal = true;
  result.move = {specials.front(), specials.front()};
  step_ = &result.steps.emplace_back();
  BeginStep(1);
  for (const Point p : specials) Mark(p, false);
  FireQueued();
  std::vector<Creation> none;
  FinishStep(result, none, 0);
  Cascade(result);
  result.reshuffle = ReshuffleIfStuck();
  return result;
}

std::optional<Point> Board::ConvertRandomPiece(Special special) {
  std::vector<Point> plain;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (IsPlainFree({x, y})) plain.push_back({x, y});
  if (plain.empty()) return std::nullopt;
  const Point p = plain[random_.Below(static_cast<int>(plain.size()))];
  ConvertPiece(p, special);
  return p;
}

bool Board::ConvertPiece(Point p, Special special) {
  if (!IsPlainFree(p)) return false;
  Cell(p).special = special;
  if (special == Special::kMulticolor) Cell(p).colour = kNoColour;
  return true;
}

// Fires a 3 by 3 blast without needing a special in the centre. If a special does stand there, it
// is reached like any other and fires as well.
MoveResult Board::ExplodeArea(Point centre) {
  MoveResult result;
  if (!IsPlayable(centre)) return result;
  result.legal = true;
  result.move = {centre, centre};
  step_ = &result.steps.emplace_back();
  BeginStep(1);
  FireOne(centre, Special::kWrapped, kNoColour);
  FireQueued();
  std::vector<Creation> none;
  FinishStep(result, none, 0);
  Cascade(result);
  result.reshuffle = ReshuffleIfStuck();
  return result;
}

// --- reshuffle ------------------------------------------------------------------------------

std::vector<ReshuffleMove> Board::ReshuffleIfStuck() {
  std::vector<ReshuffleMove> moves;
  if (!HasMove()) Reshuffle(moves);
  return moves;
}

bool Board::Reshuffle(std::vector<ReshuffleMove>& moves) {
  std::vector<Point> cells;
  std::vector<Piece> pieces;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (Movable({x, y}) && !At({x, y}).empty() && !At({x, y}).is_item) {
        cells.push_back({x, y});
        pieces.push_back(At({x, y}));
      }
  const int n = static_cast<int>(cells.size());
  std::vector<int> order(n);
  for (int attempt = 0; attempt < kReshuffleTries; ++attempt) {
    for (int i = 0; i < n; ++i) order[i] = i;
    for (int i = n - 1; i > 0; --i) std::swap(order[i], order[random_.Below(i + 1)]);
    for (int i = 0; i < n; ++i) Cell(cells[i]) = pieces[order[i]];
    if (!HasMatch() && HasMove()) {
      for (int i = 0; i < n; ++i)
        if (order[i] != i) moves.push_back({cells[order[i]], cells[i], pieces[order[i]].id});
      return true;
    }
  }
  // The colours on the board admit no playable arrangement (a nearly single-coloured board):
  // the plain pieces are dealt again. A move whose from equals its to is such a new piece.
  for (int i = 0; i < n; ++i) Cell(cells[i]) = pieces[i];
  for (int attempt = 0; attempt < kFillTries; ++attempt) {
    for (const Point p : cells) {
      if (At(p).special != Special::kNone || At(p).is_bomb) continue;
      Cell(p) = Piece{};
      int allowed[kMaxColours];
      int count = 0;
      for (int c = 0; c < colours_; ++c) {
        const bool row = ColourAt({p.x - 1, p.y}) == c && ColourAt({p.x - 2, p.y}) == c;
        const bool column = ColourAt({p.x, p.y - 1}) == c && ColourAt({p.x, p.y - 2}) == c;
        if (!row && !column) allowed[count++] = c;
      }
      Cell(p) = MakePiece(count > 0 ? allowed[random_.Below(count)] : random_.Below(colours_));
    }
    if (!HasMatch() && HasMove()) {
      for (int i = 0; i < n; ++i)
        if (At(cells[i]).id != pieces[i].id) moves.push_back({cells[i], cells[i], At(cells[i]).id});
      return true;
    }
  }
  return false;
}

// --- time bombs -----------------------------------------------------------------------------

std::vector<Point> Board::Bombs() const {
  std::vector<Point> out;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (At({x, y}).is_bomb) out.push_back({x, y});
  return out;
}

// Also finds bombs set to 0 by AddToBombTimers or SetBombTimer, which TickBombs does not report.
std::vector<Point> Board::ExpiredBombs() const {
  std::vector<Point> out;
  for (const Point p : Bombs())
    if (At(p).bomb_timer < 1) out.push_back(p);
  return out;
}

// The clamp keeps the sum within int16_t: a timer of 2 with -5 becomes 0. Raising a bomb from 0
// makes it tick again.
void Board::AddToBombTimers(int moves) {
  for (const Point p : Bombs())
    Cell(p).bomb_timer = static_cast<int16_t>(std::clamp(Cell(p).bomb_timer + moves, 0, 9999));
}

void Board::SetBombTimer(Point p, int timer) {
  // Also covers holes and cells off the board, because At gives them an empty piece.
  if (!At(p).is_bomb) return;
  Cell(p).bomb_timer = static_cast<int16_t>(std::clamp(timer, 0, 9999));
}

}  // namespace tb::board
