#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_mask.h"
#include "engine/world.h"

namespace tb {

namespace {
// Below this speed (units per second) gliding stops.
constexpr float kRestSpeed = 1;
}  // namespace

Node* ScrollView::viewport() const {
  if (Node* v = viewport_.get()) return v;
  return &node();
}

void ScrollView::set_viewport(Node* viewport) {
  viewport_ = viewport;
  if (viewport && !viewport->GetComponent<RectMask>()) viewport->AddComponent<RectMask>();
}

Vec2 ScrollView::max_offset() const {
  const Node* content = content_.get();
  if (!content) return {};
  const Vec2 view = viewport()->size();
  const Vec2 size = content->size();
  return {horizontal_ ? std::max(0.f, size.x - view.x) : 0.f,
          vertical_ ? std::max(0.f, size.y - view.y) : 0.f};
}

void ScrollView::set_offset(Vec2 offset) {
  offset_ = offset;
  Refresh();
}

Vec2 ScrollView::normalized_position() const {
  const Vec2 max = max_offset();
  return {max.x > 0 ? offset_.x / max.x : 0.f, max.y > 0 ? 1 - offset_.y / max.y : 1.f};
}

void ScrollView::set_normalized_position(Vec2 position) {
  const Vec2 max = max_offset();
  set_offset(
      {std::clamp(position.x, 0.f, 1.f) * max.x, (1 - std::clamp(position.y, 0.f, 1.f)) * max.y});
}

void ScrollView::Refresh() {
  Node* content = content_.get();
  if (!content) return;
  const Vec2 max = max_offset();
  const Vec2 clamped{std::clamp(offset_.x, 0.f, max.x), std::clamp(offset_.y, 0.f, max.y)};
  // Gliding into an end stops there.
  if (clamped.x != offset_.x) velocity_.x = 0;
  if (clamped.y != offset_.y) velocity_.y = 0;
  offset_ = clamped;
  const Vec2 view = viewport()->size();
  const Vec2 size = content->size();
  Vec3 p = content->local_position();
  if (horizontal_) p.x = -view.x / 2 + size.x / 2 - offset_.x;
  if (vertical_) p.y = view.y / 2 - size.y / 2 + offset_.y;
  content->set_local_position(p);
}

void ScrollView::BeginDrag() {
  dragging_ = true;
  velocity_ = {};
  frame_drag_ = {};
}

void ScrollView::Drag(Vec2 pointer_delta) {
  if (!dragging_) return;
  // The pointer moves in canvas units; the content in the viewport's own frame.
  const Node* view = viewport();
  const Vec3 scale = view->world_scale();
  const Vec2 turned = Rotate(pointer_delta, -view->world_rotation());
  const Vec2 local{scale.x != 0 ? turned.x / scale.x : 0, scale.y != 0 ? turned.y / scale.y : 0};
  const Vec2 before = offset_;
  offset_ = {offset_.x - (horizontal_ ? local.x : 0), offset_.y + (vertical_ ? local.y : 0)};
  Refresh();
  frame_drag_ = frame_drag_ + (offset_ - before);
}

void ScrollView::EndDrag() {
  if (!dragging_) return;
  TrackVelocity();
  dragging_ = false;
  if (!inertia_) velocity_ = {};
}

void ScrollView::TrackVelocity() {
  const double dt = world().time().unscaled_delta;
  if (dt <= 0) return;
  // Smoothed over a few frames, so a release after the finger rested does not fling.
  const Vec2 sample = frame_drag_ * static_cast<float>(1 / dt);
  const float weight = static_cast<float>(std::min(1.0, dt * 10));
  velocity_ = velocity_ + (sample - velocity_) * weight;
  frame_drag_ = {};
}

void ScrollView::OnUpdate() {
  // The content's layout may fit its size later in this frame's updates; placing the content
  // from last frame's size would show it one frame out of place.
  if (Node* content = content_.get())
    if (auto* layout = content->GetComponent<LayoutGroup>();
        layout && layout->is_active_and_enabled())
      layout->Rebuild();
  if (dragging_) {
    TrackVelocity();
  } else if (velocity_.x != 0 || velocity_.y != 0) {
    const float dt = static_cast<float>(world().time().unscaled_delta);
    offset_ = offset_ + velocity_ * dt;
    velocity_ = velocity_ * std::pow(deceleration_rate_, dt);
    if (std::abs(velocity_.x) < kRestSpeed) velocity_.x = 0;
    if (std::abs(velocity_.y) < kRestSpeed) velocity_.y = 0;
  }
  Refresh();
}

void ScrollView::OnDisable() {
  dragging_ = false;
  velocity_ = {};
}

}  // namespace tb
