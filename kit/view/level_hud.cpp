/*
 * Shows a level's number, remaining limit, score, goals and stars, and keeps them in step with the
 * level controller. Build() makes the whole node tree once and keeps references to the parts that
 * change. From then on OnUpdate() polls the controller each frame through Refresh(), with no
 * events involved. Refresh() compares each value with the one it last showed, so texts, sprites
 * and tweens are touched only on a change.
 */
#include "kit/view/level_hud.h"

#include <algorithm>
#include <string>

#include "engine/node.h"
#include "engine/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "kit/level/level_controller.h"
#include "kit/localization.h"
#include "kit/view/board_view.h"

namespace tb {
namespace {

constexpr Color kLight{1, 1, 1, 1};
constexpr Color kGold = Color::Rgba(255, 214, 72);
constexpr Color kUrgent = Color::Rgba(255, 110, 100);
constexpr Color kMet = Color::Rgba(140, 240, 120);

Node* Child(Node* parent, const char* name, Vec2 at, Vec2 size) {
  Node* node = parent->AddChild(name);
  node->set_local_position({at.x, at.y, 0});
  node->set_size(size);
  return node;
}

Text* Label(Node* node, int size, Color color) {
  auto* text = node->AddComponent<Text>();
  text->set_font_size(size);
  text->set_bold(true);
  text->set_color(color);
  return text;
}

// Pictures are taken out of raycasts, so they don't catch pointer input meant for something else.
Image* Picture(Node* node, const char* sprite, Color color = {}) {
  auto* image = node->AddComponent<Image>();
  image->set_sprite(sprite);
  image->set_color(color);
  image->set_raycast_target(false);
  return image;
}

// A collect goal borrows the board's own sprite for a piece of that colour, so the icon matches
// what the player sees there. A score goal falls through to the star.
std::string GoalSprite(const board::Goal& goal) {
  switch (goal.kind) {
    case board::GoalKind::kCollect: {
      board::Piece piece;
      piece.colour = static_cast<int8_t>(goal.colour);
      return BoardView::SpriteOf(piece);
    }
    case board::GoalKind::kJelly:
      return "jelly_1";
    case board::GoalKind::kItems:
      return "piece_item";
    case board::GoalKind::kScore:
      break;
  }
  return "star";
}

}  // namespace

LevelHud* LevelHud::Build(Node* parent, LevelController& controller, Vec2 at) {
  Node* root = Child(parent, "LevelHud", at, {1040, 300});
  auto* hud = root->AddComponent<LevelHud>();
  // Must be set before the Refresh() at the end of Build(), which reads everything from the
  // controller.
  hud->controller_ = &controller;
  Picture(root, "panel_inset", Color::Rgba(30, 20, 90, 150));
  hud->level_ = Label(Child(root, "LevelNumber", {0, 100}, {600, 70}), 50, kGold);
  Node* limit = Child(root, "Limit", {-370, -10}, {240, 200});
  Picture(limit, "circle", Color::Rgba(255, 255, 255, 40));
  hud->limit_ = Label(Child(limit, "Value", {0, 12}, {220, 110}), 92, kLight);
  hud->caption_ = Label(Child(limit, "Caption", {0, -62}, {240, 50}), 32, kLight);
  Node* score = Child(root, "Score", {120, 30}, {600, 90});
  hud->score_ = Label(Child(score, "Value", {}, {600, 90}), 70, kLight);
  hud->goal_ = Label(Child(root, "Goal", {120, -30}, {600, 50}), 32, kLight);
  // Shares its place with the "Goal" text above: Refresh() shows that text only when the level
  // data lists no goals, and a counter here only when it has a goal to count.
  Node* goals = Child(root, "Goals", {120, -30}, {600, 64});
  const char* goal_names[2] = {"Goal1", "Goal2"};
  for (int i = 0; i < 2; ++i) {
    Node* counter = Child(goals, goal_names[i], {-150.f + 300 * i, 0}, {280, 64});
    // The icon has to stay a direct child of its counter, because Refresh() switches the whole
    // counter on and off through the icon's parent. The sprite set here is replaced once a goal is
    // assigned.
    hud->goal_counters_[i].icon = Picture(Child(counter, "Icon", {-90, 0}, {60, 60}), "white");
    hud->goal_counters_[i].value = Label(Child(counter, "Value", {40, 0}, {180, 60}), 44, kLight);
    counter->SetActive(false);
  }
  Node* bar = Child(root, "Bar", {120, -90}, {600, 44});
  Picture(bar, "bar_bg");
  // The fill is 592 wide, from -296 to 296 around the bar's centre. Refresh() places the stars
  // with the same numbers, so change them together.
  Image* fill = Picture(Child(bar, "Fill", {}, {592, 36}), "bar_fill");
  fill->set_fill_method(Image::FillMethod::kHorizontal);
  fill->set_fill_amount(0);
  hud->fill_ = fill;
  const char* names[3] = {"Star1", "Star2", "Star3"};
  for (int i = 0; i < 3; ++i)
    hud->stars_[i] = Picture(Child(bar, names[i], {0, 0}, {64, 64}), "star_empty");
  hud->Refresh(true);
  return hud;
}

void LevelHud::OnUpdate() { Refresh(false); }

// `force` rewrites everything regardless of the remembered values, but still does nothing while
// the controller has no level.
void LevelHud::Refresh(bool force) {
  const LevelController* c = controller_.get();
  if (!c || !c->has_level()) return;
  const LevelData& data = c->level_data();
  // The words follow the language too: a switch loads another table.
  if (force || shown_level_ != c->level() || shown_texts_ != Localization::generation()) {
    shown_level_ = c->level();
    shown_texts_ = Localization::generation();
    const std::string level = std::to_string(c->level());
    if (Text* t = level_.get())
      t->set_text(Localization::Format(Localization::Get(1003, "Level {0}"), {level}));
    if (Text* t = caption_.get())
      t->set_text(c->limit_type() == LimitType::kTime ? Localization::Get(1008, "Time")
                                                      : Localization::Get(1007, "Moves"));
    if (Text* t = goal_.get()) {
      // Both front() here and back() below need at least one star score in the level data.
      t->set_text(Localization::Get(1005, "Target") + " " + std::to_string(data.stars.front()));
      t->node().SetActive(data.goals.empty());
    }
    // Goal 0 is the first star's score, which the bar shows; the level's own follow.
    for (size_t i = 0; i < goal_counters_.size(); ++i) {
      GoalCounter& counter = goal_counters_[i];
      // With two controller goals, counter 0 shows goal 1 and counter 1 is hidden, since 2 < 2
      // fails.
      const bool used = i + 1 < c->goals().size();
      if (Image* icon = counter.icon.get()) {
        icon->node().parent()->SetActive(used);
        if (used) icon->set_sprite(GoalSprite(c->goals()[i + 1]));
      }
      // No real count matches -1, so the loop below rewrites the number and its colour even if the
      // new goal has the same count left.
      counter.shown = -1;
    }
    // The stars sit on the bar where their scores lie, the third at its end.
    const float top = static_cast<float>(std::max(1, data.stars.back()));
    // For star scores 1000, 2000 and 4000 the shares are 0.25, 0.5 and 1, giving x = -148, 0 and
    // 296. The cap keeps a score above the last one on the bar, and the minimum of 1 for `top`
    // avoids dividing by zero.
    for (size_t i = 0; i < stars_.size() && i < data.stars.size(); ++i)
      if (Image* star = stars_[i].get())
        star->node().set_local_position({-296 + 592 * std::min(1.f, data.stars[i] / top), 0, 0});
  }
  for (size_t i = 0; i < goal_counters_.size() && i + 1 < c->goals().size(); ++i) {
    GoalCounter& counter = goal_counters_[i];
    const int left = c->goal_left(i + 1);
    if (!force && counter.shown == left) continue;
    counter.shown = left;
    if (Text* t = counter.value.get()) {
      t->set_text(std::to_string(left));
      t->set_color(left == 0 ? kMet : kLight);
    }
  }
  // Moves and time share this path: both appear as a plain number, which turns to the urgent
  // colour from 5 down.
  const int limit = c->remaining_limit();
  if (force || shown_limit_ != limit) {
    shown_limit_ = limit;
    if (Text* t = limit_.get()) {
      t->set_text(std::to_string(limit));
      t->set_color(limit <= 5 ? kUrgent : kLight);
    }
  }
  if (force || shown_score_ != c->score()) {
    // A negative shown score means none has been shown yet, so the first one appears without a
    // pulse. Going from 300 to 360 pulses; dropping from 360 to 0 only changes the text.
    const bool grew = shown_score_ >= 0 && c->score() > shown_score_;
    shown_score_ = c->score();
    if (Text* t = score_.get()) {
      t->set_text(std::to_string(c->score()));
      if (grew) {
        // Ends a pulse still running from the previous gain, so two tweens don't drive the same
        // scale; the new one starts again from 1.15.
        world().tweens().KillAll(&t->node());
        t->node().set_local_scale({1.15f, 1.15f, 1});
        world().tweens().Scale(&t->node(), 1.f, 0.2);
      }
    }
    // Divides by the same last star score as the star positions, so the fill reaches a star just
    // as its score is reached: 1000 of 4000 fills 0.25.
    if (Image* fill = fill_.get())
      fill->set_fill_amount(static_cast<float>(c->score()) /
                            static_cast<float>(std::max(1, data.stars.back())));
  }
  if (force || shown_stars_ != c->stars()) {
    shown_stars_ = c->stars();
    for (int i = 0; i < 3; ++i)
      if (Image* star = stars_[i].get()) star->set_sprite(i < shown_stars_ ? "star" : "star_empty");
  }
}

}  // namespace tb
