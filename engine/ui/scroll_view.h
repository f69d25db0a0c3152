#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/object.h"

namespace tb {

// A scrolling area: `content` (a child of `viewport`) slides inside the viewport when dragged,
// never past its ends. Scrolled to the start, the content's top edge (vertical) or left edge
// (horizontal) lies on the viewport's. The scroll view owns the content's position on the
// scrolling axes; a layout group with fitting on the content gives it its size.
class ScrollView : public Component {
 public:
  // Defaults to this node (then nothing is clipped). Setting one clips hits and drawing to its
  // rectangle (it gets a RectMask).
  Node* viewport() const;
  void set_viewport(Node* viewport);
  Node* content() const { return content_.get(); }
  void set_content(Node* content) { content_ = content; }

  bool vertical() const { return vertical_; }
  void set_vertical(bool vertical) { vertical_ = vertical; }
  bool horizontal() const { return horizontal_; }
  void set_horizontal(bool horizontal) { horizontal_ = horizontal; }
  // After a drag ends the content glides on, slowing down.
  bool inertia() const { return inertia_; }
  void set_inertia(bool inertia) { inertia_ = inertia; }
  // Share of the gliding speed kept after one second.
  float deceleration_rate() const { return deceleration_rate_; }
  void set_deceleration_rate(float rate) { deceleration_rate_ = rate; }

  // How far the content is scrolled from its start, in the viewport's units (x: towards the
  // right end, y: towards the bottom end).
  Vec2 offset() const { return offset_; }
  void set_offset(Vec2 offset);
  Vec2 max_offset() const;
  // x: 0 at the left end, 1 at the right end; y: 1 at the top, 0 at the bottom.
  Vec2 normalized_position() const;
  void set_normalized_position(Vec2 position);
  void set_vertical_normalized_position(float y) {
    set_normalized_position({normalized_position().x, y});
  }
  void set_horizontal_normalized_position(float x) {
    set_normalized_position({x, normalized_position().y});
  }

  // Clamps the scroll to the content's present size and places the content now (each frame
  // does it too).
  void Refresh();

  bool dragging() const { return dragging_; }
  Vec2 velocity() const { return velocity_; }
  void StopMovement() { velocity_ = {}; }
  // Pointer drags, `pointer_delta` in canvas units (called by the UI input).
  void BeginDrag();
  void Drag(Vec2 pointer_delta);
  void EndDrag();

 protected:
  void OnUpdate() override;
  void OnDisable() override;
  void OnCloned() override {
    velocity_ = {};
    frame_drag_ = {};
    dragging_ = false;
  }

 private:
  void TrackVelocity();

  Ref<Node> viewport_;
  Ref<Node> content_;
  bool vertical_ = true;
  bool horizontal_ = false;
  bool inertia_ = true;
  float deceleration_rate_ = 0.135f;
  Vec2 offset_{};
  Vec2 velocity_{};
  Vec2 frame_drag_{};  // offset moved by drags since the last velocity sample
  bool dragging_ = false;
};

}  // namespace tb
