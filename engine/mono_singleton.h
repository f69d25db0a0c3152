#pragma once

#include "engine/component.h"
#include "engine/node.h"
#include "engine/type_name.h"
#include "engine/world.h"

namespace tb {

// The one way to reach a single instance. The single live T of the running world, never made
// here: the slot's object while it lives, else the first T among the loaded objects (hidden ones
// included), which the slot then keeps; nullptr when there is none. T may also be an interface
// (a component type) that a singleton implements, so that a lower layer reaches a higher one
// without naming it.
template <class T>
T* FindSingleton() {
  World& world = World::Current();
  Ref<T>& slot = world.SingletonSlot<T>();
  if (T* kept = slot.get()) return kept;
  T* found = world.FindComponent<T>(/*include_inactive=*/true);
  slot = found;
  return found;
}

// Single-instance base of the managers and panels reached through Instance():
//  - FindSingleton<T>() when it finds one;
//  - else a new node "Singleton of <T>" with a new T on it.
// A T stores itself in the slot when it is created, so the most recently created one wins; a
// subclass that replaces OnCreate without calling this one is found by the search instead.
// Nothing here keeps an instance alive across scene loads. `Base` lets a singleton implement an
// interface component that lower layers find with FindSingleton<Base>().
template <class T, class Base = Component>
class MonoSingleton : public Base {
 public:
  static T* Instance() {
    if (T* existing = Existing()) return existing;
    Node* holder = World::Current().CreateNode("Singleton of " + TypeName<T>());
    T* created = holder->AddComponent<T>();
    World::Current().SingletonSlot<T>() = created;
    return created;
  }
  // The instance when there is one, without creating it (nullptr when none).
  static T* Existing() { return FindSingleton<T>(); }

 protected:
  void OnCreate() override { World::Current().SingletonSlot<T>() = static_cast<T*>(this); }
};

}  // namespace tb
