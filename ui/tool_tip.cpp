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
  // Hiding or destroying this element kills the move first (OnDisable), so the completion never
  // runs without this component.
  move_ = world().tweens().MoveLocalX(&text, LeftX, kRunSeconds).OnComplete([this] { Run(); });
}

}  // namespace tb
