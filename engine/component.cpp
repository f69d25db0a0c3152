/*
 * Implements the part of a component's life that it drives itself: enabling, fixed-step
 * registration, routines and delayed calls. Routines run in the world's scheduler and are tied to
 * their owner by object id, which is how they are stopped together. The delayed calls of both
 * Component and World are small coroutines that wait and then call.
 */
#include "engine/component.h"

#include <stdexcept>

#include "engine/node.h"
#include "engine/world.h"

namespace tb {

Component::~Component() {
  // A component may be destroyed when no world is current, and then there is no list to leave.
  if (World::HasCurrent()) World::Current().UnregisterComponent(this);
}

void Component::ThrowNotOnNode() {
  throw std::logic_error(
      "A component reached its node from its constructor, before it is on one: do this in "
      "OnCreate");
}

World& Component::world() const { return node().world(); }

// Hook state starts afresh: the copy is created, enabled and started as a component of its own.
Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

bool Component::is_active_and_enabled() const {
  return enabled_ && !destroyed_ && node_ && node_->active_in_hierarchy();
}

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // On an inactive node only the flag changes and no hook runs. notified_enabled_ pairs the hooks,
  // and it is set before the hook so that a nested call cannot run OnEnable twice.
  if (enabled && is_active_and_enabled() && !notified_enabled_) {
    notified_enabled_ = true;
    OnEnable();
  } else if (!enabled && notified_enabled_) {
    notified_enabled_ = false;
    OnDisable();
  }
}

void Component::UseFixedUpdate() {
  if (uses_fixed_update_) return;
  uses_fixed_update_ = true;
  World::Current().UseFixedUpdate(this);  // also from a constructor, before the node is known
}

RoutineHandle Component::StartRoutine(Routine routine) {
  return world().routines().Start(std::move(routine), id());
}

void Component::StopRoutine(RoutineHandle handle) { world().routines().Stop(handle.id()); }

void Component::StopAllRoutines() { world().routines().StopOwnedBy(id()); }

namespace {
// The callable is taken by value so that it lives in the coroutine's frame through the wait; a
// reference could dangle by then.
Routine DelayedCall(std::function<void()> call, double seconds, TimeKind kind) {
  if (kind == TimeKind::kGame) {
    co_await WaitSeconds{seconds};
  } else {
    co_await WaitRealSeconds{seconds};
  }
  call();
}
}  // namespace

RoutineHandle Component::Invoke(std::function<void()> call, double seconds, TimeKind kind) {
  return StartRoutine(DelayedCall(std::move(call), seconds, kind));
}

RoutineHandle World::CallLater(const Object* owner, double seconds, std::function<void()> call,
                               TimeKind kind) {
  // Checked here because the owner's id is read on the next line.
  if (!owner) throw std::logic_error("CallLater needs its owner (CallLaterUnbound for none)");
  return routines_.Start(DelayedCall(std::move(call), seconds, kind), owner->id());
}

RoutineHandle World::CallLaterUnbound(double seconds, std::function<void()> call, TimeKind kind) {
  return StartRoutine(DelayedCall(std::move(call), seconds, kind));
}

}  // namespace tb
