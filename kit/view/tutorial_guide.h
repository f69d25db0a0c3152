#pragma once

// The tutorial on the board: when the level controller enters Tutorial on a level with a step
// (kit/level/tutorial.h) not yet seen, a hand moves over the step's move, again and again, and
// a one-line text says what it does; the board takes that move alone. Once the move is made
// (the state leaves Tutorial) the guide hides and the step is stored as seen. A seen step, or a
// board that offers no move for it, goes straight on to Playing.
// Paths: "<root>" = "Tutorial", "<root>/Hand", "<root>/Panel/Text".

#include <optional>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "kit/board/board_types.h"

namespace tb {

class BoardView;
class LevelController;
class Node;
class Text;
struct TutorialStep;

class TutorialGuide : public Component {
 public:
  static constexpr double kHandSeconds = 0.7;

  static TutorialGuide* Build(Node* parent, LevelController& controller, BoardView& board);

  bool shown() const;
  const TutorialStep* step() const { return step_; }

 private:
  bool Begin(LevelController& controller);
  void End();
  void ShowText();

  Ref<LevelController> controller_;
  Ref<BoardView> board_;
  Ref<Node> hand_;
  Ref<Text> text_;
  const TutorialStep* step_ = nullptr;
};

}  // namespace tb
