/*
 * Builds the tutorial overlay once, hidden, and lets the level controller drive it through two
 * hooks: the tutorial hook runs Begin, and a state change out of kTutorial runs End. The shared
 * state is step_, which is non-null only between a successful Begin and the next End. ShowText and
 * End do nothing while it is null, so a language change or state change outside a tutorial has no
 * effect.
 */
#include "kit/view/tutorial_guide.h"

#include "engine/node.h"
#include "engine/settings.h"
#include "engine/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "kit/level/level_controller.h"
#include "kit/level/tutorial.h"
#include "kit/localization.h"
#include "kit/view/board_view.h"

namespace tb {

TutorialGuide* TutorialGuide::Build(Node* parent, LevelController& controller, BoardView& board) {
  Node* root = parent->AddChild("Tutorial");
  root->set_size({1080, 1920});
  auto* guide = root->AddComponent<TutorialGuide>();
  guide->controller_ = &controller;
  guide->board_ = &board;
  Node* panel = root->AddChild("Panel");
  panel->set_local_position({0, -600, 0});
  panel->set_size({1000, 110});
  auto* back = panel->AddComponent<Image>();
  back->set_sprite("panel_header");
  back->set_raycast_target(false);
  Node* words = panel->AddChild("Text");
  words->set_local_position({0, 6, 0});
  words->set_size({940, 80});
  auto* text = words->AddComponent<Text>();
  text->set_font_size(40);
  text->set_bold(true);
  guide->text_ = text;
  Node* hand = root->AddChild("Hand");
  hand->set_size({130, 130});
  auto* picture = hand->AddComponent<Image>();
  picture->set_sprite("tutorial_hand");
  picture->set_raycast_target(false);
  guide->hand_ = hand;
  root->SetActive(false);
  controller.tutorial.Set(guide, [guide](LevelController& c) { return guide->Begin(c); });
  controller.state_changed.AddListener(guide, [guide](GameState from, GameState to) {
    if (from == GameState::kTutorial && to != GameState::kTutorial) guide->End();
  });
  Localization::changed().AddListener(guide, [guide] { guide->ShowText(); });
  return guide;
}

bool TutorialGuide::shown() const { return step_ != nullptr; }

bool TutorialGuide::Begin(LevelController& controller) {
  const TutorialStep* step = TutorialForLevel(controller.level());
  // End stores 1 under this key, so a finished step is turned away here before the controller is
  // asked for a move.
  if (!step || world().settings().GetInt(TutorialSettingKey(*step)) == 1) return false;
  const std::optional<board::Move> move = controller.BeginTutorial(step->topic);
  BoardView* board = board_.get();
  Node* hand = hand_.get();
  if (!move || !board || !hand) return false;
  // Must come before ShowText, which sets no text while step_ is null.
  step_ = step;
  ShowText();
  node().SetActive(true);
  // From the first cell towards the second, and back, until the move is made; the hand's
  // fingertip is its top left corner.
  const Vec2 offset{40, -45};
  // A cell centre at (100, 200) puts the hand at (140, 155).
  const Vec2 from = board->CellCentre(move->a) + offset;
  const Vec2 to = board->CellCentre(move->b) + offset;
  hand->set_local_position({from.x, from.y, 0});
  world().tweens().KillAll(hand);
  // Each leg takes 0.7 s, and -1 repeats without end, so the tween runs until End kills it.
  world()
      .tweens()
      .MoveLocal(hand, {to.x, to.y, 0}, kHandSeconds)
      .SetEase(Ease::kInOutQuad)
      .SetLoops(-1, LoopType::kYoyo);
  return true;
}

void TutorialGuide::End() {
  if (!step_) return;
  // The key is made from step_, so the step is stored before the pointer is cleared.
  world().settings().SetInt(TutorialSettingKey(*step_), 1);
  step_ = nullptr;
  if (Node* hand = hand_.get()) world().tweens().KillAll(hand);
  node().SetActive(false);
}

void TutorialGuide::ShowText() {
  if (Text* text = text_.get(); text && step_)
    text->set_text(Localization::Get(step_->text, step_->english));
}

}  // namespace tb
