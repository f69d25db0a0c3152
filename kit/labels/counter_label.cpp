/*
 * Keeps a label's text equal to a counter by listening for its changes, skipping the write while
 * inactive and catching up when enabled.
 */
#include "kit/labels/counter_label.h"

#include <string>

#include "engine/node.h"
#include "kit/resources/counter.h"
#include "kit/ui/layout.h"

namespace tb {

CounterLabel* CounterLabel::Bind(Node& label, const Counter& counter) {
  auto* shown = label.AddComponent<CounterLabel>();
  shown->Bind(counter);
  return shown;
}

void CounterLabel::Bind(const Counter& counter) {
  if (counter_) counter_->changed().RemoveListener(listener_);
  counter_ = &counter;
  Listen();
  Show();
}

void CounterLabel::OnCloned() {
  Component::OnCloned();
  // The copied listener_ names the original's registration, so the copy registers its own.
  if (counter_) Listen();
}

void CounterLabel::Listen() {
  listener_ = counter_->changed().AddListener(this, [this](int32_t) {
    if (is_active_and_enabled()) Show();
  });
}

void CounterLabel::Show() {
  if (counter_) ui::SetLabelText(node(), std::to_string(counter_->value()));
}

}  // namespace tb
