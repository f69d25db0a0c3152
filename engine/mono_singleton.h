#pragma once

#include "engine/component.h"
#include "engine/node.h"
#include "engine/type_name.h"
#include "engine/world.h"

namespace tb {

// Single-instance base of the managers and panels reached through Instance():
//  - the slot empty or its object destroyed: the first live T among the loaded objects;
//  - still none: a new node "Singleton of <T>" with a new T on it.
// A T stores itself in the slot when it is created, so the most recently created one wins; a
// subclass that replaces OnCreate without calling this one is found by the search instead.
// Nothing here keeps an instance alive across scene loads.
template <class T>
class MonoSingleton : public Component {
 public:
  static T* Instance() {
    World& world = World::Current();
    Ref<T>& slot = world.SingletonSlot<T>();
    if (slot) return slot.get();
    if (T* found = world.FindComponent<T>()) {
      slot = found;
      return found;
    }
    Node* holder = world.CreateNode("Singleton of " + TypeName<T>());
    T* created = holder->AddComponent<T>();
    slot = created;
    return created;
  }
  // The slot's object without searching or creating (nullptr when none).
  static T* Existing() { return World::Current().SingletonSlot<T>().get(); }

 protected:
  void OnCreate() override { World::Current().SingletonSlot<T>() = static_cast<T*>(this); }
};

}  // namespace tb
