#pragma once

// The level controller: one in the game scene (Instance()), holding the level being played,
// its board, score, stars and limit, and the game state that every screen reads and sets.
//
// Flow of a level:
//  - SelectLevel(n) loads level n (the level-start menu shows it); StartGame() is the start step:
//    state PrepareGame deals the starting board, places the pre-level boosts, resets score and
//    limit, then runs the goal_banner hook (which sets Tutorial when its banner is done), or
//    goes on to Tutorial at once. Tutorial runs the tutorial hook, or goes on to Playing. A hook
//    that shows a tutorial step calls BeginTutorial: until its move is made, TrySwap takes that
//    move alone (either way round); making it enters Playing.
//  - Playing: TrySwap() plays a move (refused in any other state and while the board settles:
//    the animation_time hook says how long the view needs to show a move). Moves levels count
//    one move per legal swap; time levels count game time down while Playing only.
//  - The level's goals are the first star's score and the level's own (kit/board/board_goals.h:
//    colours to collect, jelly to clear, items to bring down). Meeting them all enters
//    PreWinAnimations: each
//    remaining move becomes a striped piece fired in turn (bonus_step_seconds apart), then the
//    specials left on the board fire, all adding score; stars are taken from the final score;
//    then the win_sequence hook runs (it ends by setting Win), or Win is set at once.
//  - Out of moves or time: PreFailed; the failed word (why) shows after 1 s and hides after 3 s,
//    and the limit_decision hook decides (the continue offer: it grants a continue and sets
//    Playing, or sets GameOver); without the hook, GameOver. A bomb at 0: BombFailed, and the
//    hook decides after 0.3 s. Entering GameOver raises on_lose.
//  - Pause stops the clock and the input; WaitAfterClose resumes play after 0.5 s; RegenLevel
//    deals a fresh board of the same level and resumes play: the controller enters it itself
//    when the still board has no move left that a reshuffle could find. The other states only hold
//    input.
// Delayed steps of a state are dropped when the state changes before they are due.
//
// Seams for the screens that come later: the hooks below, the events, the boost_shop hook (a boost
// whose stock is empty), the cross-scene flag that opens the next level (set by the level
// complete menu, read and cleared by the map), and LevelRestart (kit/level/level_restart.h).

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/mono_singleton.h"
#include "engine/ui/ui_event.h"
#include "kit/board/board.h"
#include "kit/board/board_goals.h"
#include "kit/kit_hook.h"
#include "kit/level/game_state.h"
#include "kit/level/level_data.h"
#include "kit/level/level_loader.h"
#include "kit/level/time_bomb.h"
#include "kit/level/tutorial.h"
#include "kit/resources/boost_type.h"

namespace tb {

class LevelController : public MonoSingleton<LevelController> {
 public:
  static constexpr int kDefaultExtraMovesPerContinue = 5;
  static constexpr int kDefaultExtraSecondsPerContinue = 15;
  static constexpr int kExtraMovesPerBoost = 5;
  static constexpr int kExtraSecondsPerBoost = 15;
  // What a continue adds to every time bomb's counter.
  static constexpr int kBombMovesPerContinue = 5;
  static constexpr double kFailedWordShownAfter = 1.0;
  static constexpr double kFailedWordHiddenAfter = 3.0;
  static constexpr double kBombDecisionAfter = 0.3;
  static constexpr double kResumeAfterClose = 0.5;

  LevelController();
  // One controller runs one level: its bombs are owned here, so it is never cloned.
  LevelController(const LevelController&) = delete;
  LevelController& operator=(const LevelController&) = delete;
  ~LevelController() override;

  // --- the level ---
  // Loads a level for the level-start menu; the state is left as it is. Beyond the last level
  // (or a damaged file) nothing is selected and the loader's status says why.
  LevelLoader::Status SelectLevel(int level);
  // Plays given level data (the level files' loader is the usual source).
  bool SelectLevelData(const LevelData& data);
  bool has_level() const { return level_.has_value(); }
  int level() const { return level_ ? level_->level : 0; }
  const LevelData& level_data() const { return *level_; }
  LimitType limit_type() const { return level_ ? level_->limit_type() : LimitType::kMoves; }
  // The kit's start-game step: state PrepareGame.
  void StartGame();
  // At the start of the game scene: a LevelRestart reopens its level and starts it at once.
  // True when it did.
  bool ReopenRestartedLevel();

  // --- state ---
  GameState game_state() const { return state_; }
  int game_state_number() const { return static_cast<int>(state_); }
  void SetGameState(GameState state);
  // Numbers outside 0..14 are refused (logged) and change nothing.
  void SetGameStateNumber(int number);
  // The end of the tutorial: Playing.
  void PlayTutorial() { SetGameState(GameState::kPlaying); }
  // In state Tutorial: prepares the board for the step (kit/level/tutorial.h) and holds the
  // board to its move, which it returns; none (nothing changed) when the board offers none or
  // the state is another.
  std::optional<board::Move> BeginTutorial(TutorialTopic topic);
  // The one move the board takes while a tutorial step is shown.
  std::optional<board::Move> tutorial_move() const { return tutorial_move_; }

  // --- the board ---
  // None before the first PrepareGame.
  const board::Board* board() const { return board_ ? &*board_ : nullptr; }
  board::MoveResult TrySwap(board::Move move);
  // The game's hint: the board's, with the level's goals in focus; a tutorial step's move while
  // one is shown.
  std::optional<board::Move> Hint() const;
  bool settling() const { return settling_; }
  // Game time since play began or the last legal move, counted while Playing (for the hint).
  double idle_seconds() const { return idle_seconds_; }

  // --- goals, score, stars, limit ---
  // The level's goals, the first star's score first.
  const std::vector<board::Goal>& goals() const { return goals_; }
  // What is left of goals()[i]; 0 once it is met (and for an index out of range).
  int goal_left(size_t i) const;
  int score() const { return score_; }
  int stars() const;
  static int StarsFor(int score, const std::vector<int32_t>& thresholds);
  int moves_left() const { return moves_left_; }
  double seconds_left() const { return seconds_left_; }
  // Moves left, or whole seconds left (rounded up) on a time level.
  int remaining_limit() const;
  void AddMoves(int moves);
  void AddSeconds(double seconds);

  int extra_moves_per_continue() const { return extra_moves_per_continue_; }
  int extra_seconds_per_continue() const { return extra_seconds_per_continue_; }
  void set_extra_moves_per_continue(int moves) { extra_moves_per_continue_ = moves; }
  void set_extra_seconds_per_continue(int seconds) { extra_seconds_per_continue_ = seconds; }
  // A continue after running out: the extra moves on a moves level, the extra seconds on a
  // time level.
  void ContinueAfterFail();

  FailReason fail_reason() const { return fail_reason_; }
  bool failed_word_shown() const { return failed_word_shown_; }

  // --- boosts in play ---
  // Uses one boost from the player's stock. Extra moves and extra time add to the limit (each
  // only on its kind of level), Stripes / MulticolorCandy / Marmalade / Bomb turn a random
  // piece striped / multicolour / wrapped / wrapped, ExplodeArea and FreeMove arm the next tap
  // or swap. An empty stock runs the boost_shop hook with a call that tries again. False when
  // nothing was used.
  bool ActivateBoost(BoostType kind);
  BoostType armed_boost() const { return armed_; }
  // With ExplodeArea armed: the 3×3 square around the cell goes. False otherwise.
  bool TapCell(board::Point cell);

  // --- time bombs ---
  std::vector<TimeBomb*> time_bombs();
  // A continue's share for the bombs: `moves` more on every counter, each display re-read.
  void AddToEveryBomb(int moves = kBombMovesPerContinue);
  double explosion_seconds() const { return explosion_seconds_; }
  void set_explosion_seconds(double seconds) { explosion_seconds_ = seconds; }
  double bonus_step_seconds() const { return bonus_step_seconds_; }
  void set_bonus_step_seconds(double seconds) { bonus_step_seconds_ = seconds; }

  // --- across scene loads ---
  static void SetOpenNextLevel(bool open);
  static bool open_next_level();

  void RaiseOnLose() { on_lose.Invoke(); }

  // --- events ---
  UiEvent<GameState, GameState> state_changed;      // (from, to), before the new state's steps
  UiEvent<> level_prepared;                         // a starting board was dealt
  UiEvent<const board::MoveResult&> board_changed;  // every move, bonus and boost on the board
  UiEvent<BoostType> boost_activated;
  UiEvent<bool> failed_word;  // shown / hidden
  UiEvent<> on_lose;
  UiEvent<TimeBomb&> bomb_reinitialised;
  UiEvent<TimeBomb&, bool> bomb_explosion;  // (bomb, quiet)

  // --- hooks ---
  KitHook<void(LevelController&)> goal_banner;
  KitHook<bool(LevelController&)> tutorial;
  KitHook<void(LevelController&, FailReason)> limit_decision;
  KitHook<void(LevelController&)> win_sequence;
  KitHook<double(const board::MoveResult&)> animation_time;
  KitHook<std::vector<BoostType>()> pre_level_boosts;
  KitHook<void(BoostType, std::function<void()>)> boost_shop;

 protected:
  void OnUpdate() override;

 private:
  friend class TimeBomb;

  void Enter(GameState to);
  void PrepareLevel();
  void Settle(const board::MoveResult& result);
  void CheckEnd();
  void Fail(FailReason reason);
  void Decide(FailReason reason);
  // Runs `call` after `seconds` of game time if the state has not changed by then.
  void InState(double seconds, std::function<void()> call);
  Routine PreWin(uint64_t epoch);
  void SyncBombs();
  std::optional<board::Point> CellOf(uint32_t id) const;
  void ApplyBoardResult(const board::MoveResult& result);

  std::optional<LevelData> level_;
  std::optional<board::Board> start_board_;
  std::optional<board::Board> board_;
  GameState state_ = GameState::kMap;
  uint64_t epoch_ = 0;
  int score_ = 0;
  std::vector<board::Goal> goals_;
  board::GoalProgress progress_;
  int moves_left_ = 0;
  double seconds_left_ = 0;
  bool settling_ = false;
  uint64_t settle_id_ = 0;
  double idle_seconds_ = 0;
  FailReason fail_reason_ = FailReason::kNone;
  bool failed_word_shown_ = false;
  BoostType armed_ = BoostType::kNone;
  std::optional<board::Move> tutorial_move_;
  int deals_ = 0;
  static constexpr int kMaxStuckDeals = 5;
  int stuck_deals_ = 0;
  int extra_moves_per_continue_ = kDefaultExtraMovesPerContinue;
  int extra_seconds_per_continue_ = kDefaultExtraSecondsPerContinue;
  double explosion_seconds_ = 1.0;
  double bonus_step_seconds_ = 0.3;
  std::vector<std::unique_ptr<TimeBomb>> bombs_;
};

}  // namespace tb
