/*
 * Edits a line of UTF-8 text whose limit counts code points, not bytes. Each edit alters text_ and
 * then calls Changed(), which refreshes the shown text and placeholder before listeners run.
 * Focus() and Unfocus() ask the world's UiInput to move the focus, and typing and Backspace are
 * ignored without it.
 */
#include "engine/ui/input_field.h"

#include <cctype>
#include <string_view>

#include "engine/node.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_input.h"
#include "engine/ui/utf8.h"
#include "engine/world.h"

namespace tb {

namespace {
// '@' and '.' are left out because Accepts() has separate rules for them.
constexpr std::string_view kEmailSpecials = "!#$%&'*+-/=?^_`{|}~";
}  // namespace

void InputField::set_character_limit(int limit) {
  character_limit_ = limit < 0 ? 0 : limit;
  if (character_limit_ > 0 && Utf8Length(text_) > static_cast<size_t>(character_limit_)) {
    // The limit is turned into a byte count that ends on a whole code point.
    text_.resize(Utf8PrefixBytes(text_, character_limit_));
    Changed(true);
  }
}

void InputField::set_text_component(Text* text) {
  text_component_ = text;
  Refresh();
}

void InputField::set_placeholder(Node* placeholder) {
  placeholder_ = placeholder;
  Refresh();
}

void InputField::Focus() {
  if (focused_) return;
  world().Global<UiInput>().SetFocus(this);
}

void InputField::Unfocus() {
  if (!focused_) return;
  world().Global<UiInput>().SetFocus(nullptr);
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  if (!focused_) return;
  // Cleared first, so an Unfocus() call from here on returns at once.
  focused_ = false;
  world().Global<UiInput>().DropFocus(this);
}

void InputField::Type(std::string_view utf8) {
  if (!focused_ || !IsInteractable()) return;
  const std::string clean = Utf8Sanitize(utf8);
  size_t length = Utf8Length(text_);
  bool changed = false;
  for (size_t i = 0; i < clean.size();) {
    const size_t n = Utf8PrefixBytes(std::string_view(clean).substr(i), 1);
    const std::string_view code_point = std::string_view(clean).substr(i, n);
    i += n;
    // A full field ends the loop, while a refused character is only skipped: "1a2" typed into an
    // integer field adds "12".
    if (character_limit_ > 0 && length >= static_cast<size_t>(character_limit_)) break;
    if (!Accepts(code_point)) continue;
    text_.append(code_point);
    ++length;
    changed = true;
  }
  // One notification covers the whole input, however many characters it added.
  if (changed) Changed(true);
}

void InputField::Backspace() {
  if (!focused_ || !IsInteractable() || text_.empty()) return;
  Utf8PopBack(text_);
  Changed(true);
}

void InputField::Replace(std::string_view text, bool notify) {
  std::string clean = Utf8Sanitize(text);
  if (character_limit_ > 0) clean.resize(Utf8PrefixBytes(clean, character_limit_));
  // Compared after cleaning and cutting, so a value that ends up the same notifies nobody.
  if (clean == text_) return;
  text_ = std::move(clean);
  Changed(notify);
}

bool InputField::Accepts(std::string_view code_point) const {
  // Needs at least one byte; Type() passes one code point at a time.
  const auto c = static_cast<unsigned char>(code_point[0]);
  if (code_point.size() == 1 && (c < 0x20 || c == 0x7F)) return false;  // one line, no controls
  switch (content_type_) {
    case ContentType::kStandard:
      return true;
    case ContentType::kIntegerNumber:
      if (code_point.size() != 1) return false;
      // The minus passes only into an empty text: typing "5-3" gives "53".
      return std::isdigit(c) || (c == '-' && text_.empty());
    case ContentType::kEmailAddress:
      if (code_point.size() != 1) return false;
      if (std::isalnum(c) || kEmailSpecials.find(static_cast<char>(c)) != std::string_view::npos)
        return true;
      if (c == '@') return text_.find('@') == std::string::npos;
      // No two dots in a row: "a..b" is typed as "a.b".
      if (c == '.') return text_.empty() || text_.back() != '.';
      return false;
  }
  return false;
}

void InputField::Changed(bool notify) {
  Refresh();
  if (!notify) return;
  const std::string value = text_;  // a listener may change the text while others still run
  on_value_changed_.Invoke(value);
}

void InputField::Refresh() {
  if (Text* shown = text_component_.get()) shown->set_text(text_);
  if (Node* placeholder = placeholder_.get()) placeholder->SetActive(text_.empty());
}

}  // namespace tb
