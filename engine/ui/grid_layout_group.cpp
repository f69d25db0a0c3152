/*
 * Arranges active children in a grid. Rebuild() counts them, takes the column number from
 * ColumnCount(), lets PlaceBlock() fit and align the whole block, then sets each child out from
 * the corner it returns.
 */
#include "engine/ui/grid_layout_group.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"

namespace tb {

int GridLayoutGroup::ColumnCount() const {
  if (constraint_ == Constraint::kFixedColumnCount) return constraint_count_;
  const Padding pad = padding();
  // The last column has no spacing after it, so one spacing is added back before dividing: inner
  // width 320, cells 100, spacing 10 give 330 / 110 = 3 columns.
  const float inner_w = node().size().x - pad.left - pad.right;
  const float pitch = cell_size_.x + spacing_.x;
  if (pitch <= 0) return 1;
  // A small allowance so that an exact fit is not lost to rounding.
  return std::max(1, static_cast<int>(std::floor((inner_w + spacing_.x) / pitch + 1e-4f)));
}

void GridLayoutGroup::Rebuild() {
  Node& self = node();
  int count = 0;
  for (size_t i = 0; i < self.child_count(); ++i)
    if (self.child(i)->active_self()) ++count;
  const int columns = ColumnCount();
  const int used_columns = std::min(columns, count);
  // Rounded up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
  const int rows = count == 0 ? 0 : (count + columns - 1) / columns;
  const Vec2 block{used_columns * cell_size_.x + std::max(0, used_columns - 1) * spacing_.x,
                   rows * cell_size_.y + std::max(0, rows - 1) * spacing_.y};
  const Vec2 corner = PlaceBlock(block);

  int index = 0;
  for (size_t i = 0; i < self.child_count(); ++i) {
    Node* child = self.child(i);
    if (!child->active_self()) continue;
    const int row = index / columns, column = index % columns;
    ++index;
    if (!(child->size() == cell_size_)) child->set_size(cell_size_);
    // Positions are cell centres with y upwards, hence the half cells; z is kept.
    child->set_local_position({corner.x + column * (cell_size_.x + spacing_.x) + cell_size_.x / 2,
                               corner.y - row * (cell_size_.y + spacing_.y) - cell_size_.y / 2,
                               child->local_position().z});
  }
}

}  // namespace tb
