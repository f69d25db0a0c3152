#pragma once

// The counter labels of the map and the menus: each label shows, in decimal, the counter its
// node's name stands for, refreshed when it is shown and every half second after (real time,
// so paused play does not freeze them):
//   "Lifes"                     lives now
//   "Golds", "PlayerGoldtext"   the player's balance
//   "GemsNum"                   the player's coins
//   "Level"                     the player's current level
//   "RedPacketNum"              the level rewards waiting on the red packet button, only while
//                               invitations are open
//   "RedPacketNum2"             the same, whenever the red packet button exists
// A label whose value is not available keeps its text. The values come from a CounterSource:
// by default the resources keeper's counts (the game's local record once it hands its counts
// over) with no red packet button; the player data layer installs its own.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/routine.h"

namespace tb {

struct CounterSource {
  std::function<int64_t()> lives;
  std::function<int64_t()> balance;
  std::function<int64_t()> coin;
  std::function<int64_t()> level;
  // The red packet button's count; none while there is no such button.
  std::function<std::optional<int64_t>()> red_packets;
  std::function<bool()> invite;

  // The resources keeper's counts, no red packet button.
  static CounterSource Kit();
};

class CounterLabels {
 public:
  static constexpr double kRefreshSeconds = 0.5;

  // The source of the running world (Kit() until replaced). Missing functions read as "not
  // available".
  static void SetSource(CounterSource source);
  static const CounterSource& source();

  static bool IsCounterName(std::string_view label_name);
  // The text the label named `label_name` shows now; none when it has nothing to show.
  static std::optional<std::string> ValueFor(std::string_view label_name);
};

// Put on a counter label's node (a plain or shadowed label of kit/ui/layout.h).
class CounterLabel : public Component {
 public:
  // Writes the value now; false when the label has nothing to show.
  bool Refresh();

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  Routine Refreshing();
};

}  // namespace tb
