#include "engine/object.h"

#include "engine/world.h"

namespace tb {

Object::Object() : id_(World::Current().Register(this)) {}

Object::Object(const Object&) : id_(World::Current().Register(this)) {}

Object::~Object() {
  if (!World::HasCurrent()) return;
  // Normally stopped by the hide or destroy walk already; this is the backstop that keeps a
  // routine from ever resuming on freed memory.
  World::Current().routines().StopOwnedBy(id_);
  World::Current().Unregister(id_);
}

namespace detail {
Object* LookupObject(ObjectId id) {
  return World::HasCurrent() ? World::Current().Lookup(id) : nullptr;
}
}  // namespace detail

}  // namespace tb
