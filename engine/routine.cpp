#include "engine/routine.h"

#include "engine/world.h"

namespace tb {

namespace {
const FrameTime& Now() { return World::Current().time(); }

RoutineWait Wait(RoutineWait::Kind kind, double until = 0) {
  RoutineWait wait;
  wait.kind = kind;
  wait.after_frame = Now().frame;
  wait.until = until;
  return wait;
}
}  // namespace

using Promise = Routine::promise_type;

std::suspend_always Promise::await_transform(NextFrame) {
  wait = Wait(RoutineWait::Kind::kNextFrame);
  return {};
}

std::suspend_always Promise::await_transform(WaitSeconds w) {
  wait = Wait(RoutineWait::Kind::kGameSeconds, Now().game_time + w.seconds);
  return {};
}

std::suspend_always Promise::await_transform(WaitRealSeconds w) {
  wait = Wait(RoutineWait::Kind::kRealSeconds, Now().real_time + w.seconds);
  return {};
}

std::suspend_always Promise::await_transform(WaitUntil w) {
  wait = Wait(RoutineWait::Kind::kCondition);
  wait.condition = std::move(w.condition);
  return {};
}

std::suspend_always Promise::await_transform(NextFixedStep) {
  wait = Wait(RoutineWait::Kind::kFixedStep);
  return {};
}

std::suspend_always Promise::await_transform(RoutineHandle other) {
  wait = Wait(RoutineWait::Kind::kRoutine);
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
