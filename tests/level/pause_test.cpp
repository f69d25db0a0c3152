// What the application's pause holds still and what it lets run: the game's own clocks wait
// for the player, a request out on the network keeps its real-time limit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/image.h"
#include "net/timeout_timer.h"
#include "tests/level/offers_fixture.h"

namespace tb::testing {
namespace {

enum class Running { kSandClock, kTimedLevel, kRequestTimeout };

// One clock and what the pause should do to it; the name becomes the suffix of the generated
// test's name.
struct PauseCase {
  const char* name;
  Running running;
  bool counts_while_paused;
};

class Pause : public OffersTest, public ::testing::WithParamInterface<PauseCase> {
 protected:
  // Sets the clock going; returns how far it has gone (any measure that moves with it).
  std::function<double()> Start(Running running) {
    switch (running) {
      case Running::kSandClock: {
        StartLevel(Level(LimitType::kMoves, 1));
        RunOutOfMoves();
        Advance(1);  // the clock shows after the light
        auto* top = &world_.Get(std::string(kClock) + "/Glass/Top").Require<Image>();
        // Joins both displays into one number: a fill of 0.5 with "3" on the text reads 30.5. The
        // fill stays between 0 and 1 while a second weighs 10, so a change in one cannot cancel a
        // change in the other.
        return [this, top] {
          return top->fill_amount() + 10 * std::stoi(TextAt(std::string(kClock) + "/Time"));
        };
      }
      case Running::kTimedLevel:
        StartLevel(Level(LimitType::kTime, 60));
        // The reading is handed out only after play has begun, so an intro before it is not
        // mistaken for a held clock.
        EXPECT_TRUE(
            AdvanceUntil([this] { return controller_->game_state() == GameState::kPlaying; }, 10));
        return [this] { return controller_->seconds_left(); };
      case Running::kRequestTimeout: {
        TimeoutTimer* timer = TimeoutTimer::CreateTimeoutTimer(nullptr, [] {});
        timer->StartTiming(20);
        // Held through a Ref and tested before use, so the reading gives 0 instead of touching a
        // timer that is gone.
        Ref<TimeoutTimer> ref = timer;
        return [ref] { return ref && ref->IsTimeout ? 1.0 : 0.0; };
      }
    }
    return nullptr;
  }
};

TEST_P(Pause, HoldsTheGamesClocksAndNotTheRequestTimeout) {
  const auto reading = Start(GetParam().running);
  Advance(0.5);
  const double before = reading();
  world_.SetPaused(true);
  // Longer than the 20 given to the request timer, so its flag must turn during the pause: 0
  // before, 1 after. The held clocks must give exactly the same number, hence no tolerance.
  Advance(21);
  const double paused = reading();
  if (GetParam().counts_while_paused) {
    EXPECT_NE(paused, before) << "real time stood still";
  } else {
    EXPECT_EQ(paused, before) << "went on while paused";
  }
  world_.SetPaused(false);
  Advance(0.5);
  // The timeout is left out here because its reading is a flag that has already reached 1 and has
  // nowhere further to go.
  if (!GetParam().counts_while_paused) {
    EXPECT_NE(reading(), paused) << "did not resume";
  }
}

INSTANTIATE_TEST_SUITE_P(Clocks, Pause,
                         ::testing::Values(PauseCase{"sand_clock", Running::kSandClock, false},
                                           PauseCase{"timed_level", Running::kTimedLevel, false},
                                           PauseCase{"request_timeout", Running::kRequestTimeout,
                                                     true}),
                         [](const auto& info) { return std::string(info.param.name); });

using PauseTest = OffersTest;

// Four calls hold two real changes, so repeating the current state must not reach the listeners.
TEST_F(PauseTest, TellsEachChangeOnce) {
  std::vector<bool> told;
  world_.pause_changed.AddUnboundListener([&told](bool paused) { told.push_back(paused); });
  world_.SetPaused(true);
  world_.SetPaused(true);
  world_.SetPaused(false);
  world_.SetPaused(false);
  EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace tb::testing
