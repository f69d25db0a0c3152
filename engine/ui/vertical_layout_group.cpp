/*
 * Places children in two passes: the first measures the block of active children, the second sets
 * their positions downwards from the corner that PlaceBlock returns. Inactive children take no
 * room and no spacing.
 */
#include "engine/ui/vertical_layout_group.h"

#include <algorithm>

#include "engine/node.h"

namespace tb {

void VerticalLayoutGroup::Rebuild() {
  Node& self = node();
  const Padding pad = padding();
  Vec2 block{};
  int count = 0;
  for (size_t i = 0; i < self.child_count(); ++i) {
    const Node* child = self.child(i);
    if (!child->active_self()) continue;
    block.x = std::max(block.x, child->size().x);
    block.y += child->size().y;
    ++count;
  }
  if (count > 1) block.y += spacing_ * (count - 1);
  if (expand_child_width_) block.x = std::max(block.x, self.size().x - pad.left - pad.right);

  const Vec2 corner = PlaceBlock(block);
  const float inner_w = self.size().x - pad.left - pad.right;
  const float across = HorizontalFraction(child_alignment());
  float top = corner.y;
  for (size_t i = 0; i < self.child_count(); ++i) {
    Node* child = self.child(i);
    if (!child->active_self()) continue;
    Vec2 size = child->size();
    if (expand_child_width_ && size.x != inner_w) {
      size.x = inner_w;
      child->set_size(size);
    }
    // Measured from the parent's centre: width 200, padding 10 on each side, a child 100 wide and
    // a fraction of 0.5 give -100 + 10 + 40 = -50, so the child's centre lands at 0.
    const float left = -self.size().x / 2 + pad.left + (inner_w - size.x) * across;
    child->set_local_position({left + size.x / 2, top - size.y / 2, child->local_position().z});
    top -= size.y + spacing_;
  }
}

}  // namespace tb
