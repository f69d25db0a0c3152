#include "engine/object.h"

#include "engine/world.h"

namespace tb {

Object::Object() : id_(World::Current().Register(this)) {}

Object::~Object() {
  if (World::HasCurrent()) World::Current().Unregister(id_);
}

namespace detail {
Object* LookupObject(ObjectId id) {
  return World::HasCurrent() ? World::Current().Lookup(id) : nullptr;
}
}  // namespace detail

}  // namespace tb
