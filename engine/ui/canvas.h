#pragma once

#include <vector>

#include "engine/component.h"

namespace tb {

class World;

// A root of drawing: the node and its subtree are drawn (and hit) as one layer. Layers with a
// higher sorting order lie on top; on a tie the canvas later in the tree lies on top. A canvas
// nested in another one forms its own layer.
class Canvas : public Component {
 public:
  int sorting_order() const { return sorting_order_; }
  void set_sorting_order(int order) { sorting_order_ = order; }

 private:
  int sorting_order_ = 0;
};

// Active canvases from the bottom layer to the top one. Walks the tree: meant for a tap or a
// draw, not for hot per-frame paths of game code.
std::vector<Canvas*> CanvasesInDrawOrder(World& world);

}  // namespace tb
