/*
 * Shows the world's lives countdown on two labels, driven by the countdown's own announcements.
 * Enabling the display ticks the countdown; the announcement reaches the listener, which redraws
 * the labels and schedules one wake-up, and that wake-up ticks again to keep the chain going. The
 * countdown is shared, while the wake-up handle belongs to each display.
 */
#include "kit/labels/lives_counter_label.h"

#include <cmath>

#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "kit/labels/counter_label.h"
#include "kit/resources/lives_counter.h"
#include "kit/resources/resources_keeper.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"

namespace tb {
namespace {

void EnableTexts(Node& label, bool enabled) {
  for (Text* text : label.GetComponentsInChildren<Text>(true)) text->set_enabled(enabled);
}

}  // namespace

std::optional<std::string> LivesCountdownText(double remaining_seconds) {
  // Rounding comes before the choice of form: 59.6 becomes 60 and reads "1:0", and 3599.5 becomes
  // 3600 and gives none.
  const long long seconds = std::llround(remaining_seconds);
  if (seconds >= 3600) return std::nullopt;
  if (seconds >= 60) return std::to_string(seconds / 60) + ":" + std::to_string(seconds % 60);
  return std::to_string(seconds < 0 ? 0 : seconds) + "s";
}

void LivesCounterLabel::OnCreate() {
  LivesCounter::countdown().changed().AddListener(this, [this] {
    // While hidden it neither draws nor schedules; the tick in OnEnable starts the chain again.
    if (!is_active_and_enabled()) return;
    Show();
    WakeAtNextTurn();
  });
}

void LivesCounterLabel::OnEnable() {
  // Announces, which shows the labels and sets the wake-up.
  LivesCounter::countdown().Tick();
}

void LivesCounterLabel::WakeAtNextTurn() {
  // A change can be announced before the last wake-up is due; stopping that one first leaves at
  // most one pending.
  wake_.Stop();
  const double wait = LivesCounter::countdown().SecondsUntilShownChange();
  if (wait == LivesCountdown::kNever) return;
  // Bound to the label: hidden, it stops waking the loop.
  wake_ = world().CallLater(
      this, wait, [] { LivesCounter::countdown().Tick(); }, TimeKind::kReal);
}

void LivesCounterLabel::Show() {
  LivesCountdown& countdown = LivesCounter::countdown();
  Node* time = time_label_.get();
  Node* full = full_label_.get();
  if (countdown.full()) {
    // Only the texts are switched off; the label's node stays active.
    if (time) EnableTexts(*time, false);
    if (full) full->SetActive(true);
    return;
  }
  if (!countdown.running()) return;
  if (full) full->SetActive(false);
  if (!time) return;
  EnableTexts(*time, true);
  if (const auto text = LivesCountdownText(countdown.remaining_seconds()))
    ui::SetLabelText(*time, *text);
}

Node* BuildLivesCounter(Node* parent, Vec2 at) {
  Node* root =
      &ui::AddImage(parent, "Lives", "panel_inset", at, {300, 96}, {0.1f, 0.05f, 0.3f, 0.45f})
           ->node();
  // Inside the chip's left end: the chip starts 10 units from the screen's edge.
  ui::AddImage(root, "Heart", "heart", {-100, 4}, {100, 100});
  // The life count sits on the heart.
  ui::AddLabel(root, "Lifes", "0", {-100, 4}, {90, 90},
               {.size = 44, .bold = true, .shadow = {0.5f, 0.05f, 0.15f, 0.6f}});
  CounterLabel::Bind(root->Get("Lifes"), ResourcesKeeper::Current().counts().heartNum);
  const ui::LabelStyle style = {.size = 40, .bold = true};
  ui::AddLabel(root, "Time", "", {40, 0}, {200, 80}, style);
  Node* full = AddLocalizedLabel(root, "Full", 1040, "Full", {40, 0}, {200, 80}, style);
  root->AddComponent<LivesCounter>();
  auto* display = root->AddComponent<LivesCounterLabel>();
  display->set_time_label(&root->Get("Time"));
  display->set_full_label(full);
  // The labels were set after the component was added, so they are brought in line here.
  display->Show();
  return root;
}

}  // namespace tb
