/*
 * Binds waits and handles to routines by id, looked up in the current world's scheduler at each
 * call.
 */
#include "engine/routine.h"

#include <stdexcept>

#include "engine/world.h"

namespace tb {

WaitUntil::WaitUntil(const Object* owner, std::function<bool()> condition)
    : condition(std::move(condition)) {
  if (!owner) throw std::logic_error("WaitUntil needs its owner (WaitUntil::Unbound for none)");
  this->owner = owner->id();
}

WaitUntil WaitUntil::Unbound(std::function<bool()> condition) {
  // The owner stays default, so the scheduler skips its owner-gone check.
  WaitUntil wait;
  wait.condition = std::move(condition);
  return wait;
}

std::suspend_always Routine::promise_type::await_transform(RoutineHandle other) {
  Set(RoutineWait::Kind::kRoutine);
  // An ended routine or empty handle (id 0) is not live, so the wait ends next frame.
  wait.routine_id = other.id();
  return {};
}

bool RoutineHandle::running() const {
  return id_ != 0 && World::HasCurrent() && World::Current().routines().Running(id_);
}

void RoutineHandle::Stop() const {
  if (id_ != 0 && World::HasCurrent()) World::Current().routines().Stop(id_);
}

}  // namespace tb
