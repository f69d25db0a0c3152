#pragma once

#include <string>
#include <string_view>

#include "engine/node.h"
#include "engine/object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event.h"

namespace tb {

// A one-line text entry (accounts, names, codes). A pointer down on it focuses it; while
// focused it receives the typed text, Backspace and Enter (see InstallUiInput). It shows its
// text in `text_component` and shows `placeholder` while the text is empty.
class InputField : public Selectable {
 public:
  enum class ContentType {
    kStandard,       // anything printable
    kIntegerNumber,  // digits, with one leading minus
    kEmailAddress,   // ASCII letters, digits, one '@' and the specials of an address
  };

  const std::string& text() const { return text_; }
  // Invalid UTF-8 is dropped and the text cut at the character limit; on_value_changed runs
  // when the text changes.
  void set_text(std::string_view text) { Replace(text, true); }
  void SetTextWithoutNotify(std::string_view text) { Replace(text, false); }

  // In characters (code points); 0 means no limit.
  int character_limit() const { return character_limit_; }
  void set_character_limit(int limit);
  ContentType content_type() const { return content_type_; }
  void set_content_type(ContentType type) { content_type_ = type; }

  Text* text_component() const { return text_component_.get(); }
  void set_text_component(Text* text);
  Node* placeholder() const { return placeholder_.get(); }
  void set_placeholder(Node* placeholder);

  bool focused() const { return focused_; }
  // Takes the keyboard focus from any other field of the world.
  void Focus();
  // Ends editing: the focus goes and on_end_edit runs.
  void Unfocus();

  // Typing, while focused and interactable. Characters the content type does not accept, control
  // characters and anything past the limit are dropped; the rest is kept.
  void Type(std::string_view utf8);
  // Removes the last character (a whole code point).
  void Backspace();
  // Enter: ends editing.
  void Submit() { Unfocus(); }

  UiEvent<const std::string&>& on_value_changed() { return on_value_changed_; }
  UiEvent<const std::string&>& on_end_edit() { return on_end_edit_; }

 protected:
  void OnPointerDown() override { Focus(); }
  // Hiding the field drops its focus quietly: nobody finished an edit.
  void OnDisable() override;
  void OnCloned() override {
    Selectable::OnCloned();
    focused_ = false;
  }

 private:
  friend class UiInput;
  void Replace(std::string_view text, bool notify);
  bool Accepts(std::string_view code_point) const;
  void Changed(bool notify);
  void Refresh();

  std::string text_;
  int character_limit_ = 0;
  ContentType content_type_ = ContentType::kStandard;
  Ref<Text> text_component_;
  Ref<Node> placeholder_;
  bool focused_ = false;
  UiEvent<const std::string&> on_value_changed_;
  UiEvent<const std::string&> on_end_edit_;
};

}  // namespace tb
