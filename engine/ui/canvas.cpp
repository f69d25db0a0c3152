#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/world.h"

namespace tb {

std::vector<Canvas*> CanvasesInDrawOrder(World& world) {
  std::vector<Canvas*> canvases;
  for (const auto& root : world.roots())
    for (Canvas* canvas : root->GetComponentsInChildren<Canvas>())
      if (canvas->enabled()) canvases.push_back(canvas);
  // Tree order is the tie-break, so the sort must be stable.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->layer() < b->layer(); });
  return canvases;
}

}  // namespace tb
