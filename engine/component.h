#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "engine/object.h"
#include "engine/routine.h"

namespace tb {

class Node;
class World;

// Behaviour attached to exactly one node. Hooks are plain virtual functions:
//  OnCreate   once, when added to its node (whether or not the node is active)
//  OnEnable   each time it becomes active and enabled in the hierarchy
//  OnDisable  each time it stops being so (also before OnDestroy)
//  OnStart    once, before its first OnUpdate
//  OnUpdate       every frame while active and enabled
//  OnFixedUpdate  every fixed step while active and enabled, for components that asked for it
//                 with UseFixedUpdate() (few do; the others cost the fixed steps nothing)
//  OnDestroy  when its node is destroyed, at the end of the frame
//
// A component is on its node only once its constructor has returned: node(), world(),
// StartRoutine() and Invoke() called from a constructor throw std::logic_error (do that work in
// OnCreate). Nothing started while the component is being destroyed (from its OnDisable or
// OnDestroy at the end of its life) outlives it: a routine or delayed call started then is not
// started at all, and logs an error, as on an inactive node.
class Component : public Object {
 public:
  ~Component() override;

  Node& node() const {
    if (!node_) ThrowNotOnNode();
    return *node_;
  }
  World& world() const;
  // Its OnDestroy has run or is running: it takes no new routines.
  bool destroyed() const { return destroyed_; }

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  // Active in the hierarchy and enabled: the hooks run.
  bool is_active_and_enabled() const;

  // Starts a routine owned by this component: it runs synchronously until its first suspension,
  // then the frame loop resumes it. It ends when it returns, when stopped through the handle, or
  // when this component's node becomes inactive or is destroyed.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Delayed call in game time (or real time), owned like a routine.
  RoutineHandle Invoke(std::function<void()> call, double seconds, TimeKind kind = TimeKind::kGame);

 protected:
  Component() = default;

  // Call once (constructor or OnCreate) to receive OnFixedUpdate.
  void UseFixedUpdate();

  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnStart() {}
  virtual void OnUpdate() {}
  virtual void OnFixedUpdate() {}
  virtual void OnDestroy() {}
  // On a clone made by Node::CloneUnder, after its Refs were pointed into the clone and before
  // its OnCreate: drops state that belongs to the original alone (a press, a focus) and joins
  // what the original had joined outside the subtree. Overrides call their base's.
  virtual void OnCloned() {}

  // A copy for Node::CloneUnder: the copied state, not yet on a node, no hooks run yet.
  Component(const Component& other);

 private:
  friend class Node;
  friend class World;

  [[noreturn]] static void ThrowNotOnNode();

  Node* node_ = nullptr;
  size_t world_index_ = 0;  // slot in the world's update list
  bool enabled_ = true;
  bool notified_enabled_ = false;  // OnEnable ran without a matching OnDisable yet
  bool started_ = false;
  bool uses_fixed_update_ = false;
  bool destroyed_ = false;
};

}  // namespace tb
