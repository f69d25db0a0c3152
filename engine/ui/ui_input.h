#pragma once

#include "engine/input_event.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/ui_event.h"

namespace tb {

class InputField;
class Node;
class ScrollView;
class Selectable;
class World;

// The node of the topmost hit target under a canvas point, nullptr when none. Layers go by
// canvas layer; within a canvas a node drawn later (later in tree order, children after
// their parent) lies on top. Targets are raycast-target graphics and the rectangles of enabled
// widgets (buttons, toggles, fields, scroll views), drawn or not; a target that is not a button
// still catches the tap (a full-screen loading overlay blocks everything below it). A RectMask
// clips its subtree. Walks the canvases' trees: for taps, not per frame.
Node* RaycastTopmost(World& world, Vec2 point);
// The node a tap at `point` reaches: the topmost hit target, unless a modal screen is up and
// the target lies under it (engine/ui/modal_screen.h).
Node* TapTarget(World& world, Vec2 point);

// How player input reaches the widgets of a world (one per world, see InstallUiInput):
//  - a pointer down and up on the same selectable (button, toggle) is a click: the selectable on
//    the topmost target under the pointer or on its nearest ancestor; a non-interactable one
//    swallows the tap;
//  - moving the pointer further than kDragThreshold while down drags the scroll view under the
//    point where it went down, and cancels the click;
//  - a pointer down on an input field focuses it; a pointer down anywhere else ends its edit;
//  - typed text, Backspace and Enter go to the focused field;
//  - the back key goes to the top-most modal screen, else to BackKeyOf(world) (DeliverBack).
class UiInput {
 public:
  static constexpr float kDragThreshold = 20;  // canvas units

  void Handle(World& world, const InputEvent& event);

  InputField* focused() const;
  // The selectable a pointer holds down now (nullptr when none).
  Selectable* pressed() const;
  // Every pointer event (down, move, up), after the widgets had it: for surfaces that follow the
  // pointer themselves (a game board's drags), which hit-test with RaycastTopmost.
  UiEvent<const InputEvent&>& pointer_events() { return pointer_events_; }

 private:
  friend class InputField;
  // Moves the focus; the field that loses it ends its edit.
  void SetFocus(InputField* field);
  // The field lost its focus without ending an edit (it was hidden).
  void DropFocus(InputField* field);

  void HandleWidgets(World& world, const InputEvent& event);
  void PointerDown(World& world, Vec2 point);
  void PointerMove(Vec2 point);
  void PointerUp(World& world, Vec2 point);
  void ReleasePress();

  UiEvent<const InputEvent&> pointer_events_;
  Ref<Selectable> pressed_;
  Ref<ScrollView> drag_target_;
  Ref<InputField> focused_;
  bool pointer_down_ = false;
  bool dragging_ = false;
  Vec2 down_point_{};
  Vec2 last_point_{};
};

// Routes the world's input events to its widgets (sets the world's input handler).
void InstallUiInput(World& world);

// Whether a tap on `node` stops there: a raycast target picture, or an active scroll view or
// widget, whose own rectangle catches taps even where nothing is drawn.
bool CatchesTaps(const Node& node);

}  // namespace tb
