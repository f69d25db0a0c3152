#include "engine/routine.h"

#include "engine/world.h"

namespace tb {

std::suspend_always Routine::promise_type::await_transform(RoutineHandle other) {
  Set(RoutineWait::Kind::kRoutine);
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
