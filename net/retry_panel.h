#pragma once

#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/object.h"

namespace tb {

class Button;
class Node;
class Text;

// The client's modal message box with one button: timeouts, transport errors, the code-9 stop
// and a few start-up replies. A new Show replaces message, caption and action. A showing may
// name what happens when it is left without its button (replaced by another Show, or hidden):
// the request hub ends a request as failed that way.
class RetryPanel : public Component {
 public:
  using Action = std::function<void()>;

  // The panel of the loaded scene (found once and kept); nullptr when the scene has none: a
  // panel is never made on first use, since it is nothing without its layout (Build).
  static RetryPanel* Instance();
  // Builds the panel's layout under `parent` (a root when null): "RetryPanel" with "Panel",
  // "Panel/Text1", "Panel/Button" and "Panel/Button/Text".
  static RetryPanel* Build(Node* parent = nullptr);

  // The extra actions are accepted for the callers' sake and not used.
  void Show(const std::string& str1, const std::string& str2, Action callback,
            Action callback2 = nullptr, Action callback3 = nullptr);
  // As Show; `dropped` runs when this showing ends any other way than by its button. A new
  // showing with the same non-null `key` continues this one: it drops nothing.
  void ShowDroppable(const std::string& str1, const std::string& str2, Action callback,
                     Action dropped, const void* key);
  void Hide();
  // Shows the stop of the session: no way out but its button (no cross; the back key says so).
  void ShowFinal(const std::string& str1, const std::string& str2, Action callback);
  bool IsShown() const;

  Node* panel = nullptr;
  Text* text1 = nullptr;
  Button* button = nullptr;
  Text* buttontext = nullptr;
  Action btnAction;
  Action droppedAction;
  const void* droppedKey = nullptr;

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  void OnButton();
  void FindParts();
};

}  // namespace tb
