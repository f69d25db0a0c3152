/*
 * Drives a level from selection to its end without any view and checks the state machine of the
 * controller. Moves come from its own hint, and time passes only through Advance, so each delay
 * can be bracketed just before and just after it is due. Listeners report what happened, while
 * hooks, such as the goal banner or the decision at the limit, take over a step and may hold the
 * game there until they set the next state. Each hook is set with an owner, the Host component,
 * and is gone once that owner is destroyed. Without a hook the controller goes on by itself.
 */
#include "kit/level/level_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "kit/level/level_restart.h"
#include "kit/resources/resources_keeper.h"
#include "tests/harness/world_fixture.h"

namespace tb::testing {
namespace {

using board::Move;

// Used for star thresholds a test must not reach, so the level ends by its limit and not by a win.
constexpr int kUnreachable = 100000000;

// The seed is fixed, so hints, cascades and scores repeat from run to run. The stars are the score
// thresholds in rising order; reaching the first wins a level that has no other goals.
LevelData Level(LimitType type, int limit,
                std::vector<int32_t> stars = {kUnreachable, kUnreachable + 1, kUnreachable + 2}) {
  LevelData data;
  data.level = 3;
  data.seed = 4242;
  data.limitType = static_cast<int32_t>(type);
  data.limit = limit;
  data.stars = std::move(stars);
  return data;
}

// Records each state entered, in order, so a test can also see states that are passed through
// within one call.
class Controller : public WorldTest {
 protected:
  void SetUp() override {
    host_ = world_.CreateNode("Level")->AddComponent<Host>();
    c_ = world_.CreateNode("LevelController")->AddComponent<LevelController>();
    c_->state_changed.AddUnboundListener(
        [this](GameState, GameState to) { states_.push_back(to); });
  }
  void Start(const LevelData& data) {
    ASSERT_TRUE(c_->SelectLevelData(data));
    c_->StartGame();
  }
  // Plays the hint's move; the result is legal.
  board::MoveResult Play() {
    // A hint is there even when moves are refused, so tests can use it to show that the refusal
    // comes from the controller and not from a bad move.
    const auto move = c_->Hint();
    EXPECT_TRUE(move.has_value());
    return c_->TrySwap(*move);
  }

  // An empty component that serves as the owner of the hooks.
  class Host : public Component {};
  Host* host_ = nullptr;
  LevelController* c_ = nullptr;
  std::vector<GameState> states_;
};

TEST_F(Controller, StateNumbersAreTheDocumentedOnes) {
  // The numbers matter because SetGameStateNumber takes a state by its number; inserting a state
  // in the middle would shift the later ones.
  const std::pair<GameState, int> table[] = {
      {GameState::kMap, 0},
      {GameState::kPrepareGame, 1},
      {GameState::kRegenLevel, 2},
      {GameState::kTutorial, 3},
      {GameState::kPause, 4},
      {GameState::kPlaying, 5},
      {GameState::kPreFailed, 6},
      {GameState::kGameOver, 7},
      {GameState::kChangeSubLevel, 8},
      {GameState::kPreWinAnimations, 9},
      {GameState::kWin, 10},
      {GameState::kWaitForPopup, 11},
      {GameState::kWaitAfterClose, 12},
      {GameState::kBlockedGame, 13},
      {GameState::kBombFailed, 14},
  };
  for (const auto& [state, number] : table) EXPECT_EQ(static_cast<int>(state), number);
  EXPECT_EQ(c_->game_state(), GameState::kMap);
  c_->SetGameStateNumber(4);
  EXPECT_EQ(c_->game_state(), GameState::kPause);
  // 15 is one past the last state and -1 one before the first.
  c_->SetGameStateNumber(15);
  c_->SetGameStateNumber(-1);
  EXPECT_EQ(c_->game_state_number(), 4) << "unknown numbers change nothing";
}

TEST_F(Controller, StartRunsThroughPrepareAndTutorialToPlaying) {
  Start(Level(LimitType::kMoves, 20));
  // Nothing holds the start here, so all three states are entered before StartGame returns.
  EXPECT_EQ(states_, (std::vector<GameState>{GameState::kPrepareGame, GameState::kTutorial,
                                             GameState::kPlaying}));
  EXPECT_EQ(c_->moves_left(), 20);
  EXPECT_EQ(c_->score(), 0);
  Advance(2);
  EXPECT_NEAR(c_->idle_seconds(), 2, 1e-6);
  Play();
  EXPECT_EQ(c_->idle_seconds(), 0) << "a move ends the idle time the hint waits for";
  ASSERT_NE(c_->board(), nullptr);
  // The board is handed back with its cascades already resolved.
  EXPECT_FALSE(c_->board()->HasMatch());
}

TEST_F(Controller, GoalBannerAndTutorialHoldTheStartUntilTheyAreDone) {
  std::function<void()> banner_done;
  c_->goal_banner.Set(host_, [&](LevelController& lc) {
    // Keeps the step for later instead of setting the state, which is how a banner holds the game
    // in kPrepareGame.
    banner_done = [&lc] { lc.SetGameState(GameState::kTutorial); };
  });
  // Returning true says that the tutorial has taken over, so the controller waits for
  // PlayTutorial.
  c_->tutorial.Set(host_, [](LevelController&) { return true; });
  Start(Level(LimitType::kMoves, 20));
  EXPECT_EQ(c_->game_state(), GameState::kPrepareGame);
  EXPECT_FALSE(c_->TrySwap(*c_->Hint()).legal) << "no moves before play begins";
  banner_done();
  EXPECT_EQ(c_->game_state(), GameState::kTutorial);
  c_->PlayTutorial();
  EXPECT_EQ(c_->game_state(), GameState::kPlaying);
  EXPECT_TRUE(Play().legal);
  EXPECT_EQ(c_->moves_left(), 19);

  host_->node().Destroy();  // hooks die with their owner
  Frame();
  // Clears the record of the first start. With both hooks gone the second start runs through to
  // play by itself.
  states_.clear();
  c_->StartGame();
  EXPECT_EQ(c_->game_state(), GameState::kPlaying);
}

TEST_F(Controller, OutOfMovesShowsTheFailedWordThenDecides) {
  std::vector<bool> word;
  c_->failed_word.AddUnboundListener([&](bool shown) { word.push_back(shown); });
  int losses = 0;
  c_->on_lose.AddUnboundListener([&] { ++losses; });
  Start(Level(LimitType::kMoves, 2));
  Play();
  EXPECT_EQ(c_->game_state(), GameState::kPlaying);
  Play();
  EXPECT_EQ(c_->game_state(), GameState::kPreFailed);
  EXPECT_EQ(c_->fail_reason(), FailReason::kOutOfMoves);
  EXPECT_FALSE(c_->TrySwap(*c_->Hint()).legal);
  // The word comes 1 second after the failure and stays for 2. The checks stand at 0.99, 1.01,
  // 2.96 and 3.01 seconds, one on each side of both moments.
  Advance(0.99);
  EXPECT_TRUE(word.empty());
  Advance(0.02);
  EXPECT_EQ(word, std::vector<bool>{true});
  Advance(1.95);
  EXPECT_EQ(c_->game_state(), GameState::kPreFailed);
  Advance(0.05);
  EXPECT_EQ(word, (std::vector<bool>{true, false}));
  EXPECT_EQ(c_->game_state(), GameState::kGameOver) << "no continue offer without the hook";
  EXPECT_EQ(losses, 1);
}

TEST_F(Controller, DecisionHookMayContinueWithExtraMoves) {
  std::vector<FailReason> asked;
  // The hook is asked in place of the game over; it gives the moves first and then returns to
  // play.
  c_->limit_decision.Set(host_, [&](LevelController& lc, FailReason why) {
    asked.push_back(why);
    lc.ContinueAfterFail();
    lc.SetGameState(GameState::kPlaying);
  });
  c_->set_extra_moves_per_continue(4);
  Start(Level(LimitType::kMoves, 1));
  Play();
  // Just past the 3 seconds that the failed word takes in all.
  Advance(3.05);
  EXPECT_EQ(asked, std::vector<FailReason>{FailReason::kOutOfMoves});
  EXPECT_EQ(c_->game_state(), GameState::kPlaying);
  // The one move was used up, so these are the 4 extra moves alone.
  EXPECT_EQ(c_->moves_left(), 4);
  EXPECT_FALSE(c_->failed_word_shown());
}

TEST_F(Controller, TimeRunsInGameTimeWhilePlayingOnly) {
  Start(Level(LimitType::kTime, 10));
  EXPECT_EQ(c_->remaining_limit(), 10);
  Advance(4);
  EXPECT_EQ(c_->remaining_limit(), 6);
  c_->SetGameState(GameState::kPause);
  Advance(30);
  EXPECT_EQ(c_->remaining_limit(), 6) << "paused";
  // Playing, but with game time stopped: the limit must follow scaled time and not the frames that
  // go by.
  world_.set_time_scale(0);
  c_->SetGameState(GameState::kPlaying);
  Advance(30);
  EXPECT_EQ(c_->remaining_limit(), 6) << "game time frozen";
  world_.set_time_scale(1);
  const int moves_before = c_->moves_left();
  Play();
  EXPECT_EQ(c_->moves_left(), moves_before) << "a time level counts no moves";
  // Of the 6 seconds left 0.1 remain here, and the next 0.2 use them up.
  Advance(5.9);
  EXPECT_EQ(c_->game_state(), GameState::kPlaying);
  Advance(0.2);
  EXPECT_EQ(c_->game_state(), GameState::kPreFailed);
  EXPECT_EQ(c_->fail_reason(), FailReason::kOutOfTime);
  c_->ContinueAfterFail();
  // Nothing was left when time ran out, so the limit is exactly what the continue gave.
  EXPECT_EQ(c_->remaining_limit(), LevelController::kDefaultExtraSecondsPerContinue);
}

TEST_F(Controller, ClosingThePauseResumesAfterAMoment) {
  Start(Level(LimitType::kMoves, 20));
  c_->SetGameState(GameState::kPause);
  c_->SetGameState(GameState::kWaitAfterClose);
  // Play resumes about half a second after closing: not yet at 0.45, done at 0.55.
  Advance(0.45);
  EXPECT_EQ(c_->game_state(), GameState::kWaitAfterClose);
  Advance(0.1);
  EXPECT_EQ(c_->game_state(), GameState::kPlaying);
  // A step due in a state left meanwhile is dropped.
  c_->SetGameState(GameState::kWaitAfterClose);
  // Pausing again within that half second must cancel the return to play, or the game would run on
  // behind the pause.
  c_->SetGameState(GameState::kPause);
  Advance(1);
  EXPECT_EQ(c_->game_state(), GameState::kPause);
}

TEST_F(Controller, GoalReachedTurnsRemainingMovesIntoBonuses) {
  int board_changes = 0;
  c_->board_changed.AddUnboundListener([&](const board::MoveResult&) { ++board_changes; });
  // With a first threshold of 1 the first scoring move wins, which leaves 10 - 1 = 9 moves for
  // bonuses.
  Start(Level(LimitType::kMoves, 10, {1, kUnreachable, kUnreachable + 1}));
  const board::MoveResult move = Play();
  EXPECT_EQ(c_->game_state(), GameState::kPreWinAnimations);
  EXPECT_EQ(c_->score(), move.score);
  EXPECT_EQ(c_->moves_left(), 9);
  // Taken after the winning move, so the counts below are bonus steps alone.
  const int after_move = board_changes;
  Advance(0.31);
  EXPECT_EQ(c_->moves_left(), 8) << "one bonus per step";
  EXPECT_EQ(board_changes, after_move + 1);
  EXPECT_GT(c_->score(), move.score);
  ASSERT_TRUE(AdvanceUntil([&] { return c_->game_state() == GameState::kWin; }, 10));
  EXPECT_EQ(c_->moves_left(), 0);
  // Nine moves left give at least nine changes of the board; the test does not fix an upper bound.
  EXPECT_GE(board_changes, after_move + 9);
  // Even with the bonuses the score stays below the second threshold.
  EXPECT_EQ(c_->stars(), 1);
  EXPECT_FALSE(c_->board()->HasMatch());
}

TEST_F(Controller, ALevelWithGoalsIsWonWhenTheyAreMetNotByScoreAlone) {
  // The score threshold of 1 is passed by the first scoring move, so play going on after it shows
  // that the other goals count.
  LevelData data = Level(LimitType::kMoves, 60, {1, kUnreachable, kUnreachable + 1});
  data.goals = {{.kind = "collect", .colour = 2, .count = 12}, {.kind = "items", .count = 1}};
  Start(data);
  // The score comes first as goal 0, then the two from the data: the collect goal is 1 and the
  // items goal 2.
  ASSERT_EQ(c_->goals().size(), 3u);
  EXPECT_EQ(c_->goal_left(1), 12);
  EXPECT_EQ(c_->goal_left(2), 1);
  EXPECT_EQ(c_->goal_left(3), 0) << "out of range";
  int collected = 0;
  while (c_->game_state() == GameState::kPlaying) {
    const board::MoveResult move = Play();
    for (const board::Step& step : move.steps) collected += step.collected[2];
    // Left before the checks, because the move that ends the level does meet both goals.
    if (c_->game_state() != GameState::kPlaying) break;
    EXPECT_GE(c_->score(), 1);
    EXPECT_FALSE(c_->goal_left(1) == 0 && c_->goal_left(2) == 0) << "met, yet still playing";
    // The test's own count may pass 12 when a cascade takes more than is needed; the goal stops at
    // 0.
    EXPECT_EQ(c_->goal_left(1), std::max(0, 12 - collected));
  }
  EXPECT_EQ(c_->game_state(), GameState::kPreWinAnimations) << "the hint player meets both";
  EXPECT_EQ(c_->goal_left(1), 0);
  EXPECT_EQ(c_->goal_left(2), 0);
}

TEST_F(Controller, WinSequenceHookHoldsTheWin) {
  int called = 0;
  std::function<void()> finish;
  c_->win_sequence.Set(host_, [&](LevelController& lc) {
    ++called;
    // The hook leaves the state alone and keeps the last step, so the level stays before the win
    // until finish is called.
    finish = [&lc] { lc.SetGameState(GameState::kWin); };
  });
  // One move and thresholds of 1, 2 and 3, so a single match gives all three stars and leaves no
  // moves over for bonuses.
  Start(Level(LimitType::kMoves, 1, {1, 2, 3}));
  Play();
  ASSERT_TRUE(AdvanceUntil([&] { return called == 1; }, 10));
  EXPECT_EQ(c_->game_state(), GameState::kPreWinAnimations);
  EXPECT_EQ(c_->stars(), 3) << "stars and score are final when the hook runs";
  finish();
  EXPECT_EQ(c_->game_state(), GameState::kWin);
}

TEST_F(Controller, StarsCountTheThresholdsReached) {
  const std::vector<int32_t> stars = {100, 200, 300};
  // A threshold counts when it is reached exactly: 99 gives no star and 100 gives one. Scores
  // beyond the last still give 3.
  const std::pair<int, int> table[] = {{0, 0},   {99, 0},  {100, 1}, {199, 1},
                                       {200, 2}, {300, 3}, {5000, 3}};
  for (const auto& [score, expected] : table)
    EXPECT_EQ(LevelController::StarsFor(score, stars), expected) << score;
}

TEST_F(Controller, BoardSettlingHoldsInputAndTheEnd) {
  // Plays the part of a view whose show lasts half a second; the controller counts as settling for
  // that long.
  c_->animation_time.Set(host_, [](const board::MoveResult&) { return 0.5; });
  Start(Level(LimitType::kMoves, 1));
  EXPECT_TRUE(Play().legal);
  EXPECT_TRUE(c_->settling());
  EXPECT_FALSE(c_->TrySwap(*c_->Hint()).legal) << "input waits while the board settles";
  // The only move is spent, but the failure must not cut off the show of that move.
  EXPECT_EQ(c_->game_state(), GameState::kPlaying) << "the end waits too";
  Advance(0.51);
  EXPECT_FALSE(c_->settling());
  EXPECT_EQ(c_->game_state(), GameState::kPreFailed);
}

TEST_F(Controller, APauseWhileTheBoardSettlesDoesNotHoldInputForEver) {
  c_->animation_time.Set(host_, [](const board::MoveResult&) { return 0.5; });
  Start(Level(LimitType::kMoves, 10));
  Play();
  c_->SetGameState(GameState::kPause);
  // Longer than the half second of settling, so the wait is over by the time play resumes.
  Advance(1);
  c_->SetGameState(GameState::kPlaying);
  EXPECT_FALSE(c_->settling());
  EXPECT_TRUE(Play().legal);
}

// A move after which a bomb goes off (the bomb is not part of the move's matches).
std::optional<Move> MoveThatLetsTheBombExplode(const board::Board& board) {
  // Tries each cell with its right and lower neighbour, which covers each pair once. At the last
  // column or row the neighbour lies off the board, and such a swap must simply report no
  // explosion.
  for (int y = 0; y < board.height(); ++y)
    for (int x = 0; x < board.width(); ++x)
      for (const board::Point to : {board::Point{x + 1, y}, board::Point{x, y + 1}}) {
        // Swaps on a copy, so the level's own board stays as it was; the move found is then
        // expected to have the same outcome there.
        board::Board copy = board;
        if (copy.Swap({{x, y}, to}).bomb_exploded) return Move{{x, y}, to};
      }
  return std::nullopt;
}

TEST_F(Controller, ExplodedBombFailsTheLevelAndAContinueGivesItTime) {
  LevelData data = Level(LimitType::kMoves, 20);
  data.bombs = 2;
  // With one move on the timer, any move that does not clear a bomb sets it off.
  data.bombTimer = 1;
  std::vector<FailReason> asked;
  // Only notes the question and does not answer it, so the level stays failed while the bombs are
  // changed below.
  c_->limit_decision.Set(host_, [&](LevelController&, FailReason why) { asked.push_back(why); });
  Start(data);
  ASSERT_EQ(c_->time_bombs().size(), 2u);
  const auto move = MoveThatLetsTheBombExplode(*c_->board());
  ASSERT_TRUE(move.has_value());
  c_->TrySwap(*move);
  EXPECT_EQ(c_->game_state(), GameState::kBombFailed);
  EXPECT_EQ(c_->fail_reason(), FailReason::kBombExploded);
  // The question comes about 0.3 seconds after the explosion: not at 0.25, but at 0.35.
  Advance(0.25);
  EXPECT_TRUE(asked.empty());
  Advance(0.1);
  EXPECT_EQ(asked, std::vector<FailReason>{FailReason::kBombExploded});

  int reinitialised = 0;
  c_->bomb_reinitialised.AddUnboundListener([&](TimeBomb&) { ++reinitialised; });
  for (TimeBomb* bomb : c_->time_bombs()) {
    // Setting the timer is one step and Reinitialise, which announces it, another; the count below
    // expects one announcement for each bomb.
    bomb->set_timer(bomb->timer() + LevelController::kBombMovesPerContinue);
    bomb->Reinitialise();
  }
  EXPECT_EQ(reinitialised, static_cast<int>(c_->time_bombs().size()));
  // Taken before the second change, to check that AddToEveryBomb adds to the current timers.
  std::vector<int> timers;
  for (TimeBomb* bomb : c_->time_bombs()) timers.push_back(bomb->timer());
  c_->AddToEveryBomb(2);
  for (size_t i = 0; i < timers.size(); ++i) EXPECT_EQ(c_->time_bombs()[i]->timer(), timers[i] + 2);
  // AddToEveryBomb announces each bomb itself, so the total is now two for each.
  EXPECT_EQ(reinitialised, 2 * static_cast<int>(c_->time_bombs().size()));
  c_->SetGameState(GameState::kPlaying);
  EXPECT_EQ(c_->game_state(), GameState::kPlaying) << "no bomb is at 0 any more";
  for (TimeBomb* bomb : c_->time_bombs()) EXPECT_GE(bomb->timer(), 1);
}

TEST_F(Controller, BombExplosionTellsWhenItHasFinished) {
  LevelData data = Level(LimitType::kMoves, 20);
  data.bombs = 2;
  data.bombTimer = 9;
  Start(data);
  std::vector<bool> quiet;
  c_->bomb_explosion.AddUnboundListener([&](TimeBomb&, bool q) { quiet.push_back(q); });
  // A copy of the list, so its order stays fixed while the bombs explode.
  const std::vector<TimeBomb*> bombs = c_->time_bombs();
  ASSERT_EQ(bombs.size(), 2u);
  int finished = 0;
  bombs[1]->explosion_finished.AddUnboundListener([&] { ++finished; });
  c_->set_explosion_seconds(0.8);
  bombs[0]->PlayExplosion(false);
  bombs[1]->PlayExplosion(true);
  // Neither a third announcement nor a second finish may come from this repeated call.
  bombs[1]->PlayExplosion(true);  // once only
  EXPECT_EQ(quiet, (std::vector<bool>{false, true}));
  // The explosion lasts 0.8 seconds: still running at 0.75, finished at 0.85.
  Advance(0.75);
  EXPECT_EQ(finished, 0);
  Advance(0.1);
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(bombs[1]->exploded());
  Advance(2);
  EXPECT_EQ(finished, 1);
}

TEST_F(Controller, BoostsComeFromTheStock) {
  ResourcesKeeper& keeper = ResourcesKeeper::Current();
  // One of each, so a second use of the same kind meets an empty stock.
  keeper.counts().extraMoves = 1;
  keeper.counts().freeMove = 1;
  keeper.counts().explodeArea = 1;
  keeper.counts().stripes = 1;
  std::vector<BoostType> used;
  keeper.boost_used.AddUnboundListener([&](BoostType kind) { used.push_back(kind); });
  std::vector<BoostType> shop;
  std::function<void()> retry;
  // The shop is given the kind and a callback that tries the boost again once something has been
  // bought.
  c_->boost_shop.Set(host_, [&](BoostType kind, std::function<void()> again) {
    shop.push_back(kind);
    retry = std::move(again);
  });
  Start(Level(LimitType::kMoves, 10));

  EXPECT_TRUE(c_->ActivateBoost(BoostType::kExtraMoves));
  // 10 moves and 5 from the boost; the retry after the purchase makes it 20 and takes one of the 3
  // bought.
  EXPECT_EQ(c_->moves_left(), 15);
  EXPECT_FALSE(c_->ActivateBoost(BoostType::kExtraMoves)) << "stock empty";
  EXPECT_EQ(shop, std::vector<BoostType>{BoostType::kExtraMoves});
  keeper.AddBoost(BoostType::kExtraMoves, 3);  // bought in the shop
  retry();
  EXPECT_EQ(c_->moves_left(), 20);
  EXPECT_EQ(keeper.counts().extraMoves, 2);

  // Refused because it does not fit the level, whatever the stock. It is missing from the list of
  // used boosts at the end, as is gold.
  EXPECT_FALSE(c_->ActivateBoost(BoostType::kExtraTime)) << "no time on a moves level";
  EXPECT_FALSE(c_->ActivateBoost(BoostType::kGold));

  EXPECT_TRUE(c_->ActivateBoost(BoostType::kFreeMove));
  // The free move covers this swap alone; the next one costs a move again.
  Play();
  EXPECT_EQ(c_->moves_left(), 20) << "the free move cost nothing";
  Play();
  EXPECT_EQ(c_->moves_left(), 19);

  EXPECT_FALSE(c_->TapCell({3, 3})) << "nothing armed";
  EXPECT_TRUE(c_->ActivateBoost(BoostType::kExplodeArea));
  // This boost needs a target, so activating it only arms it until a cell is tapped.
  EXPECT_EQ(c_->armed_boost(), BoostType::kExplodeArea);
  const int score = c_->score();
  EXPECT_TRUE(c_->TapCell({3, 3}));
  EXPECT_GT(c_->score(), score);
  EXPECT_EQ(c_->armed_boost(), BoostType::kNone);

  int specials = 0;
  auto count_specials = [&] {
    int n = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) n += c_->board()->At({x, y}).special != board::Special::kNone;
    return n;
  };
  specials = count_specials();
  EXPECT_TRUE(c_->ActivateBoost(BoostType::kStripes));
  // Stripes need no target and turn one plain piece into a special at once.
  EXPECT_EQ(count_specials(), specials + 1);
  // Both uses of extra moves are listed, while the try on an empty stock is not.
  EXPECT_EQ(used, (std::vector<BoostType>{BoostType::kExtraMoves, BoostType::kExtraMoves,
                                          BoostType::kFreeMove, BoostType::kExplodeArea,
                                          BoostType::kStripes}));
}

TEST_F(Controller, PreLevelBoostsArePlacedOnTheStartingBoard) {
  // The hook is asked during the start, so it has to be set before Start is called.
  c_->pre_level_boosts.Set(host_, [] {
    return std::vector<BoostType>{BoostType::kMulticolorCandy, BoostType::kStripes,
                                  BoostType::kMarmalade};
  });
  Start(Level(LimitType::kMoves, 10));
  int multicolour = 0, striped = 0, wrapped = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const board::Special s = c_->board()->At({x, y}).special;
      multicolour += s == board::Special::kMulticolor;
      // The stripe may run either way, so both directions are counted as one kind.
      striped += board::IsStriped(s);
      wrapped += s == board::Special::kWrapped;
    }
  EXPECT_EQ(multicolour, 1);
  EXPECT_EQ(striped, 1);
  EXPECT_EQ(wrapped, 1);
}

TEST_F(Controller, RestartObjectReopensTheLevelAfterASceneLoad) {
  world_.scenes().Register("game", [](World& world) { world.CreateNode("Map"); });
  // Created before the load, because it has to carry the level number across to the new scene.
  LevelRestart::Create(7);
  world_.scenes().Load("game");
  Frame();
  // A controller made in the new scene, as the game would have after loading; it knows level 7
  // from the restart object alone.
  auto* fresh = world_.CreateNode("LevelController")->AddComponent<LevelController>();
  EXPECT_TRUE(fresh->ReopenRestartedLevel());
  EXPECT_EQ(fresh->level(), 7);
  EXPECT_EQ(fresh->game_state(), GameState::kPlaying);
  EXPECT_FALSE(LevelRestart::Take().has_value()) << "used up";
  // The request was used up by the first call, so a later one must not restart the level again.
  EXPECT_FALSE(fresh->ReopenRestartedLevel());
}

TEST_F(Controller, NextLevelFlagCrossesSceneLoads) {
  EXPECT_FALSE(LevelController::open_next_level());
  LevelController::SetOpenNextLevel(true);
  world_.scenes().Register("game", [](World&) {});
  world_.scenes().Load("game");
  Frame();
  // Reading the flag does not clear it; it stays set until someone resets it.
  EXPECT_TRUE(LevelController::open_next_level());
  // The flag is static and would otherwise stay set for the tests that follow.
  LevelController::SetOpenNextLevel(false);
  EXPECT_FALSE(LevelController::open_next_level());
}

TEST_F(Controller, LevelsBeyondTheLastAreNotSelected) {
  // 699 is the last level, so 700 is the nearest number that must be refused, and nothing is
  // selected by it.
  EXPECT_EQ(c_->SelectLevel(700), LevelLoader::Status::kBeyondLastLevel);
  EXPECT_FALSE(c_->has_level());
  EXPECT_EQ(c_->SelectLevel(699), LevelLoader::Status::kLoaded);
  EXPECT_EQ(c_->level(), 699);
  c_->StartGame();
  EXPECT_EQ(c_->game_state(), GameState::kPlaying);
  // A limit of 0 would give a level without a single move, so the data is refused.
  LevelData bad = Level(LimitType::kMoves, 0);
  EXPECT_FALSE(c_->SelectLevelData(bad));
  EXPECT_EQ(c_->level(), 699) << "a refused level leaves the selected one";
}

TEST_F(Controller, RegenLevelDealsAFreshBoardAndPlaysOn) {
  Start(Level(LimitType::kMoves, 10));
  Play();
  const int score = c_->score();
  // The state is passed through within the call: a new board is dealt and play goes on, with the
  // score and the 10 - 1 = 9 moves kept.
  c_->SetGameState(GameState::kRegenLevel);
  EXPECT_EQ(c_->game_state(), GameState::kPlaying);
  EXPECT_EQ(c_->score(), score);
  EXPECT_EQ(c_->moves_left(), 9);
  EXPECT_FALSE(c_->board()->HasMatch());
  // A fresh board must offer a move and hold no match, or the player would be stuck or score
  // without moving.
  EXPECT_TRUE(c_->board()->HasMove());
}

}  // namespace
}  // namespace tb::testing
