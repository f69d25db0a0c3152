/*
 * Optionally resizes the node around the block of children, then aligns the block within the
 * padding.
 */
#include "engine/ui/layout_group.h"

#include "engine/node.h"

namespace tb {

Vec2 LayoutGroup::PlaceBlock(Vec2 block) const {
  Node& self = node();
  Vec2 size = self.size();
  if (fit_width_) size.x = block.x + padding_.left + padding_.right;
  if (fit_height_) size.y = block.y + padding_.top + padding_.bottom;
  if (!(size == self.size())) self.set_size(size);
  // Measured from the fitted size. Inner width 300 and block width 200 leave 100, so centring
  // shifts the block by 50.
  const float inner_w = size.x - padding_.left - padding_.right;
  const float inner_h = size.y - padding_.top - padding_.bottom;
  return {-size.x / 2 + padding_.left + (inner_w - block.x) * HorizontalFraction(child_alignment_),
          size.y / 2 - padding_.top - (inner_h - block.y) * VerticalFraction(child_alignment_)};
}

}  // namespace tb
