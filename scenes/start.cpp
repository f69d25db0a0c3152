/*
 * Builds the start scene in one call: generated art and sprite sizes go in first, then the map
 * music starts and the three canvases are built.
 */
#include "scenes/start.h"

#include "assets/gen/art.h"
#include "engine/audio/sound_player.h"
#include "engine/render/sprite_registry.h"
#include "engine/world.h"
#include "scenes/game_layer.h"
#include "startup/gui_events.h"
#include "startup/loaing_canvas.h"

namespace tb {

void BuildStartScene(World& world) {
  InstallGeneratedArt();
  InstallSpriteSizes(world);
  Music(world).Play("music_map");
  GUIEvents::Build(ScreenLink());
  LoaingCanvas::Build();
  LoadCanvas::Build();
}

}  // namespace tb
