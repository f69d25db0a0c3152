#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/ui/alignment.h"

namespace tb {

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

// Base of the automatic layouts: while enabled, each frame places the node's active children
// (inactive ones take no room). Switching it off leaves the children where they are, free to
// be moved by hand or by tweens; switching it on again puts them back in order.
class LayoutGroup : public Component {
 public:
  Padding padding() const { return padding_; }
  void set_padding(Padding padding) { padding_ = padding; }
  // Where the block of children sits inside the padded rectangle.
  Alignment child_alignment() const { return child_alignment_; }
  void set_child_alignment(Alignment alignment) { child_alignment_ = alignment; }
  // Content size fitting: the node's own width / height becomes that of its children plus the
  // padding (the content of a scroll view).
  bool fit_width() const { return fit_width_; }
  void set_fit_width(bool fit) { fit_width_ = fit; }
  bool fit_height() const { return fit_height_; }
  void set_fit_height(bool fit) { fit_height_ = fit; }

  // Places the children now, whether or not the group is enabled.
  virtual void Rebuild() = 0;

 protected:
  LayoutGroup() = default;
  void OnUpdate() override { Rebuild(); }
  void OnEnable() override { Rebuild(); }

  // Fits the node around a block of children, then returns the block's top-left corner in the
  // node's frame.
  Vec2 PlaceBlock(Vec2 block) const;

 private:
  Padding padding_{};
  Alignment child_alignment_ = Alignment::kUpperLeft;
  bool fit_width_ = false;
  bool fit_height_ = false;
};

}  // namespace tb
