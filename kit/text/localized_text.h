#pragma once

// A numbered text on a label: the label shows text no. `number` of the loaded table (or the
// default when the table has none), with "{0}", "{1}", ... filled from the arguments. It follows
// the language: a switch rewrites every shown label at once, and a label hidden during a switch
// is rewritten when it is shown again. Put it on a label's node (a plain or a shadowed label of
// kit/ui/layout.h: every text of the label is written).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "kit/ui/layout.h"

namespace tb {

class LocalizedText : public Component {
 public:
  LocalizedText() = default;
  LocalizedText(int number, std::string default_text, std::vector<std::string> args = {})
      : number_(number), default_text_(std::move(default_text)), args_(std::move(args)) {}

  int number() const { return number_; }
  const std::string& default_text() const { return default_text_; }
  const std::vector<std::string>& args() const { return args_; }

  // Each rewrites the label now.
  void Set(int number, std::string default_text, std::vector<std::string> args = {});
  void set_args(std::vector<std::string> args);

  // What the label should show in the loaded language.
  std::string Resolve() const;
  void Refresh();

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnCloned() override;

 private:
  int number_ = 0;
  std::string default_text_;
  std::vector<std::string> args_;
  uint64_t shown_generation_ = 0;
  int listener_ = 0;
};

// Puts a localised text on the label at `label` and returns it.
LocalizedText* Localize(Node& label, int number, std::string default_text,
                        std::vector<std::string> args = {});

// A label showing a numbered text (see ui::AddLabel). Returns the label's node.
Node* AddLocalizedLabel(Node* parent, std::string name, int number, std::string default_text,
                        Vec2 at, Vec2 size, const ui::LabelStyle& style = {});

// A button whose caption is a numbered text (see ui::AddButton).
Button* AddLocalizedButton(Node* parent, std::string name, std::string sprite, int number,
                           std::string default_text, Vec2 at, Vec2 size,
                           const ui::ButtonStyle& style = {});

}  // namespace tb
