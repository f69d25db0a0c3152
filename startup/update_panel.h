#pragma once

#include <string>

#include "engine/component.h"

namespace tb {

class Button;
class Node;
class Text;

// The panel of a start refused because a newer app is required: the server's message and the
// button "立即前往", which opens the update address in the browser. Only http and https
// addresses are opened (the platform refuses anything else, and the player is told). The panel
// stays after the press: this build cannot go on, and a closed panel would leave a start
// screen on which nothing happens.
class UpdatePanel : public Component {
 public:
  // "UpdatePanel" under `parent`, hidden, with "Panel", "Panel/Title", "Panel/Text" and
  // "Panel/Button" (caption "Panel/Button/Text").
  static UpdatePanel* Build(Node* parent);

  void Show(const std::string& msg, const std::string& update_url);
  bool IsShown() const;
  const std::string& update_url() const { return update_url_; }

 protected:
  void OnCreate() override;

 private:
  void ClickUpdate();

  Node* panel_ = nullptr;
  Text* message_ = nullptr;
  Button* button_ = nullptr;
  std::string update_url_;
};

}  // namespace tb
