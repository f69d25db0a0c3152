#pragma once

namespace tb {

class World;

// The engine's showcase: panels, buttons, a scroll list, Chinese and English texts, a fill bar,
// tweens. Tapping "立即前往" changes the status line; the back key (Escape) opens a leave
// dialog, and closes it again; "watch a test video" asks the ad manager for a rewarded video and
// shows the outcome in the status line. Paths for scripts:
//   "DemoCanvas/Panel/Go", "DemoCanvas/Panel/Status", "DemoCanvas/Video",
//   "DemoCanvas/Panel/List/Viewport/Content/Row3/Buy", "QuitDialog/Box/Stay",
//   "QuitDialog/Box/Leave".
void BuildDemoScene(World& world);

}  // namespace tb
