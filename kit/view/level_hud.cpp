/*
 * Builds the panel of labels, score bar and stars for a level and keeps it in step with the level
 * controller. Build makes the node tree once, keeps references to the parts that change and fills
 * them with a forced Refresh; from then on OnUpdate polls the controller. Refresh compares each
 * value with its shown_ field, so a shown_ field has to be written together with the nodes it
 * stands for.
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

namespace tb {
namespace {

constexpr Color kLight{1, 1, 1, 1};
constexpr Color kGold = Color::Rgba(255, 214, 72);
constexpr Color kUrgent = Color::Rgba(255, 110, 100);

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

// Raycasts are off so that these pictures don't catch touches meant for something beneath them.
Image* Picture(Node* node, const char* sprite, Color color = {}) {
  auto* image = node->AddComponent<Image>();
  image->set_sprite(sprite);
  image->set_color(color);
  image->set_raycast_target(false);
  return image;
}

}  // namespace

LevelHud* LevelHud::Build(Node* parent, LevelController& controller, Vec2 at) {
  Node* root = Child(parent, "LevelHud", at, {1040, 300});
  auto* hud = root->AddComponent<LevelHud>();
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
  Node* bar = Child(root, "Bar", {120, -90}, {600, 44});
  Picture(bar, "bar_bg");
  Image* fill = Picture(Child(bar, "Fill", {}, {592, 36}), "bar_fill");
  fill->set_fill_method(Image::FillMethod::kHorizontal);
  fill->set_fill_amount(0);
  hud->fill_ = fill;
  const char* names[3] = {"Star1", "Star2", "Star3"};
  // The stars start at the middle of the bar; Refresh moves them once the level's star scores are
  // known.
  for (int i = 0; i < 3; ++i)
    hud->stars_[i] = Picture(Child(bar, names[i], {0, 0}, {64, 64}), "star_empty");
  // If no level is loaded yet, this returns before any shown_ field is written, and their starting
  // -1 makes a later frame fill in everything.
  hud->Refresh(true);
  return hud;
}

void LevelHud::OnUpdate() { Refresh(false); }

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
    if (Text* t = goal_.get())
      t->set_text(Localization::Get(1005, "Target") + " " + std::to_string(data.stars.front()));
    // The stars sit on the bar where their scores lie, the third at its end.
    const float top = static_cast<float>(std::max(1, data.stars.back()));
    // The fill is 592 wide, so its ends lie at -296 and 296. With star scores of 1000, 2000 and
    // 4000 the stars land at -148, 0 and 296; min keeps a score above the last one on the bar.
    for (size_t i = 0; i < stars_.size() && i < data.stars.size(); ++i)
      if (Image* star = stars_[i].get())
        star->node().set_local_position({-296 + 592 * std::min(1.f, data.stars[i] / top), 0, 0});
  }
  const int limit = c->remaining_limit();
  if (force || shown_limit_ != limit) {
    shown_limit_ = limit;
    if (Text* t = limit_.get()) {
      t->set_text(std::to_string(limit));
      t->set_color(limit <= 5 ? kUrgent : kLight);
    }
  }
  if (force || shown_score_ != c->score()) {
    // The first fill (shown score still -1) and a drop back to 0 on a new level don't count as
    // growth, so neither makes the label jump.
    const bool grew = shown_score_ >= 0 && c->score() > shown_score_;
    shown_score_ = c->score();
    if (Text* t = score_.get()) {
      t->set_text(std::to_string(c->score()));
      if (grew) {
        // Scores can come faster than the 0.2 second pulse lasts. Ending the running tween first
        // keeps two of them from pulling at the same scale.
        world().tweens().KillAll(&t->node());
        t->node().set_local_scale({1.15f, 1.15f, 1});
        world().tweens().Scale(&t->node(), 1.f, 0.2);
      }
    }
    // Divides by the same top score as the star positions, so the fill reaches a star just when
    // its score is reached; max avoids a division by zero.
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
