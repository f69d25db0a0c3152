/*
 * Shows a level's board as nodes and turns pointer input into moves. Taps and drags end in
 * PlayMove, which hands the swap to the controller; results arriving through board_changed are
 * queued, and Play replays each one as timed phases. During playback, cell_id_ tells which piece
 * id each cell shows, views_ holds the node of each id, and shown_state_ holds the layers as
 * drawn, so the picture may lag behind the real board. When the queue runs dry, Finish calls
 * Reconcile, which sets the picture from the controller's board.
 */
#include "kit/view/board_view.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/sound_player.h"
#include "engine/node.h"
#include "engine/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_input.h"
#include "engine/world.h"
#include "kit/level/level_controller.h"

namespace tb {
namespace {

using board::Move;
using board::MoveResult;
using board::Piece;
using board::Point;
using board::Special;
using board::Step;

// Board colours 0..5 are written R G B Y P O; the pictures are named by colour.
constexpr const char* kColourNames[board::kMaxColours] = {"red",    "green",  "blue",
                                                          "yellow", "purple", "orange"};
constexpr Color kBeam = Color::Rgba(255, 244, 190);
constexpr Color kScoreGold = Color::Rgba(255, 222, 90);
constexpr Color kScoreShadow = Color::Rgba(90, 40, 10, 190);
constexpr Color kTileLight = Color::Rgba(30, 24, 90, 120);
constexpr Color kTileDark = Color::Rgba(20, 14, 70, 150);
constexpr Color kCounterCalm = Color::Rgba(60, 40, 30);
constexpr Color kCounterUrgent = Color::Rgba(220, 30, 40);

// The pieces of a step fall side by side, so the step lasts as long as its longest fall. New
// pieces start at negative rows: from -2 to 1 counts as 3 cells, giving the base time plus three
// times the time per cell.
double FallSeconds(const Step& step) {
  int longest = 0;
  for (const board::Fall& fall : step.falls) longest = std::max(longest, fall.to.y - fall.from.y);
  if (longest == 0) return 0;
  return BoardView::kFallBaseSeconds + BoardView::kFallPerCellSeconds * longest;
}

// A move with two equal points stands for a result that no swap caused, and playback then leaves
// out the swap phase.
bool IsSwap(const Move& move) { return !(move.a == move.b); }

bool Neighbours(Point a, Point b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y) == 1; }

Node* Child(Node* parent, const std::string& name, Vec3 at, Vec2 size) {
  Node* node = parent->AddChild(name);
  node->set_local_position(at);
  node->set_size(size);
  return node;
}

Image* AddImage(Node* node, const std::string& sprite, Color color = {}) {
  auto* image = node->AddComponent<Image>();
  image->set_sprite(sprite);
  image->set_color(color);
  return image;
}

}  // namespace

// --- building ---

BoardView* BoardView::Build(Node* parent, LevelController& controller, Vec2 at) {
  Node* root = Child(parent, "BoardView", {at.x, at.y, 0}, {8 * kCell, 8 * kCell});
  auto* view = root->AddComponent<BoardView>();
  view->controller_ = &controller;
  Node* frame = Child(root, "Frame", {}, {8 * kCell + 24, 8 * kCell + 24});
  AddImage(frame, "panel_inset", Color::Rgba(40, 30, 110, 150));
  frame->AddComponent<RectMask>();
  view->frame_ = frame;
  // Later children are drawn over earlier ones, so the order here is the stacking: tiles,
  // selection glow, layers under the pieces, pieces, layers over them. Adding a part in another
  // place changes what covers what.
  view->tiles_ = Child(frame, "Tiles", {}, {});
  Node* selection = Child(frame, "Selection", {}, {kCell * 1.25f, kCell * 1.25f});
  AddImage(selection, "glow", Color::Rgba(255, 240, 150, 230))->set_raycast_target(false);
  selection->SetActive(false);
  view->selection_ = selection;
  view->under_ = Child(frame, "Under", {}, {});
  view->pieces_ = Child(frame, "Pieces", {}, {});
  view->over_ = Child(frame, "Over", {}, {});
  // Effects hang on the root and not on the frame, so the frame's mask does not cut them off and
  // the bomb shake does not move them. The frame rests at the root's centre, so LocalOf positions
  // fit both.
  view->effects_ = Child(root, "Effects", {}, {});
  Node* banner = Child(root, "NoMoreMatches", {0, 0, 0}, {900, 190});
  AddImage(banner, "panel_header");
  auto* words = Child(banner, "Text", {0, 8, 0}, {860, 150})->AddComponent<Text>();
  words->set_text("No more matches!");
  words->set_font_size(66);
  words->set_bold(true);
  banner->SetActive(false);
  view->banner_ = banner;
  view->Follow();
  view->Rebuild();
  return view;
}

void BoardView::Follow() {
  LevelController& c = *controller_;
  // Tells the controller how long the show of a result takes, so the sum in PlaybackSeconds has to
  // follow the timeline that Play lays out.
  c.animation_time.Set(this, [](const MoveResult& result) { return PlaybackSeconds(result); });
  c.board_changed.AddListener(this, [this](const MoveResult& result) { Enqueue(result); });
  c.level_prepared.AddListener(this, [this] { Rebuild(); });
  // While a playback runs, the change is left to the Reconcile at its end. Doing it now would kill
  // the running tweens and jump pieces to their final places.
  c.boost_activated.AddListener(this, [this](BoostType) {
    if (!busy()) Reconcile();
  });
  c.bomb_reinitialised.AddListener(this, [this](TimeBomb&) {
    if (!busy()) Reconcile();
  });
  c.bomb_explosion.AddListener(
      this, [this](TimeBomb& bomb, bool quiet) { ShowBombExplosion(bomb.id(), quiet); });
  // These are the pointer events of the whole world, so OnPointer itself has to sort out which
  // presses belong to the board.
  world().Global<UiInput>().pointer_events().AddListener(
      this, [this](const InputEvent& event) { OnPointer(event); });
}

void BoardView::OnStart() {}

LevelController* BoardView::controller() const { return controller_.get(); }

// Cells count from the top left with y down, while local positions start at the centre with y up.
// On an 8x8 board, cell (0, 0) lies at -3.5 cells in x and +3.5 in y.
Vec3 BoardView::LocalOf(Point cell) const {
  return {(cell.x - (width_ - 1) / 2.f) * kCell, ((height_ - 1) / 2.f - cell.y) * kCell, 0};
}

Vec2 BoardView::CellCentre(Point cell) const {
  const Vec3 local = LocalOf(cell);
  Node* frame = frame_.get();
  if (!frame) return {};
  const Vec3 base = frame->world_position();
  const Vec3 scale = frame->world_scale();
  return {base.x + local.x * scale.x, base.y + local.y * scale.y};
}

// The reverse of LocalOf: with 8 columns, x = -3.5 cells gives floor(0.5) = 0. The floor matters
// left of and above the board, where a plain cast would turn -0.3 into 0 and take the point for
// the first column or row.
std::optional<Point> BoardView::CellAt(Vec2 canvas_point) const {
  Node* frame = frame_.get();
  if (!frame) return std::nullopt;
  const Vec2 local = frame->WorldToLocal(canvas_point);
  const int x = static_cast<int>(std::floor(local.x / kCell + width_ / 2.f));
  const int y = static_cast<int>(std::floor(height_ / 2.f - local.y / kCell));
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return std::nullopt;
  return Point{x, y};
}

// Follows what is shown, not the board: the id drawn in the cell leads to its node. Id 0 marks a
// cell that shows nothing, and cells outside the board give null.
Node* BoardView::PieceNode(Point cell) const {
  if (cell.x < 0 || cell.y < 0 || cell.x >= width_ || cell.y >= height_) return nullptr;
  auto it = views_.find(cell_id_[Index(cell)]);
  return it == views_.end() ? nullptr : it->second.node.get();
}

// Items come first, then the multicolour piece, whose picture also serves a negative colour. The
// other names are built from parts: colour 2 with kWrapped gives "piece_blue_marmalade".
std::string BoardView::SpriteOf(const Piece& piece) {
  if (piece.is_item) return "piece_item";
  if (piece.special == Special::kMulticolor || piece.colour < 0) return "piece_multicolor";
  const std::string base =
      std::string("piece_") + kColourNames[std::clamp<int>(piece.colour, 0, 5)];
  switch (piece.special) {
    case Special::kStripedRow:
      return base + "_striped_h";
    case Special::kStripedColumn:
      return base + "_striped_v";
    case Special::kWrapped:
      return base + "_marmalade";
    default:
      return base;
  }
}

// --- pieces ---

BoardView::PieceView* BoardView::ViewOf(uint32_t id) {
  // Also null when the entry exists but its node is gone, so callers may use the node of a view
  // they get.
  auto it = views_.find(id);
  return it == views_.end() || !it->second.node ? nullptr : &it->second;
}

BoardView::PieceView& BoardView::MakePiece(const Piece& piece, Vec3 at) {
  // The returned reference points into views_, so it must not be used after DropPiece has removed
  // the same id.
  Node* node = Child(pieces_.get(), std::to_string(piece.id), at, {kPieceSize, kPieceSize});
  PieceView& view = views_[piece.id];
  view = PieceView{};
  view.node = node;
  view.image = AddImage(node, SpriteOf(piece));
  SetLook(view, piece);
  return view;
}

void BoardView::SetLook(PieceView& view, const Piece& piece) {
  view.piece = piece;
  if (Image* image = view.image.get()) image->set_sprite(SpriteOf(piece));
  Node* node = view.node.get();
  if (!node) return;
  // The counter is built the first time the piece is a bomb and kept afterwards. If the piece
  // stops being a bomb, its plate is only hidden.
  if (piece.is_bomb && !view.counter) {
    Node* plate = Child(node, "Timer", {0, -4, 0}, {80, 80});
    AddImage(plate, "bomb_plate")->set_raycast_target(false);
    Node* count = Child(plate, "Count", {0, -1, 0}, {80, 80});
    auto* text = count->AddComponent<Text>();
    text->set_font_size(46);
    text->set_bold(true);
    view.counter = text;
  }
  if (Text* counter = view.counter.get()) {
    counter->node().parent()->SetActive(piece.is_bomb);
    // Timers below zero are shown as 0, and the number turns red at 3 or less.
    counter->set_text(std::to_string(std::max<int>(0, piece.bomb_timer)));
    counter->set_color(piece.bomb_timer <= 3 ? kCounterUrgent : kCounterCalm);
  }
}

// The entry leaves views_ at once, even when the node lives on to show its pop. From then on
// ViewOf and Reconcile no longer see the piece. The caller clears cell_id_ itself.
void BoardView::DropPiece(uint32_t id, bool pop) {
  auto it = views_.find(id);
  if (it == views_.end()) return;
  if (Node* node = it->second.node.get()) {
    if (pop) {
      TweenManager& tweens = world().tweens();
      // Ends a hint, selection or fall tween still running on the node, which would work against
      // the pop.
      tweens.KillAll(node);
      // The piece swells for the first 35% of the pop time and shrinks to nothing in the other
      // 65%, fading all the while. The node is destroyed just after that, so the tweens can finish
      // first.
      tweens.NewSequence(node)
          .Append(tweens.Scale(node, 1.25f, kPopSeconds * 0.35))
          .Append(tweens.Scale(node, 0.f, kPopSeconds * 0.65).SetEase(Ease::kInQuad));
      if (Image* image = it->second.image.get())
        tweens.Fade(image, 0.f, kPopSeconds).SetEase(Ease::kInQuad);
      node->Destroy(kPopSeconds + 0.02);
    } else {
      node->Destroy();
    }
  }
  views_.erase(it);
}

// Starts the picture over from the controller's board, as when a level has been prepared. Sizes,
// layer images and pieces are all made again; without a board nothing changes.
void BoardView::Rebuild() {
  LevelController* c = controller();
  if (!c || !c->board()) return;
  const board::Board& b = *c->board();
  width_ = b.width();
  height_ = b.height();
  queue_.clear();
  playing_ = false;
  // Selection and hint reach their pieces through views_, so both are let go before it is cleared.
  Select(std::nullopt);
  ClearHint();
  for (auto& [id, view] : views_)
    if (Node* node = view.node.get()) node->Destroy();
  views_.clear();
  cell_id_.fill(0);
  for (Node* layer : {tiles_.get(), under_.get(), over_.get()})
    if (layer)
      for (size_t i = 0; i < layer->child_count(); ++i) layer->child(i)->Destroy();
  shown_state_.fill({});
  under_images_.fill({});
  over_images_.fill({});
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      // Cells out of play get neither a tile nor layer images, which is why ShowLayers has to
      // accept missing images.
      if (!b.IsPlayable({x, y})) continue;
      Node* tile = Child(tiles_.get(), "Tile", LocalOf({x, y}), {kCell - 4, kCell - 4});
      // Neighbouring cells alternate: (0, 0) is light, (1, 0) and (0, 1) are dark.
      AddImage(tile, "white", (x + y) % 2 ? kTileDark : kTileLight)->set_raycast_target(false);
      const std::string name = std::to_string(x) + "_" + std::to_string(y);
      for (auto [layer, images] :
           {std::pair{under_.get(), &under_images_}, std::pair{over_.get(), &over_images_}}) {
        // Each cell gets one hidden image below the pieces and one above. Later changes only swap
        // the sprite or switch the node on and off, so no nodes are made during play.
        Node* node = Child(layer, name, LocalOf({x, y}), {kCell - 6, kCell - 6});
        Image* image = AddImage(node, "white");
        image->set_raycast_target(false);
        (*images)[Index({x, y})] = image;
        node->SetActive(false);
      }
    }
  if (Node* frame = frame_.get()) frame->set_size({width_ * kCell + 24, height_ * kCell + 24});
  // views_ is empty here, so this makes every piece anew. Differences are not counted, since none
  // of them comes from a playback.
  Reconcile();
}

std::string BoardView::UnderSprite(Point cell) const {
  if (cell.x < 0 || cell.y < 0 || cell.x >= width_ || cell.y >= height_) return {};
  const board::CellState& s = shown_state_[Index(cell)];
  return s.jelly > 0 ? "jelly_" + std::to_string(s.jelly) : std::string();
}

// One picture stands for everything over the piece, so the order decides: crate, weed, ice, lock.
// A locked cell with 2 layers of ice shows "ice_2", and the lock appears once the ice is gone.
std::string BoardView::OverSprite(Point cell) const {
  if (cell.x < 0 || cell.y < 0 || cell.x >= width_ || cell.y >= height_) return {};
  const board::CellState& s = shown_state_[Index(cell)];
  if (s.blocker == board::Blocker::kCrate) return "crate";
  if (s.blocker == board::Blocker::kWeed) return "weed";
  if (s.ice > 0) return "ice_" + std::to_string(s.ice);
  return s.locked ? "lock" : std::string();
}

void BoardView::ShowLayers(Point cell, const board::CellState& state) {
  // Stored first, because UnderSprite and OverSprite read the state back from here.
  shown_state_[Index(cell)] = state;
  for (auto [image, sprite] : {std::pair{under_images_[Index(cell)].get(), UnderSprite(cell)},
                               std::pair{over_images_[Index(cell)].get(), OverSprite(cell)}}) {
    if (!image) continue;
    if (!sprite.empty()) image->set_sprite(sprite);
    image->node().SetActive(!sprite.empty());
  }
}

// Makes the picture equal to the controller's board: layers, cell ids, positions, looks, and
// pieces too many or too few. With `count`, each difference found in the pieces adds to
// corrections_, so a rising number after playback means that the show and the rules have drifted
// apart.
void BoardView::Reconcile(bool count) {
  LevelController* c = controller();
  if (!c || !c->board()) return;
  const board::Board& b = *c->board();
  std::unordered_map<uint32_t, bool> on_board;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const Point p{x, y};
      if (b.IsPlayable(p)) ShowLayers(p, b.StateAt(p));
      const Piece& piece = b.At(p);
      cell_id_[Index(p)] = piece.id;
      if (piece.empty()) continue;
      on_board[piece.id] = true;
      PieceView* view = ViewOf(piece.id);
      if (!view) {
        if (count) ++corrections_;
        MakePiece(piece, LocalOf(p));
        continue;
      }
      Node* node = view->node.get();
      // Tweens go first, or one still running would carry the piece away again after it has been
      // put in place.
      world().tweens().KillAll(node);
      const Vec3 at = node->local_position();
      // An offset of up to one unit is not counted as a difference, but the piece is set exactly
      // into its cell either way.
      if (count && (std::abs(at.x - LocalOf(p).x) > 1 || std::abs(at.y - LocalOf(p).y) > 1))
        ++corrections_;
      node->set_local_position(LocalOf(p));
      node->set_local_scale({1, 1, 1});
      if (Image* image = view->image.get()) image->set_color({});
      if (view->piece.special != piece.special || view->piece.colour != piece.colour ||
          view->piece.is_bomb != piece.is_bomb || view->piece.bomb_timer != piece.bomb_timer) {
        if (count) ++corrections_;
        SetLook(*view, piece);
      }
    }
  // Collected first and dropped afterwards, because DropPiece erases from the map this loop walks
  // through.
  std::vector<uint32_t> gone;
  for (const auto& [id, view] : views_)
    if (!on_board.contains(id)) gone.push_back(id);
  if (count) corrections_ += static_cast<int>(gone.size());
  for (const uint32_t id : gone) DropPiece(id, false);
}

// --- input ---

bool BoardView::ready() const {
  const LevelController* c = controller();
  // A tutorial step takes moves although the state is not kPlaying. In both cases the controller
  // must have settled and the playback must be over.
  const bool takes_moves = c && (c->game_state() == GameState::kPlaying || c->tutorial_move());
  return takes_moves && c->board() && !c->settling() && !busy();
}

// A press selects a cell and may begin a drag, a move that goes far enough turns the drag into a
// swap, and a release ends it. Two presses on neighbouring cells make a swap as well.
void BoardView::OnPointer(const InputEvent& event) {
  using Type = InputEvent::Type;
  if (event.type == Type::kPointerUp) {
    drag_from_.reset();
    return;
  }
  if (event.type == Type::kPointerMove) {
    if (!drag_from_) return;
    const Vec2 moved = event.position - drag_start_;
    // The pointer moves in canvas units, so the distance needed is scaled with the frame. It has
    // to be reached along one axis; the diagonal distance does not count.
    const float reach = kCell * kDragShare * (frame_ ? frame_->world_scale().x : 1.f);
    if (std::abs(moved.x) < reach && std::abs(moved.y) < reach) return;
    Point to = *drag_from_;
    // The longer axis picks the direction. Upward is positive on the canvas but means a smaller
    // row, so a drag of (10, 60) from cell (3, 4) aims at (3, 3).
    if (std::abs(moved.x) > std::abs(moved.y))
      to.x += moved.x > 0 ? 1 : -1;
    else
      to.y += moved.y > 0 ? -1 : 1;
    const Point from = *drag_from_;
    // Cleared before the move is played, so one drag makes at most one swap however far it goes
    // on.
    drag_from_.reset();
    PlayMove({from, to});
    return;
  }
  // A pointer down: only on the board itself, not through a panel lying over it.
  drag_from_.reset();
  // Noted for each press, even one beside the board, and it puts off the next hint.
  touched_at_ = world().time().game_time;
  Node* hit = TapTarget(world(), event.position);
  // Piece images take the hit themselves, so a node anywhere below the frame counts as the board.
  if (!hit || !frame_ || !(hit == frame_.get() || hit->IsDescendantOf(frame_.get()))) return;
  const std::optional<Point> cell = CellAt(event.position);
  LevelController* c = controller();
  if (!cell || !c || !c->board() || !c->board()->IsPlayable(*cell) || !ready()) return;
  ClearHint();
  // With this boost armed the press is spent on the cell, and neither a selection nor a drag
  // begins.
  if (c->armed_boost() == BoostType::kExplodeArea) {
    Select(std::nullopt);
    c->TapCell(*cell);
    return;
  }
  // A press on a neighbour of the selected cell plays the swap, one on the selected cell lets it
  // go, and one on another cell moves the selection there.
  if (selected_ && Neighbours(*selected_, *cell)) {
    const Point from = *selected_;
    PlayMove({from, *cell});
    return;
  }
  if (selected_ && *selected_ == *cell) {
    Select(std::nullopt);
    return;
  }
  Select(cell);
  Sound("click");
  drag_from_ = cell;
  drag_start_ = event.position;
}

void BoardView::Select(std::optional<Point> cell) {
  // The old piece shrinks back before selected_ changes, since afterwards its cell would no longer
  // be known. Earlier tweens are killed so that two scales do not compete.
  if (selected_)
    if (Node* node = PieceNode(*selected_)) {
      world().tweens().KillAll(node);
      world().tweens().Scale(node, 1.f, 0.1);
    }
  selected_ = cell;
  Node* ring = selection_.get();
  if (!ring) return;
  ring->SetActive(cell.has_value());
  if (!cell) return;
  ring->set_local_position(LocalOf(*cell));
  if (Node* node = PieceNode(*cell)) {
    world().tweens().KillAll(node);
    world().tweens().Scale(node, 1.12f, 0.12).SetEase(Ease::kOutBack);
  }
}

// True means that the controller was asked to swap, not that the swap made a match: two playable
// neighbours without a match also return true. The cells have to be next to each other because a
// drag at the edge can aim outside the board.
bool BoardView::PlayMove(Move move) {
  LevelController* c = controller();
  if (!c || !ready() || !Neighbours(move.a, move.b) || !c->board()->IsPlayable(move.a) ||
      !c->board()->IsPlayable(move.b))
    return false;
  Select(std::nullopt);
  ClearHint();
  c->TrySwap(move);
  return true;
}

void BoardView::OnUpdate() {
  // A hint already showing stays until ClearHint, so it is not started again each frame.
  if (hint_ || busy()) return;
  const LevelController* c = controller();
  // Both clocks must have run out: the controller's idle time and the time since the last press. A
  // player who only selects pieces is therefore not interrupted.
  if (!c || c->game_state() != GameState::kPlaying || c->settling() ||
      c->idle_seconds() < kHintAfterSeconds ||
      world().time().game_time - touched_at_ < kHintAfterSeconds)
    return;
  ShowHint();
}

void BoardView::ShowHint() {
  const std::optional<Move> move = controller()->Hint();
  // Without a move hint_ stays empty, so the question is asked again on the next update.
  if (!move) return;
  hint_ = move;
  // Both pieces pulse without end, so the tweens last until something kills them, normally
  // ClearHint.
  for (const Point p : {move->a, move->b})
    if (Node* node = PieceNode(p))
      world()
          .tweens()
          .Scale(node, 1.16f, 0.4)
          .SetEase(Ease::kInOutSine)
          .SetLoops(-1, LoopType::kYoyo);
}

void BoardView::ClearHint() {
  if (!hint_) return;
  for (const Point p : {hint_->a, hint_->b})
    if (Node* node = PieceNode(p)) {
      // The pulse may be stopped at any size, such as 1.1, so the scale is put back by hand.
      world().tweens().KillAll(node);
      node->set_local_scale({1, 1, 1});
    }
  hint_.reset();
}

// --- playback ---

double BoardView::PlaybackSeconds(const MoveResult& result) {
  // Nothing is to be seen, so there is nothing to wait for.
  if (!IsSwap(result.move) && result.steps.empty() && result.reshuffle.empty()) return 0;
  double t = IsSwap(result.move) ? kSwapSeconds : 0;
  // A refused swap goes there and back and then rests for the tail: two swap times plus the tail.
  if (!result.legal) return IsSwap(result.move) ? 2 * kSwapSeconds + kTailSeconds : 0;
  // Each step adds its pop and its longest fall. A legal swap with one step whose longest fall is
  // 2 cells lasts swap + pop + base + 2 times the time per cell + tail. Weed growth and bomb ticks
  // add no time.
  for (const Step& step : result.steps) t += kPopSeconds + FallSeconds(step);
  if (!result.reshuffle.empty()) t += kReshuffleSeconds;
  return t + kTailSeconds;
}

// Results are shown one after another in the order they arrive; one that comes during a playback
// waits until Finish takes it up.
void BoardView::Enqueue(const MoveResult& result) {
  ClearHint();
  queue_.push_back(result);
  if (!playing_) PlayNext();
}

void BoardView::PlayNext() {
  if (queue_.empty()) return;
  // Taken off the queue before it plays, so results added meanwhile line up behind it.
  MoveResult result = std::move(queue_.front());
  queue_.pop_front();
  playing_ = true;
  Play(result);
}

void BoardView::Play(const MoveResult& result) {
  TweenManager& tweens = world().tweens();
  // The show runs on its own timeline, each phase at its time; the data it needs is copied in.
  auto shared = std::make_shared<MoveResult>(result);
  Sequence show = tweens.NewSequence(this);
  double t = 0;
  if (IsSwap(result.move)) {
    const Point a = result.move.a, b = result.move.b;
    // Both nodes are looked up before the cell ids are swapped below; later the same call would
    // give the other piece.
    Node* na = PieceNode(a);
    Node* nb = PieceNode(b);
    Sound(result.legal ? "swish2" : "swish1");
    if (na) tweens.MoveLocal(na, LocalOf(b), kSwapSeconds).SetEase(Ease::kInOutQuad);
    if (nb) tweens.MoveLocal(nb, LocalOf(a), kSwapSeconds).SetEase(Ease::kInOutQuad);
    if (!result.legal) {
      // The cell ids were not swapped for a refused move, so each cell still leads to the piece
      // that started there, and it is sent home.
      show.InsertCallback(kSwapSeconds, [this, a, b] {
        if (Node* n = PieceNode(a)) world().tweens().MoveLocal(n, LocalOf(a), kSwapSeconds);
        if (Node* n = PieceNode(b)) world().tweens().MoveLocal(n, LocalOf(b), kSwapSeconds);
      });
      show.InsertCallback(2 * kSwapSeconds + kTailSeconds, [this] { Finish(); });
      return;
    }
    // From here on the ids tell where the pieces are going, which is what the pops of the first
    // step look up.
    std::swap(cell_id_[Index(a)], cell_id_[Index(b)]);
    t = kSwapSeconds;
  }
  for (size_t i = 0; i < result.steps.size(); ++i) {
    // `shared` is held by value because `result` is a local of PlayNext and gone by the time the
    // callbacks run.
    show.InsertCallback(t, [this, shared, i] {
      ShowStepStart(shared->steps[i]);
      ShowPops(shared->steps[i]);
    });
    // The times add up from phase to phase: step 0 pops at the end of the swap, falls one pop time
    // later, and step 1 begins when its longest fall is over.
    t += kPopSeconds;
    show.InsertCallback(t, [this, shared, i] { ShowFalls(shared->steps[i]); });
    t += FallSeconds(result.steps[i]);
  }
  if (const auto& grew = result.weed_grew) {
    // The cell is emptied only if it still shows the overgrown piece. The piece then pops, and the
    // weed is added to the layers as drawn.
    show.InsertCallback(t, [this, cell = grew->cell, id = grew->piece.id] {
      if (cell_id_[Index(cell)] == id) cell_id_[Index(cell)] = 0;
      DropPiece(id, true);
      board::CellState state = shown_state_[Index(cell)];
      state.blocker = board::Blocker::kWeed;
      ShowLayers(cell, state);
    });
  }
  // Comes after all steps, so bombs cleared on the way no longer have a view and are passed over.
  show.InsertCallback(t, [this, shared] { ShowBombTicks(*shared); });
  if (!result.reshuffle.empty()) {
    show.InsertCallback(t, [this, shared] { ShowReshuffle(*shared); });
    t += kReshuffleSeconds;
  }
  show.InsertCallback(t + kTailSeconds, [this] { Finish(); });
}

void BoardView::ShowStepStart(const Step& step) {
  // Runs before ShowPops at the same moment, so a piece that changes and is cleared in one step
  // pops with its new look. The loop ends with the shorter of the two lists.
  for (size_t i = 0; i < step.transformed.size() && i < step.transformed_cells.size(); ++i)
    if (PieceView* view = ViewOf(step.transformed[i].id)) {
      SetLook(*view, step.transformed[i]);
      world().tweens().Scale(view->node.get(), 1.2f, 0.08).SetLoops(2, LoopType::kYoyo);
    }
  for (const board::SpecialFired& fired : step.fired) ShowFired(fired);
}

void BoardView::ShowPops(const Step& step) {
  Vec3 centre{};
  int counted = 0;
  // The score appears at the average position of the first match, or of all cleared cells when
  // there was no match. A row of three puts it on the middle piece.
  const auto& cells = step.matches.empty() ? step.cleared : step.matches.front();
  for (const Point p : cells) {
    centre = centre + LocalOf(p);
    ++counted;
  }
  for (const Point p : step.cleared) {
    // The id is read before the cell is emptied, and a cell that shows no piece is passed over.
    const uint32_t id = cell_id_[Index(p)];
    cell_id_[Index(p)] = 0;
    if (id) DropPiece(id, true);
  }
  for (const board::LayerHit& hit : step.hits) {
    // Changes a copy of the layers as drawn, not the board, which may already be further on.
    // hit.left is what remains, so jelly hit down to 0 hides its image.
    board::CellState state = shown_state_[Index(hit.cell)];
    switch (hit.layer) {
      case board::Layer::kJelly:
        state.jelly = static_cast<uint8_t>(hit.left);
        break;
      case board::Layer::kIce:
        state.ice = static_cast<uint8_t>(hit.left);
        break;
      case board::Layer::kLock:
        state.locked = false;
        break;
      case board::Layer::kCrate:
      case board::Layer::kWeed:
        state.blocker = board::Blocker::kNone;
        break;
    }
    ShowLayers(hit.cell, state);
  }
  if (!step.cleared.empty()) Sound(step.fired.empty() ? "match" : "swish1");
  if (counted > 0 && step.score > 0) ShowScore(step.score, step.cascade, centre * (1.f / counted));
  if (step.cascade >= 3) ShowPraise(step.cascade);
  // New specials come after the clearing, which has normally emptied their cell. A piece still
  // shown there is removed without a pop.
  for (const board::SpecialCreated& made : step.created) {
    if (const uint32_t old = cell_id_[Index(made.cell)]) DropPiece(old, false);
    PieceView& view = MakePiece(made.piece, LocalOf(made.cell));
    cell_id_[Index(made.cell)] = made.piece.id;
    Node* node = view.node.get();
    node->set_local_scale({0.2f, 0.2f, 1});
    // Waits for half the pop, so the special grows while the cleared pieces are shrinking.
    world().tweens().Scale(node, 1.f, 0.22).SetEase(Ease::kOutBack).SetDelay(kPopSeconds * 0.5);
  }
}

void BoardView::ShowFalls(const Step& step) {
  // Every piece leaves its cell before any arrives, so a column moving down by chains is right.
  for (const board::Fall& fall : step.falls)
    if (fall.from.y >= 0 && cell_id_[Index(fall.from)] == fall.id) cell_id_[Index(fall.from)] = 0;
  for (const board::Fall& fall : step.falls) {
    PieceView* view = ViewOf(fall.id);
    // A falling id without a view is a new piece. It is made at its starting row above the board,
    // where the frame's mask hides it until it drops in.
    if (!view) {
      const auto spawned =
          std::find_if(step.spawned.begin(), step.spawned.end(),
                       [&](const board::NewPiece& n) { return n.piece.id == fall.id; });
      if (spawned == step.spawned.end()) continue;
      const Vec3 above = LocalOf(fall.from);
      view = &MakePiece(spawned->piece, above);
    }
    cell_id_[Index(fall.to)] = fall.id;
    Node* node = view->node.get();
    const int cells = fall.to.y - fall.from.y;
    // The time depends on each piece's own distance, so short falls land first, and none takes
    // longer than FallSeconds allows for the step.
    const double seconds = kFallBaseSeconds + kFallPerCellSeconds * cells;
    world().tweens().KillAll(node);
    node->set_local_scale({1, 1, 1});
    world().tweens().MoveLocal(node, LocalOf(fall.to), seconds).SetEase(Ease::kOutBack);
  }
  for (const board::NewPiece& out : step.items_out) {
    // Searched by id over all cells, because the falls above may have given the item a new cell.
    for (uint32_t& id : cell_id_)
      if (id == out.piece.id) id = 0;
    DropPiece(out.piece.id, true);
  }
}

void BoardView::ShowBombTicks(const MoveResult& result) {
  for (const board::BombTick& tick : result.bomb_ticks) {
    PieceView* view = ViewOf(tick.id);
    if (!view) continue;
    // The shown piece is copied and only its timer changed, because SetLook replaces the stored
    // piece as a whole.
    Piece piece = view->piece;
    piece.bomb_timer = static_cast<int16_t>(tick.timer);
    SetLook(*view, piece);
    if (Text* counter = view->counter.get()) {
      // The plate is the parent of the number, so both swell together.
      Node* plate = counter->node().parent();
      world().tweens().Scale(plate, 1.3f, 0.1).SetLoops(2, LoopType::kYoyo);
    }
  }
  if (!result.bomb_ticks.empty()) Sound("click");
}

void BoardView::ShowReshuffle(const MoveResult& result) {
  if (Node* banner = banner_.get()) {
    banner->SetActive(true);
    banner->set_local_scale({0.4f, 0.4f, 1});
    TweenManager& tweens = world().tweens();
    tweens.NewSequence(banner)
        .Append(tweens.Scale(banner, 1.f, 0.25).SetEase(Ease::kOutBack))
        .AppendInterval(kReshuffleSeconds - 0.45)
        .Append(tweens.Scale(banner, 0.f, 0.18).SetEase(Ease::kInQuad))
        .AppendCallback([this] {
          if (Node* b = banner_.get()) b->SetActive(false);
        });
  }
  Sound("swish1");
  // All old cells are let go before the first new one is taken. Otherwise, with two pieces trading
  // places, clearing the second one's old cell could come after the first had moved in.
  for (const board::ReshuffleMove& m : result.reshuffle)
    if (cell_id_[Index(m.from)] == m.id) cell_id_[Index(m.from)] = 0;
  for (const board::ReshuffleMove& m : result.reshuffle) {
    cell_id_[Index(m.to)] = m.id;
    if (PieceView* view = ViewOf(m.id))
      world()
          .tweens()
          .MoveLocal(view->node.get(), LocalOf(m.to), 0.45)
          .SetEase(Ease::kInOutCubic)
          .SetDelay(0.3);
  }
}

void BoardView::ShowFired(const board::SpecialFired& fired) {
  Node* effects = effects_.get();
  if (!effects) return;
  TweenManager& tweens = world().tweens();
  // Makes a picture that grows or thins out while it fades and then removes itself, so nobody has
  // to keep track of it.
  auto flash = [&](Vec3 at, Vec2 size, const char* sprite, Vec3 grow, double seconds) {
    Node* node = Child(effects, "Flash", at, size);
    Image* image = AddImage(node, sprite, kBeam);
    image->set_raycast_target(false);
    tweens.Scale(node, grow, seconds).SetEase(Ease::kOutQuad);
    tweens.Fade(image, 0.f, seconds).SetEase(Ease::kInQuad);
    node->Destroy(seconds + 0.02);
  };
  const Vec3 at = LocalOf(fired.cell);
  switch (fired.kind) {
    case Special::kStripedRow:
      // The beam is centred on the board and not on the piece, so it spans the full row wherever
      // the piece stood. It thins to a fifth of its height.
      flash({0, at.y, 0}, {width_ * kCell, 34}, "white", {1, 0.2f, 1}, 0.3);
      break;
    case Special::kStripedColumn:
      flash({at.x, 0, 0}, {34, height_ * kCell}, "white", {0.2f, 1, 1}, 0.3);
      break;
    case Special::kWrapped:
      flash(at, {kCell, kCell}, "glow", {4, 4, 1}, 0.35);
      break;
    case Special::kMulticolor:
      // One glow for each cell reached, so the player sees which pieces are taken.
      for (const Point p : fired.reached)
        flash(LocalOf(p), {kCell, kCell}, "glow", {1.6f, 1.6f, 1}, 0.3);
      break;
    case Special::kNone:
      break;
  }
}

void BoardView::ShowScore(int score, int cascade, Vec3 at) {
  Node* effects = effects_.get();
  if (!effects) return;
  Node* node = Child(effects, "Score", at, {400, 90});
  const std::string words = "+" + std::to_string(score);
  Node* shadow = Child(node, "Shadow", {3, -5, 0}, {400, 90});
  auto* under = shadow->AddComponent<Text>();
  under->set_text(words);
  under->set_font_size(cascade > 1 ? 68 : 58);
  under->set_bold(true);
  under->set_color(kScoreShadow);
  auto* text = Child(node, "Text", {}, {400, 90})->AddComponent<Text>();
  text->set_text(words);
  text->set_font_size(cascade > 1 ? 68 : 58);
  text->set_bold(true);
  text->set_color(kScoreGold);
  TweenManager& tweens = world().tweens();
  node->set_local_scale({0.6f, 0.6f, 1});
  tweens.Scale(node, 1.f, 0.2).SetEase(Ease::kOutBack);
  // The rise takes 0.75 seconds, and the fades begin at 0.45 and last 0.3, so both end together
  // shortly before the node goes at 0.8.
  tweens.MoveLocal(node, at + Vec3{0, 110, 0}, 0.75).SetEase(Ease::kOutQuad);
  tweens.Fade(text, 0.f, 0.3).SetDelay(0.45);
  tweens.Fade(under, 0.f, 0.3).SetDelay(0.45);
  node->Destroy(0.8);
}

void BoardView::ShowPraise(int cascade) {
  Node* effects = effects_.get();
  if (!effects) return;
  // ShowPops calls this from the third cascade on: 3 gives "Great!", 4 "Superb!", and 5 or more
  // "Amazing!".
  const char* word = cascade >= 5 ? "Amazing!" : cascade == 4 ? "Superb!" : "Great!";
  Node* old = effects->FindChild("Praise");
  // Removes a word still showing from an earlier step, so two do not lie over each other.
  if (old) old->Destroy();
  Node* node = Child(effects, "Praise", {0, 60, 0}, {900, 160});
  Node* shadow = Child(node, "Shadow", {5, -8, 0}, {900, 160});
  auto* under = shadow->AddComponent<Text>();
  auto* text = Child(node, "Text", {}, {900, 160})->AddComponent<Text>();
  for (Text* t : {under, text}) {
    t->set_text(word);
    t->set_font_size(110);
    t->set_bold(true);
  }
  under->set_color(kScoreShadow);
  text->set_color(Color::Rgba(255, 250, 235));
  TweenManager& tweens = world().tweens();
  node->set_local_scale({0.3f, 0.3f, 1});
  node->set_local_rotation(352);  // a slight tilt that rights itself
  tweens.Scale(node, 1.f, 0.3).SetEase(Ease::kOutBack);
  // The goal is 360 and not 0, so from 352 the word turns by only 8 degrees.
  tweens.Rotate(node, 360, 0.3);
  tweens.Fade(text, 0.f, 0.3).SetDelay(0.6);
  tweens.Fade(under, 0.f, 0.3).SetDelay(0.6);
  node->Destroy(0.95);
}

void BoardView::ShowBombExplosion(uint32_t id, bool quiet) {
  PieceView* view = ViewOf(id);
  Node* effects = effects_.get();
  // The piece must still be on show, since the burst takes its place from the piece's node.
  if (!view || !effects) return;
  const Vec3 at = view->node->local_position();
  Node* burst = Child(effects, "Explosion", at, {kCell * 1.4f, kCell * 1.4f});
  Image* image = AddImage(burst, "explosion");
  image->set_raycast_target(false);
  TweenManager& tweens = world().tweens();
  burst->set_local_scale({0.3f, 0.3f, 1});
  tweens.Scale(burst, 3.f, 0.5).SetEase(Ease::kOutQuad);
  tweens.Fade(image, 0.f, 0.4).SetDelay(0.4);
  burst->Destroy(0.9);
  // A quiet explosion still shows its burst, but makes no sound and does not shake the board.
  if (quiet) return;
  Sound("timeout");
  // A short shake of the whole board.
  if (Node* frame = frame_.get()) {
    Sequence shake = tweens.NewSequence(frame);
    for (int i = 0; i < 4; ++i)
      shake.Append(tweens.MoveLocal(frame, {i % 2 ? -14.f : 14.f, 0, 0}, 0.05));
    // The frame swings to 14 and -14 twice and then returns to the centre, 0.25 seconds in all.
    // Without this last move the board would stay 14 units to the side.
    shake.Append(tweens.MoveLocal(frame, {}, 0.05));
  }
}

void BoardView::Finish() {
  playing_ = false;
  // Reconciling waits for the last result: the board may already hold the outcome of those still
  // queued, and setting the picture now would give them away.
  if (!queue_.empty()) {
    PlayNext();
    return;
  }
  Reconcile(true);
}

void BoardView::Sound(const char* clip) { Sounds(world()).Play(clip); }

}  // namespace tb
