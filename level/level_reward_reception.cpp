/*
 * Plays the map's gold welcome once after a claimed reward. OnStart takes the flag and starts
 * Receive, which swaps the balance label for a second one with the old amount, sends out the
 * pieces and swaps the labels back. The pieces' tweens and the routine's waits run side by side,
 * tied only by the timing constants.
 */
#include "level/level_reward_reception.h"

#include <cmath>
#include <numbers>
#include <string>

#include "data/local_data.h"
#include "data/user_data.h"
#include "engine/node.h"
#include "engine/tween.h"
#include "engine/world.h"
#include "kit/ui/layout.h"

namespace tb {

void LevelRewardReception::OnStart() {
  if (UserData::GetReward() != 1) return;
  // Read once: a reload before the pieces land must not run the welcome again.
  UserData::GetReward() = -1;
  StartRoutine(Receive());
}

Routine LevelRewardReception::Receive() {
  const int64_t balance = LocalData::counts().balance;
  if (Node* second = second_balance_label.get()) {
    // With a balance of 120 and a bullion of 20 this label reads 100.
    ui::SetLabelText(*second, std::to_string(balance - UserData::bullion()));
    second->SetActive(true);
  }
  if (Node* label = balance_label.get()) label->SetActive(false);
  co_await WaitSeconds{kBeforeSeconds};

  const int n = std::uniform_int_distribution<int>(5, 7)(random);
  // Whole degrees: 7 pieces get a step of 51, so the last stands at 306 and the closing gap is 54;
  // 5 and 6 divide evenly.
  const int step = 360 / n;
  Node* container = piece_container.get();
  Node* piece_template_node = piece_template.get();
  Node* goal = target.get();
  if (container && piece_template_node) {
    for (int i = 0; i < n; ++i) {
      Node* piece = piece_template_node->CloneUnder(container);
      piece->set_name("GoldPiece" + std::to_string(i));
      piece->SetActive(true);
      piece->set_local_scale({0.5f, 0.5f, 1});
      piece->set_local_position({0, 0, 0});
      piece->set_local_rotation(static_cast<float>(i * step));
      // Piece 0 goes to (0, 200); with 6 pieces, piece 1 goes to about (173, 100).
      const double theta = i * step * std::numbers::pi / 180.0;
      auto sequence = world().tweens().NewSequence(piece).Append(
          world().tweens().MoveLocal(piece,
                                     {static_cast<float>(kBurstRadius * std::sin(theta)),
                                      static_cast<float>(kBurstRadius * std::cos(theta)), 0},
                                     kBurstSeconds));
      // Insert counts from the sequence's start: piece 2 leaves at 0.7 s, after its burst has
      // ended at 0.5 s.
      if (goal)
        sequence.Insert(kFlyAfterSeconds + kFlyStaggerSeconds * i,
                        world().tweens().MoveWorld(piece, goal->world_position(), kFlySeconds));
      sequence.AppendCallback([piece = Ref<Node>(piece)] {
        if (piece) piece->Destroy();
      });
    }
  }
  co_await WaitSeconds{kAfterSeconds};
  if (Node* second = second_balance_label.get()) second->SetActive(false);
  if (Node* label = balance_label.get()) label->SetActive(true);
}

}  // namespace tb
