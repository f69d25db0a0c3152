#pragma once

namespace tb {

class World;

// The start scene "start": the start screen with Play and its loading bar, and the canvases that
// live for the whole run (the loading canvas with the update panel, the load canvas). The game
// layer (InstallGameLayer) must be in place first.
void BuildStartScene(World& world);

}  // namespace tb
