#pragma once

// The map's welcome after a claimed level reward: the balance first shows what it was before the
// level's gold bars, then 5 to 7 gold pieces burst out of the container in a ring and fly to the
// gold counter, and the counter shows the new balance. Runs once when the map starts after a
// claim (UserData::GetReward() is 1) and clears the flag as it starts.

#include <random>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace tb {

class Node;

class LevelRewardReception : public Component {
 public:
  static constexpr double kBeforeSeconds = 0.5;
  static constexpr double kBurstSeconds = 0.5;
  static constexpr double kFlyAfterSeconds = 0.6;
  static constexpr double kFlyStaggerSeconds = 0.05;
  static constexpr double kFlySeconds = 0.8;
  static constexpr double kAfterSeconds = 1.5;
  static constexpr float kBurstRadius = 200;
  // From the start until the last of (at most 7) pieces has landed.
  static constexpr double kLandedSeconds =
      kBeforeSeconds + kFlyAfterSeconds + 6 * kFlyStaggerSeconds + kFlySeconds;

  Ref<Node> balance_label;
  Ref<Node> second_balance_label;
  Ref<Node> piece_template;
  Ref<Node> piece_container;
  // Where the pieces fly (the gold counter's bar).
  Ref<Node> target;
  // Seeded by the game; tests pin it.
  std::mt19937 random{std::random_device{}()};

 protected:
  void OnStart() override;

 private:
  Routine Receive();
};

}  // namespace tb
