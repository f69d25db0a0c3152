/*
 * Binds a label to a numbered text and rewrites it when the language changes. Refresh resolves the
 * text, writes it and stamps the localization generation it used. The component listens for
 * changes only while enabled; on enabling, it compares the stamp to catch up on a switch it
 * missed. The free functions attach the component to new or existing labels.
 */
#include "kit/text/localized_text.h"

#include <utility>

#include "engine/node.h"
#include "engine/ui/button.h"
#include "kit/localization.h"

namespace tb {

void LocalizedText::Set(int number, std::string default_text, std::vector<std::string> args) {
  number_ = number;
  default_text_ = std::move(default_text);
  args_ = std::move(args);
  Refresh();
}

void LocalizedText::set_args(std::vector<std::string> args) {
  args_ = std::move(args);
  Refresh();
}

std::string LocalizedText::Resolve() const {
  return Localization::Format(Localization::Get(number_, default_text_), args_);
}

void LocalizedText::Refresh() {
  ui::SetLabelText(node(), Resolve());
  shown_generation_ = Localization::generation();
}

void LocalizedText::OnCreate() { Refresh(); }

void LocalizedText::OnEnable() {
  if (shown_generation_ != Localization::generation()) Refresh();
  listener_ = Localization::changed().AddListener(this, [this] { Refresh(); });
}

void LocalizedText::OnDisable() {
  // The id is needed to unregister, so it is cleared only afterwards.
  Localization::changed().RemoveListener(listener_);
  listener_ = 0;
}

void LocalizedText::OnCloned() {
  Component::OnCloned();
  // The listener id belongs to the original's registration, which the clone must not remove. The
  // zero stamp makes OnEnable rewrite the clone's label whenever the current generation is not 0.
  listener_ = 0;
  shown_generation_ = 0;
}

LocalizedText* Localize(Node& label, int number, std::string default_text,
                        std::vector<std::string> args) {
  // Reusing the component keeps two of them from writing different texts to one label. Set also
  // replaces the old arguments, with none if the caller gave none.
  if (auto* existing = label.GetComponent<LocalizedText>()) {
    existing->Set(number, std::move(default_text), std::move(args));
    return existing;
  }
  return label.AddComponent<LocalizedText>(number, std::move(default_text), std::move(args));
}

Node* AddLocalizedLabel(Node* parent, std::string name, int number, std::string default_text,
                        Vec2 at, Vec2 size, const ui::LabelStyle& style) {
  ui::AddLabel(parent, std::move(name), "", at, size, style);
  // AddLabel returns a Text that sits on the "Face" child when the label has a shadow, so the
  // label's own node is taken as the last child added.
  Node* label = parent->child(parent->child_count() - 1);
  Localize(*label, number, std::move(default_text));
  return label;
}

Button* AddLocalizedButton(Node* parent, std::string name, std::string sprite, int number,
                           std::string default_text, Vec2 at, Vec2 size,
                           const ui::ButtonStyle& style) {
  // A blank caption makes the caption's label; the text then comes from the table.
  Button* button = ui::AddButton(parent, std::move(name), std::move(sprite), " ", at, size, style);
  Localize(button->node().Get("Text"), number, std::move(default_text));
  return button;
}

}  // namespace tb
