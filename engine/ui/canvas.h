#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/ui/draw_layer.h"

namespace tb {

class World;

// A root of drawing: the node and its subtree are drawn (and hit) as one layer. A canvas lies in
// one of the named layers of engine/ui/draw_layer.h; a higher layer lies on top, and on a tie
// the canvas later in the tree lies on top. A canvas nested in another one forms its own layer.
class Canvas : public Component {
 public:
  DrawLayer layer() const { return layer_; }
  void set_layer(DrawLayer layer) { layer_ = layer; }

 private:
  DrawLayer layer_ = DrawLayer::kScreen;
};

// Active canvases from the bottom layer to the top one. Walks the tree: meant for a tap or a
// draw, not for hot per-frame paths of game code.
std::vector<Canvas*> CanvasesInDrawOrder(World& world);

}  // namespace tb
