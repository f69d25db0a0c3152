#pragma once

#include "engine/math.h"
#include "engine/ui/layout_group.h"

namespace tb {

// Places the active children in cells of one size, row by row from the top left, and gives
// each child the cell's size.
class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Constraint {
    kFlexible,          // as many columns as fit the padded width
    kFixedColumnCount,  // `constraint_count` columns
  };

  Vec2 cell_size() const { return cell_size_; }
  void set_cell_size(Vec2 size) { cell_size_ = size; }
  Vec2 spacing() const { return spacing_; }
  void set_spacing(Vec2 spacing) { spacing_ = spacing; }
  Constraint constraint() const { return constraint_; }
  void set_constraint(Constraint constraint) { constraint_ = constraint; }
  int constraint_count() const { return constraint_count_; }
  void set_constraint_count(int count) { constraint_count_ = count < 1 ? 1 : count; }

  // Columns used for the present width and constraint (at least 1).
  int ColumnCount() const;
  void Rebuild() override;

 private:
  Vec2 cell_size_{100, 100};
  Vec2 spacing_{};
  Constraint constraint_ = Constraint::kFlexible;
  int constraint_count_ = 2;
};

}  // namespace tb
