#pragma once

// The lives countdown as the player sees it: a time label and a full-lives label showing the
// world's lives countdown (kit/resources/lives_countdown.h), brought in line whenever the
// countdown announces a change and when shown:
//  - lives below the limit with time remaining: the time label shows the countdown and the
//    full-lives label is hidden;
//  - lives at the limit: the time label is switched off and the full-lives label shown;
//  - lives below the limit without time remaining (waiting for the server's countdown): both
//    stay as they are.
// While shown and counting, it wakes the loop once each time the shown number turns (once a
// second), not every frame, and nothing runs on the frames between.

#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace tb {

class Node;

// The time label's text for `remaining_seconds`, rounded to the nearest whole second: under
// one minute "59s"; from one minute to under an hour minutes and seconds without leading zeros,
// "4:5"; none from one hour on (the label keeps what it showed).
std::optional<std::string> LivesCountdownText(double remaining_seconds);

class LivesCounterLabel : public Component {
 public:
  Node* time_label() const { return time_label_.get(); }
  void set_time_label(Node* label) { time_label_ = label; }
  Node* full_label() const { return full_label_.get(); }
  void set_full_label(Node* label) { full_label_ = label; }

  // Brings both labels in line with the countdown now.
  void Show();

 protected:
  void OnCreate() override;
  // Counts the time the countdown ran while hidden (lives that came are added) and shows it.
  void OnEnable() override;

 private:
  void WakeAtNextTurn();

  Ref<Node> time_label_;
  Ref<Node> full_label_;
  RoutineHandle wake_;
};

// The lives counter of the map's top bar under `parent`: "Lives" with a heart, the "Lifes"
// label showing the lives, the time label "Time" and the full-lives label "Full", its counter
// and its display.
Node* BuildLivesCounter(Node* parent, Vec2 at);

}  // namespace tb
