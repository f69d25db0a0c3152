#pragma once

#include "engine/ui/layout_group.h"

namespace tb {

// Stacks the active children from the top down, `spacing` apart, each aligned across the width
// by the child alignment (or stretched to the padded width).
class VerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing() const { return spacing_; }
  void set_spacing(float spacing) { spacing_ = spacing; }
  bool expand_child_width() const { return expand_child_width_; }
  void set_expand_child_width(bool expand) { expand_child_width_ = expand; }

  void Rebuild() override;

 private:
  float spacing_ = 0;
  bool expand_child_width_ = false;
};

}  // namespace tb
