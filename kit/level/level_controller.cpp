/*
 * Runs a level as a state machine over a board. SetGameState records the state and tells the
 * listeners, then Enter runs the state's steps, which may move on to another state within the same
 * call. Swaps, area blasts and bonus shots go through ApplyBoardResult, which updates score, goals
 * and bombs, and CheckEnd decides the outcome once the board is still. Two counters void delayed
 * work: epoch_ rises whenever a state is set, settle_id_ with a new deal or a newer settling move.
 */
#include "kit/level/level_controller.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/log.h"
#include "engine/world.h"
#include "kit/level/level_restart.h"
#include "kit/menus/menu_references.h"
#include "kit/resources/resources_keeper.h"

namespace tb {
namespace {

struct CrossScene {
  bool open_next_level = false;
};

// A level's pre-level and in-play conversions: which special a boost turns a piece into.
std::optional<board::Special> ConversionOf(BoostType kind, bool column) {
  // The column flag matters to stripes alone. None means the boost converts no piece, which
  // ActivateBoost also uses to sort out boosts that do not apply.
  switch (kind) {
    case BoostType::kStripes:
      return column ? board::Special::kStripedColumn : board::Special::kStripedRow;
    case BoostType::kMulticolorCandy:
      return board::Special::kMulticolor;
    case BoostType::kMarmalade:
    case BoostType::kBomb:
      return board::Special::kWrapped;
    default:
      return std::nullopt;
  }
}

}  // namespace

LevelController::LevelController() = default;
LevelController::~LevelController() = default;

// --- the level ---

LevelLoader::Status LevelController::SelectLevel(int level) {
  LevelLoader::Result result = LevelLoader::Load(level);
  if (!result.ok()) return result.status;
  level_ = std::move(result.data);
  start_board_ = std::move(result.board);
  goals_ = level_->BoardGoals();
  deals_ = 0;
  return LevelLoader::Status::kLoaded;
}

bool LevelController::SelectLevelData(const LevelData& data) {
  if (const std::string problem = data.Problem(); !problem.empty()) {
    LogError("level " + std::to_string(data.level) + ": " + problem);
    return false;
  }
  // The board is dealt before anything is stored, so refused data leaves the earlier selection
  // whole.
  auto board = LevelLoader::DealBoard(data);
  if (!board) {
    LogError("level " + std::to_string(data.level) + ": its shape admits no playable board");
    return false;
  }
  level_ = data;
  start_board_ = std::move(board);
  goals_ = level_->BoardGoals();
  deals_ = 0;
  return true;
}

void LevelController::StartGame() { SetGameState(GameState::kPrepareGame); }

bool LevelController::ReopenRestartedLevel() {
  const std::optional<int> level = LevelRestart::Take();
  if (!level || SelectLevel(*level) != LevelLoader::Status::kLoaded) return false;
  StartGame();
  return true;
}

// --- state ---

void LevelController::SetGameStateNumber(int number) {
  if (number < 0 || number > kLastGameState) {
    LogError("game state " + std::to_string(number) + " does not exist; the state stays " +
             std::to_string(game_state_number()));
    return;
  }
  SetGameState(static_cast<GameState>(number));
}

// The state is stored and epoch_ raised before listeners run, so they read the new state and older
// delayed steps are already void. Setting the same state again voids them too and enters it anew.
void LevelController::SetGameState(GameState state) {
  const GameState from = state_;
  state_ = state;
  if (state != GameState::kTutorial) tutorial_move_.reset();
  ++epoch_;
  state_changed.Invoke(from, state);
  // A listener may have set another state, whose steps then ran inside the Invoke. If it turned
  // Playing into Pause, state_ is Pause here and Playing's steps are skipped.
  if (state_ == state) Enter(state);
}

void LevelController::InState(double seconds, std::function<void()> call) {
  // The epoch is taken when the call is scheduled: scheduled at 7, it runs only if epoch_ is still
  // 7 when due.
  const uint64_t epoch = epoch_;
  Invoke(
      [this, epoch, call = std::move(call)] {
        if (epoch == epoch_) call();
      },
      seconds);
}

void LevelController::Enter(GameState to) {
  switch (to) {
    case GameState::kMap:
      settling_ = false;
      break;
    case GameState::kPrepareGame:
      if (!level_) {
        LogError("the game was started without a level; back to the map");
        SetGameState(GameState::kMap);
        return;
      }
      PrepareLevel();
      if (!goal_banner.Call(*this)) SetGameState(GameState::kTutorial);
      break;
    case GameState::kTutorial:
      // No hook and a hook answering false both lead to play; only true holds the state.
      if (!tutorial.Call(*this).value_or(false)) SetGameState(GameState::kPlaying);
      break;
    case GameState::kRegenLevel:
      if (level_) {
        LevelData deal = *level_;
        // Each deal shifts the seed further: a level seed of 100 deals with 101, then 102. Score,
        // progress and limit carry over, and the old board stays if the deal fails.
        deal.seed += ++deals_;
        if (auto board = LevelLoader::DealBoard(deal)) board_ = std::move(board);
        settling_ = false;
        // A settle still due belongs to the old board; the new id makes it do nothing.
        ++settle_id_;
        SyncBombs();
        level_prepared.Invoke();
      }
      SetGameState(GameState::kPlaying);
      break;
    case GameState::kPlaying:
      CheckEnd();
      break;
    case GameState::kPreFailed:
      InState(kFailedWordShownAfter, [this] {
        failed_word_shown_ = true;
        failed_word.Invoke(true);
      });
      // Both delays count from entering the state, so the word is up for 2 s, from 1 s to 3 s,
      // before the decision.
      InState(kFailedWordHiddenAfter, [this] {
        failed_word_shown_ = false;
        failed_word.Invoke(false);
        Decide(fail_reason_);
      });
      break;
    case GameState::kBombFailed:
      InState(kBombDecisionAfter, [this] { Decide(FailReason::kBombExploded); });
      break;
    case GameState::kGameOver:
      on_lose.Invoke();
      break;
    case GameState::kPreWinAnimations:
      StartRoutine(PreWin(epoch_));
      break;
    case GameState::kWaitAfterClose:
      InState(kResumeAfterClose, [this] { SetGameState(GameState::kPlaying); });
      break;
    case GameState::kPause:
    case GameState::kWin:
    case GameState::kChangeSubLevel:
    case GameState::kWaitForPopup:
    case GameState::kBlockedGame:
      break;
  }
  // Leaving PreFailed early drops the delayed hide, so the word is taken down here.
  if (to != GameState::kPreFailed && failed_word_shown_) {
    failed_word_shown_ = false;
    failed_word.Invoke(false);
  }
}

void LevelController::PrepareLevel() {
  // A copy, so starting the same level again begins from the same deal.
  board_ = start_board_;
  score_ = 0;
  progress_ = {};
  moves_left_ = limit_type() == LimitType::kMoves ? level_->limit : 0;
  seconds_left_ = limit_type() == LimitType::kTime ? level_->limit : 0;
  settling_ = false;
  ++settle_id_;
  idle_seconds_ = 0;
  fail_reason_ = FailReason::kNone;
  armed_ = BoostType::kNone;
  bombs_.clear();
  int n = 0;
  // n counts every listed boost, also those that convert nothing, so stripes alternate by place in
  // the list: the first a row, the second a column.
  for (const BoostType kind : pre_level_boosts.Call().value_or(std::vector<BoostType>{}))
    if (const auto special = ConversionOf(kind, ++n % 2 == 0)) board_->ConvertRandomPiece(*special);
  SyncBombs();
  level_prepared.Invoke();
}

void LevelController::Decide(FailReason reason) {
  if (!limit_decision.Call(*this, reason)) SetGameState(GameState::kGameOver);
}

// --- play ---

std::optional<board::Move> LevelController::BeginTutorial(TutorialTopic topic) {
  if (state_ != GameState::kTutorial || !board_) return std::nullopt;
  tutorial_move_ = TutorialMove(*board_, topic, goals_);
  // A special put in place for the step is on the board before it is shown.
  if (tutorial_move_) level_prepared.Invoke();
  return tutorial_move_;
}

board::MoveResult LevelController::TrySwap(board::Move move) {
  board::MoveResult result;
  result.move = move;
  // Worked out before the SetGameState below, which clears tutorial_move_.
  const bool tutorial_move =
      state_ == GameState::kTutorial && tutorial_move_ &&
      (move == *tutorial_move_ || move == board::Move{tutorial_move_->b, tutorial_move_->a});
  if ((state_ != GameState::kPlaying && !tutorial_move) || settling_ || !board_) return result;
  // The step's move ends the tutorial; the move itself is played as any other.
  if (tutorial_move) SetGameState(GameState::kPlaying);
  result = board_->Swap(move);
  if (result.legal) {
    idle_seconds_ = 0;
    stuck_deals_ = 0;
    if (armed_ == BoostType::kFreeMove)
      armed_ = BoostType::kNone;
    else if (limit_type() == LimitType::kMoves)
      moves_left_ = std::max(0, moves_left_ - 1);
  }
  ApplyBoardResult(result);
  return result;
}

void LevelController::ApplyBoardResult(const board::MoveResult& result) {
  // Totals and bombs are updated before the event, so listeners read them as they are after the
  // move. Settle comes last because it may end the level at once.
  score_ += result.score;
  progress_.Add(result);
  SyncBombs();
  board_changed.Invoke(result);
  if (result.legal) Settle(result);
}

std::optional<board::Move> LevelController::Hint() const {
  if (tutorial_move_) return tutorial_move_;
  return board_ ? board_->Hint(board::HintFocusFor(goals_)) : std::nullopt;
}

void LevelController::Settle(const board::MoveResult& result) {
  // Without a hook the time is 0, and the end check runs within the move's own call.
  const double seconds = animation_time.Call(result).value_or(0);
  if (seconds <= 0) {
    CheckEnd();
    return;
  }
  settling_ = true;
  // The board settles whatever the state meanwhile (a pause, say); only a new deal drops it.
  const uint64_t settle = ++settle_id_;
  Invoke(
      [this, settle] {
        // A later move or a new deal has taken a newer id, so an overtaken settle must not clear
        // settling_.
        if (settle != settle_id_) return;
        settling_ = false;
        CheckEnd();
      },
      seconds);
}

// The order decides ties: an expired bomb beats goals just met, and goals met on the last move
// beat the empty limit. It can be called at any time, since it ignores calls outside Playing or
// while the board settles.
void LevelController::CheckEnd() {
  if (state_ != GameState::kPlaying || settling_ || !board_ || !level_) return;
  if (!board_->ExpiredBombs().empty()) {
    Fail(FailReason::kBombExploded);
  } else if (board::GoalsMet(goals_, progress_, *board_)) {
    SetGameState(GameState::kPreWinAnimations);
  } else if (limit_type() == LimitType::kMoves && moves_left_ <= 0) {
    Fail(FailReason::kOutOfMoves);
  } else if (limit_type() == LimitType::kTime && seconds_left_ <= 0) {
    Fail(FailReason::kOutOfTime);
  } else if (!board_->HasMove() && stuck_deals_ < kMaxStuckDeals) {
    // Pinned pieces and items stay where they are in a reshuffle, so a board may admit no move
    // at all: the level deals a fresh board and goes on (a few times at most in a row, so that
    // a shape no deal suits cannot loop).
    ++stuck_deals_;
    // RegenLevel goes back to Playing and thus to this check within the same call; a legal swap
    // sets the count back to 0.
    SetGameState(GameState::kRegenLevel);
  }
}

void LevelController::Fail(FailReason reason) {
  fail_reason_ = reason;
  SetGameState(reason == FailReason::kBombExploded ? GameState::kBombFailed
                                                   : GameState::kPreFailed);
}

void LevelController::OnUpdate() {
  if (state_ != GameState::kPlaying) return;
  if (!settling_) idle_seconds_ += world().time().delta;
  // The clock runs while the board settles; the level ends only once it is still.
  if (limit_type() != LimitType::kTime) return;
  // A menu over the board (a shop, the boosts) holds the clock while the player chooses.
  if (const MenuReferences* menus = MenuReferences::Instance(); menus && menus->AnyMenuShown())
    return;
  seconds_left_ = std::max(0.0, seconds_left_ - world().time().delta);
  // While the board settles this does nothing; the clock stays at 0 and the check comes again on
  // later frames or when the board stops.
  if (seconds_left_ <= 0) CheckEnd();
}

// Runs across frames, so after each wait it compares the epoch it was started with and stops if a
// state was set meanwhile. The pause is the longer of the step and the view's time: with a 0.3 s
// step, an animation of 0.8 s waits 0.8 s and one of 0.1 s waits 0.3 s.
Routine LevelController::PreWin(uint64_t epoch) {
  double pause = bonus_step_seconds_;
  while (limit_type() == LimitType::kMoves && moves_left_ > 0) {
    co_await WaitSeconds{pause};
    if (epoch != epoch_) co_return;
    --moves_left_;
    const board::MoveResult bonus = board_->FireBonusStriped();
    if (!bonus.legal) break;
    ApplyBoardResult(bonus);
    pause = std::max(bonus_step_seconds_, animation_time.Call(bonus).value_or(0));
  }
  // Specials left on the board go off; each wave may leave new ones from its cascades.
  for (int wave = 0; wave < 10; ++wave) {
    co_await WaitSeconds{pause};
    if (epoch != epoch_) co_return;
    const board::MoveResult finish = board_->FireAllSpecials();
    // Nothing was left to fire. The limit of 10 waves ends cascades that keep leaving specials.
    if (!finish.legal) break;
    ApplyBoardResult(finish);
    pause = std::max(bonus_step_seconds_, animation_time.Call(finish).value_or(0));
  }
  co_await WaitSeconds{pause};
  if (epoch != epoch_) co_return;
  if (!win_sequence.Call(*this)) SetGameState(GameState::kWin);
}

// --- score and limit ---

int LevelController::StarsFor(int score, const std::vector<int32_t>& thresholds) {
  // Counts the thresholds reached, in any order: with 100, 200 and 300, a score of 250 gives 2. A
  // longer list still gives 3 at most.
  int stars = 0;
  for (const int32_t threshold : thresholds)
    if (score >= threshold) ++stars;
  return std::min(stars, 3);
}

int LevelController::goal_left(size_t i) const {
  if (i >= goals_.size() || !board_) return 0;
  return board::GoalLeft(goals_[i], progress_, *board_);
}

int LevelController::stars() const { return level_ ? StarsFor(score_, level_->stars) : 0; }

int LevelController::remaining_limit() const {
  // The tiny offset keeps rounding noise from adding a second: 12.0000000001 shows 12, while 12.3
  // shows 13.
  if (limit_type() == LimitType::kTime) return static_cast<int>(std::ceil(seconds_left_ - 1e-9));
  return moves_left_;
}

void LevelController::AddMoves(int moves) { moves_left_ = std::max(0, moves_left_ + moves); }

void LevelController::AddSeconds(double seconds) {
  seconds_left_ = std::max(0.0, seconds_left_ + seconds);
}

void LevelController::ContinueAfterFail() {
  // Must come before Playing is set again: entering Playing checks the limit, and a limit still at
  // 0 fails the level once more.
  if (limit_type() == LimitType::kMoves)
    AddMoves(extra_moves_per_continue_);
  else
    AddSeconds(extra_seconds_per_continue_);
}

// --- boosts ---

bool LevelController::ActivateBoost(BoostType kind) {
  if (state_ != GameState::kPlaying || settling_ || !board_) return false;
  const bool moves_level = limit_type() == LimitType::kMoves;
  const bool applies = (kind == BoostType::kExtraMoves && moves_level) ||
                       (kind == BoostType::kExtraTime && !moves_level) ||
                       kind == BoostType::kExplodeArea || kind == BoostType::kFreeMove ||
                       ConversionOf(kind, false).has_value();
  if (!applies) return false;
  ResourcesKeeper& keeper = ResourcesKeeper::Current();
  if (keeper.Count(kind) <= 0) {
    // The shop may answer after the controller is gone, so the retry holds a Ref; it also goes
    // through all the checks again.
    Ref<LevelController> self = this;
    boost_shop.Call(kind, [self, kind] {
      if (self) self->ActivateBoost(kind);
    });
    return false;
  }
  // The piece is converted before the stock is charged, so a board with nothing to convert costs
  // no boost. An even playable_count() gives column stripes, an odd one row stripes.
  if (const auto special = ConversionOf(kind, board_->playable_count() % 2 == 0)) {
    if (!board_->ConvertRandomPiece(*special)) return false;
  }
  keeper.UseBoost(kind);
  switch (kind) {
    case BoostType::kExtraMoves:
      AddMoves(kExtraMovesPerBoost);
      break;
    case BoostType::kExtraTime:
      AddSeconds(kExtraSecondsPerBoost);
      break;
    case BoostType::kExplodeArea:
    case BoostType::kFreeMove:
      armed_ = kind;
      break;
    default:
      break;
  }
  boost_activated.Invoke(kind);
  return true;
}

bool LevelController::TapCell(board::Point cell) {
  if (armed_ != BoostType::kExplodeArea || state_ != GameState::kPlaying || settling_ || !board_ ||
      !board_->IsPlayable(cell))
    return false;
  armed_ = BoostType::kNone;
  ApplyBoardResult(board_->ExplodeArea(cell));
  return true;
}

// --- time bombs ---

std::optional<board::Point> LevelController::CellOf(uint32_t id) const {
  // Looks the bomb up by id because its piece can change cells; an id whose piece is no longer a
  // bomb finds nothing.
  if (!board_) return std::nullopt;
  for (int y = 0; y < board_->height(); ++y)
    for (int x = 0; x < board_->width(); ++x)
      if (board_->At({x, y}).id == id && board_->At({x, y}).is_bomb) return board::Point{x, y};
  return std::nullopt;
}

void LevelController::SyncBombs() {
  // An exploding bomb is kept after its piece is gone, since the delayed end of its explosion
  // looks it up in bombs_. Other lost bombs are destroyed, so pointers from time_bombs() must not
  // be held across board changes.
  std::erase_if(bombs_, [this](const std::unique_ptr<TimeBomb>& bomb) {
    return !bomb->exploding() && !CellOf(bomb->id());
  });
  if (!board_) return;
  for (const board::Point p : board_->Bombs()) {
    const uint32_t id = board_->At(p).id;
    const bool known =
        std::any_of(bombs_.begin(), bombs_.end(),
                    [id](const std::unique_ptr<TimeBomb>& b) { return b->id() == id; });
    if (!known) bombs_.push_back(std::make_unique<TimeBomb>(*this, id));
  }
}

std::vector<TimeBomb*> LevelController::time_bombs() {
  std::vector<TimeBomb*> out;
  for (const auto& bomb : bombs_)
    if (bomb->cell()) out.push_back(bomb.get());
  return out;
}

void LevelController::AddToEveryBomb(int moves) {
  // The counter is written before the event, so a display that re-reads it gets the new value:
  // with the default, a bomb at 0 shows 5.
  for (TimeBomb* bomb : time_bombs()) {
    bomb->set_timer(bomb->timer() + moves);
    bomb->Reinitialise();
  }
}

// --- across scene loads ---

void LevelController::SetOpenNextLevel(bool open) {
  World::Current().Global<CrossScene>().open_next_level = open;
}

bool LevelController::open_next_level() {
  return World::Current().Global<CrossScene>().open_next_level;
}

// --- TimeBomb ---

std::optional<board::Point> TimeBomb::cell() const { return controller_->CellOf(id_); }

int TimeBomb::timer() const {
  const auto at = cell();
  return at ? controller_->board_->At(*at).bomb_timer : -1;
}

void TimeBomb::set_timer(int timer) {
  if (const auto at = cell()) controller_->board_->SetBombTimer(*at, timer);
}

void TimeBomb::Reinitialise() {
  if (cell()) controller_->bomb_reinitialised.Invoke(*this);
}

void TimeBomb::PlayExplosion(bool quiet) {
  if (exploding_) return;
  exploding_ = true;
  controller_->bomb_explosion.Invoke(*this, quiet);
  // The bomb may leave the board before the explosion ends; find it again by id then.
  Ref<LevelController> owner = controller_;
  const uint32_t id = id_;
  // Scheduled with plain Invoke rather than InState, so a state change does not cut the explosion
  // short.
  controller_->Invoke(
      [owner, id] {
        if (!owner) return;
        for (const auto& bomb : owner->bombs_)
          if (bomb->id() == id) {
            bomb->FinishExplosion();
            return;
          }
      },
      controller_->explosion_seconds_);
}

void TimeBomb::FinishExplosion() {
  // Keeps explosion_finished to one raise per bomb, however often this is called.
  if (exploded_) return;
  exploded_ = true;
  explosion_finished.Invoke();
}

}  // namespace tb
