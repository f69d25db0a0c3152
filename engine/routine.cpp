#include "engine/routine.h"

#include "engine/world.h"

namespace tb {

namespace {
const FrameTime& Now() { return World::Current().time(); }
}  // namespace

using Promise = Routine::promise_type;

std::suspend_always Promise::await_transform(NextFrame) {
  wait = {RoutineWait::Kind::kNextFrame, Now().frame};
  return {};
}

std::suspend_always Promise::await_transform(WaitSeconds w) {
  wait = {RoutineWait::Kind::kGameSeconds, Now().frame, Now().game_time + w.seconds};
  return {};
}

std::suspend_always Promise::await_transform(WaitRealSeconds w) {
  wait = {RoutineWait::Kind::kRealSeconds, Now().frame, Now().real_time + w.seconds};
  return {};
}

std::suspend_always Promise::await_transform(WaitUntil w) {
  wait = {RoutineWait::Kind::kCondition, Now().frame};
  wait.condition = std::move(w.condition);
  return {};
}

std::suspend_always Promise::await_transform(NextFixedStep) {
  wait = {RoutineWait::Kind::kFixedStep, Now().frame};
  return {};
}

std::suspend_always Promise::await_transform(RoutineHandle other) {
  wait = {RoutineWait::Kind::kRoutine, Now().frame};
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
