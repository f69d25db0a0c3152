#pragma once

#include <cstdint>
#include <optional>

#include "engine/ui/ui_event.h"
#include "kit/board/board_types.h"

namespace tb {

class LevelController;

// A time bomb on the level's board, as the screens handle it. The bomb is a piece (it moves
// with the falls); its counter ticks once per move and the board says when it reaches 0.
//  - set_timer() changes the counter; Reinitialise() then tells the bomb's display to re-read it.
//  - PlayExplosion(quiet) starts the explosion: the display shows it (quiet: without its sound
//    and shake, for every bomb but the first when several go off together) and, after the
//    controller's explosion time in game time, explosion_finished is raised once.
class TimeBomb {
 public:
  TimeBomb(LevelController& controller, uint32_t piece_id)
      : controller_(&controller), id_(piece_id) {}

  uint32_t id() const { return id_; }
  // Where the bomb is now; none once it has left the board.
  std::optional<board::Point> cell() const;
  // Moves left; -1 once the bomb has left the board.
  int timer() const;
  void set_timer(int timer);
  void Reinitialise();

  void PlayExplosion(bool quiet);
  bool exploding() const { return exploding_; }
  bool exploded() const { return exploded_; }

  UiEvent<> explosion_finished;

 private:
  friend class LevelController;
  void FinishExplosion();

  LevelController* controller_;
  uint32_t id_;
  bool exploding_ = false;
  bool exploded_ = false;
};

}  // namespace tb
