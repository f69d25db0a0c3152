/*
 * Turns input events into presses, clicks, drags and text edits. A pointer position goes through a
 * hit test that walks the canvases from the last drawn to the first and yields one node; the
 * widget to act on is the nearest live one at that node or above it. Press, drag target and focus
 * are kept between events, so moves and an up count only after a down. A press ends as a click or
 * gives way to a drag, not both.
 */
#include "engine/ui/ui_input.h"

#include <cmath>
#include <string>

#include "engine/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/modal_screen.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"

namespace tb {

namespace {

bool ClipsOut(const Node& node, Vec2 point) {
  const auto* mask = node.GetComponent<RectMask>();
  return mask && mask->enabled() && !node.ContainsWorldPoint(point);
}

// Topmost target in `node`'s subtree: children are drawn after their parent and later siblings
// after earlier ones, so the search goes backwards.
Node* TopmostIn(Node& node, Vec2 point, bool layer_root) {
  if (!node.active_in_hierarchy()) return nullptr;
  // An enabled canvas below the layer's root is a layer of its own; a disabled one is just part
  // of this layer (as the renderer draws it).
  if (!layer_root)
    if (const auto* canvas = node.GetComponent<Canvas>(); canvas && canvas->enabled())
      return nullptr;
  // Tested before the children, so a child that sticks out of the mask cannot be hit there.
  if (ClipsOut(node, point)) return nullptr;
  // The index is unsigned: testing before decrementing visits 2, 1, 0 for three children and
  // nothing for none.
  for (size_t i = node.child_count(); i-- > 0;)
    if (Node* hit = TopmostIn(*node.child(i), point, false)) return hit;
  // The node comes after its children because they lie on top of it. Its own rectangle does not
  // limit them: a child outside it can still be hit.
  if (CatchesTaps(node) && node.ContainsWorldPoint(point)) return &node;
  return nullptr;
}

template <class T>
T* NearestLive(Node* node) {
  // Starts at the node itself; a null node gives nullptr, so callers pass on a missed hit test
  // unchecked.
  for (; node; node = node->parent())
    for (const auto& c : node->components())
      if (auto* t = dynamic_cast<T*>(c.get()); t && t->is_active_and_enabled()) return t;
  return nullptr;
}

}  // namespace

Node* RaycastTopmost(World& world, Vec2 point) {
  const std::vector<Canvas*> canvases = CanvasesInDrawOrder(world);
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Node& root = (*it)->node();
    // A nested layer still lies inside the masks around it.
    bool clipped = false;
    // Starts at the parent because TopmostIn checks the root's own mask.
    for (const Node* n = root.parent(); n && !clipped; n = n->parent())
      clipped = ClipsOut(*n, point);
    if (clipped) continue;
    if (Node* hit = TopmostIn(root, point, true)) return hit;
  }
  return nullptr;
}

Node* TapTarget(World& world, Vec2 point) {
  Node* hit = RaycastTopmost(world, point);
  if (!hit) return nullptr;
  const ModalScreen* modal = ModalScreen::Topmost(world);
  // A target the modal screen blocks makes the tap miss altogether; no other node is tried.
  return !modal || ModalScreen::Reaches(*modal, *hit) ? hit : nullptr;
}

InputField* UiInput::focused() const { return focused_.get(); }

Selectable* UiInput::pressed() const { return pressed_.get(); }

void UiInput::Handle(World& world, const InputEvent& event) {
  using Type = InputEvent::Type;
  const bool pointer = event.type == Type::kPointerDown || event.type == Type::kPointerMove ||
                       event.type == Type::kPointerUp;
  HandleWidgets(world, event);
  if (pointer) pointer_events_.Invoke(event);
}

void UiInput::HandleWidgets(World& world, const InputEvent& event) {
  using Type = InputEvent::Type;
  switch (event.type) {
    case Type::kPointerDown:
      PointerDown(world, event.position);
      break;
    case Type::kPointerMove:
      PointerMove(event.position);
      break;
    case Type::kPointerUp:
      PointerUp(world, event.position);
      break;
    case Type::kBack:
      DeliverBack(world);
      break;
    case Type::kText:
      if (InputField* field = focused()) field->Type(event.text);
      break;
    case Type::kBackspace:
      if (InputField* field = focused()) field->Backspace();
      break;
    case Type::kSubmit:
      if (InputField* field = focused()) field->Submit();
      break;
  }
}

void UiInput::PointerDown(World& world, Vec2 point) {
  // A down without its up (a lost release) must neither click later nor leave a drag running.
  ReleasePress();
  // Must run before the lines below overwrite the flag and the target of the old drag.
  if (dragging_)
    if (ScrollView* scroll = drag_target_.get()) scroll->EndDrag();
  pointer_down_ = true;
  dragging_ = false;
  down_point_ = last_point_ = point;
  Node* hit = TapTarget(world, point);
  Selectable* selectable = NearestLive<Selectable>(hit);
  // A down on the field that already has the focus leaves its edit running.
  if (InputField* field = focused(); field && field != selectable) SetFocus(nullptr);
  drag_target_ = NearestLive<ScrollView>(hit);
  // A selectable that is not interactable leaves pressed_ empty, so the up that follows clicks
  // nothing.
  if (selectable && selectable->IsInteractable()) {
    selectable->pressed_ = true;
    pressed_ = selectable;
    selectable->OnPointerDown();
  }
}

void UiInput::PointerMove(Vec2 point) {
  if (!pointer_down_) return;
  ScrollView* scroll = drag_target_.get();
  if (scroll && !dragging_) {
    const Vec2 moved = point - down_point_;
    // With a down at (100, 100), a move to (112, 116) is exactly 20 away and starts nothing; (115,
    // 120) is 25 away, starts the drag, and the first Drag gets the full (15, 20).
    if (std::hypot(moved.x, moved.y) > kDragThreshold) {
      dragging_ = true;
      ReleasePress();
      scroll->BeginDrag();
      last_point_ = down_point_;  // the drag covers the way since the pointer went down
    }
  }
  if (dragging_ && scroll) scroll->Drag(point - last_point_);
  last_point_ = point;
}

void UiInput::PointerUp(World& world, Vec2 point) {
  if (!pointer_down_) return;
  pointer_down_ = false;
  if (dragging_) {
    dragging_ = false;
    if (ScrollView* scroll = drag_target_.get()) scroll->EndDrag();
  } else if (Selectable* pressed = pressed_.get(); pressed && pressed->pressed()) {
    Node* hit = TapTarget(world, point);
    if (NearestLive<Selectable>(hit) == pressed && pressed->IsInteractable()) {
      // Released before the click, so the handler sees the widget no longer pressed.
      ReleasePress();
      pressed->OnPointerClick();
    }
  }
  ReleasePress();
  drag_target_ = {};
}

void UiInput::ReleasePress() {
  if (Selectable* pressed = pressed_.get()) pressed->pressed_ = false;
  pressed_ = {};
}

void UiInput::SetFocus(InputField* field) {
  InputField* old = focused();
  if (old == field) return;
  // Both fields' state is settled before the end-edit listeners run, so one that asks for the
  // focus sees the new field.
  focused_ = field;
  if (field) field->focused_ = true;
  if (old) {
    old->focused_ = false;
    const std::string text = old->text();
    old->on_end_edit().Invoke(text);
  }
}

void UiInput::DropFocus(InputField* field) {
  // Another field's focus stays untouched, and no end-edit listener is called.
  if (focused() == field) focused_ = {};
}

void InstallUiInput(World& world) {
  UiInput& input = world.Global<UiInput>();
  world.set_input_handler([&input](World& w, const InputEvent& event) { input.Handle(w, event); });
}

bool CatchesTaps(const Node& node) {
  // A graphic that takes no raycasts does not end the search: a button with such a picture still
  // catches taps through its Selectable.
  for (const auto& c : node.components()) {
    if (const auto* g = dynamic_cast<const Graphic*>(c.get())) {
      if (g->IsRaycastable()) return true;
    } else if (dynamic_cast<const ScrollView*>(c.get()) ||
               dynamic_cast<const Selectable*>(c.get())) {
      // A widget's own rectangle catches taps even when nothing is drawn there.
      if (c->is_active_and_enabled()) return true;
    }
  }
  return false;
}

}  // namespace tb
