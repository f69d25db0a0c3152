#pragma once

// The board on screen: the level controller's board as sprites, played back move by move.
//
//  - Each piece is one node, followed by its id from a fall to a match; colours differ by shape
//    as well (the pictures "piece_<colour>[_striped_h|_striped_v|_marmalade]",
//    "piece_multicolor", "piece_item"), and a time bomb carries its counter.
//  - What cells hold besides pieces is drawn per cell: jelly under the pieces ("jelly_1|2"), ice,
//    locks, crates and weed over them ("ice_1|2", "lock", "crate", "weed"); a layer taken off
//    goes when its step's pieces pop, an item brought down pops as it lands.
//  - Input: tap a piece and then a neighbour, or drag a piece towards a neighbour. Nothing is
//    taken while the controller is not Playing, while it settles, or while a move is still being
//    shown. With ExplodeArea armed, a tap on a cell goes to the controller instead.
//  - A move is shown as: the swap (and its way back when illegal), then per step the specials
//    turned by a combination, the beams and bursts of specials that fire, the matched pieces
//    popping with the step's score, the specials made, the falls with a small bounce and the
//    new pieces from above; then the bomb counters, then the reshuffle under the "NoMoreMatches"
//    banner; from the third wave of one move on, a word of praise. PlaybackSeconds() is the length
//    of that show: the controller's animation_time hook answers with it, so the board settles
//    exactly when the show ends.
//  - After each show the sprites are checked against the board and put right, so a boost that
//    changed pieces without a move (a conversion) or a new deal shows at once.
//  - A hint: after kHintAfterSeconds of idle play (no move, no touch of the board) the two pieces
//    of the hint's move pulse until the next touch.
// Paths: "<root>/Frame" (the board: tiles and pieces, clipped), "<root>/Frame/Pieces/<id>",
// "<root>/Frame/Under/<x>_<y>", "<root>/Frame/Over/<x>_<y>",
// "<root>/Effects", "<root>/NoMoreMatches".

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/component.h"
#include "engine/input_event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "kit/board/board_types.h"

namespace tb {

class Image;
class LevelController;
class Node;
class Text;

class BoardView : public Component {
 public:
  static constexpr float kCell = 120;
  static constexpr float kPieceSize = 108;
  static constexpr double kSwapSeconds = 0.16;
  static constexpr double kPopSeconds = 0.18;
  static constexpr double kFallBaseSeconds = 0.12;
  static constexpr double kFallPerCellSeconds = 0.035;
  static constexpr double kReshuffleSeconds = 1.2;
  // Each phase's tweens start in the first frame at or after the phase's time, so they may end up
  // to a frame after it: the show ends that much later, for the slowest frame rate we expect.
  static constexpr double kTailSeconds = 0.05;
  static constexpr double kHintAfterSeconds = 5;
  // A drag further than this share of a cell picks the neighbour it points to.
  static constexpr float kDragShare = 0.35f;

  // Builds the board's nodes under `parent` (a node named "BoardView") at `at`, for the
  // controller's board; the view follows the controller from then on.
  static BoardView* Build(Node* parent, LevelController& controller, Vec2 at);

  // How long the show of a move lasts (see the header comment).
  static double PlaybackSeconds(const board::MoveResult& result);
  // The sprite of a piece.
  static std::string SpriteOf(const board::Piece& piece);

  // The board takes a move now: Playing (or showing a tutorial step, whose move alone the
  // controller then takes), still, and nothing being shown.
  bool ready() const;
  // A player's move: the swap of two cells, shown and played. False when refused at once (not
  // ready, not neighbours).
  bool PlayMove(board::Move move);
  // The cell under a canvas point; none off the board.
  std::optional<board::Point> CellAt(Vec2 canvas_point) const;
  // The canvas point at the centre of a cell.
  Vec2 CellCentre(board::Point cell) const;
  bool busy() const { return playing_ || !queue_.empty(); }
  bool hint_shown() const { return hint_.has_value(); }
  std::optional<board::Point> selected() const { return selected_; }
  // The sprites drawn under and over a cell's piece; empty for none.
  std::string UnderSprite(board::Point cell) const;
  std::string OverSprite(board::Point cell) const;
  // The node of the piece in a cell; nullptr for none.
  Node* PieceNode(board::Point cell) const;
  // Pieces that the check after a show had to make, move, restyle or drop because the show
  // left them elsewhere than the board (0 while the show follows the board).
  int corrections() const { return corrections_; }

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  struct PieceView {
    Ref<Node> node;
    Ref<Image> image;
    Ref<Text> counter;
    board::Piece piece;
  };

  LevelController* controller() const;
  Vec3 LocalOf(board::Point cell) const;
  int Index(board::Point p) const { return p.y * 8 + p.x; }
  void Follow();
  void OnPointer(const InputEvent& event);
  void Select(std::optional<board::Point> cell);
  void ClearHint();
  void ShowHint();

  void Enqueue(const board::MoveResult& result);
  void PlayNext();
  void Play(const board::MoveResult& result);
  void ShowStepStart(const board::Step& step);
  void ShowPops(const board::Step& step);
  void ShowFalls(const board::Step& step);
  void ShowBombTicks(const board::MoveResult& result);
  void ShowReshuffle(const board::MoveResult& result);
  void ShowFired(const board::SpecialFired& fired);
  void ShowScore(int score, int cascade, Vec3 at);
  // A word of praise for a long cascade ("Great!", "Superb!", "Amazing!").
  void ShowPraise(int cascade);
  void ShowBombExplosion(uint32_t id, bool quiet);
  void Finish();
  // Puts every sprite where the board says, making and dropping pieces as needed.
  // `count`: after a show, where a difference is a fault of the show (see corrections()).
  void Reconcile(bool count = false);
  void Rebuild();
  void ShowLayers(board::Point cell, const board::CellState& state);

  PieceView* ViewOf(uint32_t id);
  PieceView& MakePiece(const board::Piece& piece, Vec3 at);
  void SetLook(PieceView& view, const board::Piece& piece);
  void DropPiece(uint32_t id, bool pop);
  void Sound(const char* clip);

  Ref<LevelController> controller_;
  Ref<Node> frame_;
  Ref<Node> tiles_;
  Ref<Node> under_;
  Ref<Node> pieces_;
  Ref<Node> over_;
  Ref<Node> effects_;
  Ref<Node> banner_;
  Ref<Node> selection_;
  int width_ = 8;
  int height_ = 8;
  std::array<uint32_t, 64> cell_id_{};
  std::array<board::CellState, 64> shown_state_{};
  std::array<Ref<Image>, 64> under_images_{};
  std::array<Ref<Image>, 64> over_images_{};
  std::unordered_map<uint32_t, PieceView> views_;
  std::deque<board::MoveResult> queue_;
  bool playing_ = false;
  std::optional<board::Point> selected_;
  std::optional<board::Move> hint_;
  // A pointer went down on this cell and may still drag it.
  std::optional<board::Point> drag_from_;
  Vec2 drag_start_{};
  double touched_at_ = 0;
  int corrections_ = 0;
};

}  // namespace tb
