#include "ui/tool_tip.h"

#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui/text.h"
#include "engine/world.h"

namespace tb {

void ToolTip::OnEnable() {
  if (!m_TxtMsg) m_TxtMsg = node().GetComponentInChildren<Text>(/*include_inactive=*/true);
  if (!m_TxtMsg) {
    LogError("ToolTip at \"" + node().Path() + "\" has no text to move");
    return;
  }
  Run();
}

void ToolTip::OnDisable() { move_.Kill(); }

void ToolTip::Run() {
  Node& text = m_TxtMsg->node();
  const Vec3 at = text.local_position();
  text.set_local_position({RightX, at.y, at.z});
  // A loop for ever, not a move started again at its end: the frame loop knows such a tween for
  // decoration and draws it at the decoration rate. Hiding or destroying this element kills it
  // (OnDisable).
  move_ = world().tweens().MoveLocalX(&text, LeftX, kRunSeconds).SetLoops(-1, LoopType::kRestart);
}

}  // namespace tb
