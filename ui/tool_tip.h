#pragma once

#include "engine/component.h"
#include "engine/object.h"
#include "engine/tween.h"

namespace tb {

class Text;

// A one-line ticker: its text slides from `RightX` to `LeftX` in 3 seconds with the tweens'
// default easing, then starts again from the right, for as long as the element is shown. Hidden,
// it stops; shown again, it starts from the right. A copy of the element moves its own text.
class ToolTip : public Component {
 public:
  static constexpr double kRunSeconds = 3;

  // The text that moves; when unset, the first text on this node or under it.
  Ref<Text> m_TxtMsg;
  float RightX = 450;
  float LeftX = -490;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Run();

  Tween move_;
};

}  // namespace tb
