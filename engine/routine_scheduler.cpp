#include "engine/routine_scheduler.h"

#include <string>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"

namespace tb {

namespace {

// An owned routine may run only while its component's node is active in the hierarchy.
bool OwnerAllowsRunning(ObjectId owner) {
  if (owner == ObjectId{}) return true;
  auto* component = static_cast<Component*>(detail::LookupObject(owner));
  return component && component->node().active_in_hierarchy();
}

}  // namespace

RoutineScheduler::~RoutineScheduler() { StopAll(); }

RoutineHandle RoutineScheduler::Start(Routine routine, ObjectId owner) {
  Routine::Handle handle = routine.Release();
  if (!handle) return {};
  if (!OwnerAllowsRunning(owner)) {
    // Same rule as for a routine whose node is hidden later: it does not run.
    LogError("Routine not started: its component's node is inactive or gone");
    handle.destroy();
    return {};
  }
  const uint64_t id = next_id_++;
  handle.promise().id = id;
  entries_.push_back({handle, owner, id, false});
  live_.insert(id);
  if (owner != ObjectId{}) ++owned_[OwnerKey(owner)];
  Resume(entries_.size() - 1);
  return RoutineHandle(id);
}

void RoutineScheduler::Stop(uint64_t id) {
  if (!live_.contains(id)) return;
  for (auto& entry : entries_) {
    if (entry.id == id && !entry.stopped) {
      Finish(entry);
      return;
    }
  }
}

void RoutineScheduler::StopOwnedBy(ObjectId owner) {
  if (owner == ObjectId{} || !owned_.contains(OwnerKey(owner))) return;
  for (auto& entry : entries_)
    if (!entry.stopped && entry.owner == owner) Finish(entry);
}

void RoutineScheduler::StopAll() {
  for (auto& entry : entries_)
    if (!entry.stopped) Finish(entry);
  Compact();
}

// Ends a routine. The frame of the routine that is running right now (it stopped itself, for
// example by hiding its own node) is destroyed when it next suspends, not under its own feet.
void RoutineScheduler::Finish(Entry& entry) {
  entry.stopped = true;
  live_.erase(entry.id);
  if (entry.owner != ObjectId{}) {
    auto it = owned_.find(OwnerKey(entry.owner));
    if (it != owned_.end() && --it->second == 0) owned_.erase(it);
  }
  if (!Executing(entry.id)) {
    entry.handle.destroy();
    entry.handle = {};
  }
}

bool RoutineScheduler::Due(const Entry& entry, const FrameTime& time, bool fixed_phase) const {
  const RoutineWait& wait = entry.handle.promise().wait;
  if (wait.kind == RoutineWait::Kind::kFixedStep) return fixed_phase;
  if (fixed_phase || time.frame <= wait.after_frame) return false;
  switch (wait.kind) {
    case RoutineWait::Kind::kNone:
    case RoutineWait::Kind::kNextFrame:
      return true;
    case RoutineWait::Kind::kGameSeconds:
      return time.game_time >= wait.until;
    case RoutineWait::Kind::kRealSeconds:
      return time.real_time >= wait.until;
    case RoutineWait::Kind::kCondition:
      return !wait.condition || wait.condition();
    case RoutineWait::Kind::kRoutine:
      return !Running(wait.routine_id);
    case RoutineWait::Kind::kFixedStep:
      return false;
  }
  return false;
}

void RoutineScheduler::Resume(size_t index) {
  Routine::Handle handle = entries_[index].handle;
  const uint64_t id = entries_[index].id;
  handle.promise().wait = {};
  executing_.push_back(id);
  handle.resume();
  executing_.pop_back();
  // The vector may have grown while the routine ran; find the entry again by position.
  Entry& entry = entries_[index];
  std::exception_ptr error = handle.promise().error;
  if (!entry.stopped && handle.done()) {
    Finish(entry);  // not on the call stack any more: destroys the frame
  } else if (entry.stopped && entry.handle) {
    entry.handle.destroy();  // stopped while it ran
    entry.handle = {};
  }
  if (error) std::rethrow_exception(error);
}

void RoutineScheduler::ResumeFrame(const FrameTime& time) {
  ++passes_;
  const size_t count = entries_.size();
  try {
    for (size_t i = 0; i < count; ++i) {
      Entry& entry = entries_[i];
      if (entry.stopped) continue;
      if (!OwnerAllowsRunning(entry.owner)) {
        Finish(entry);
        continue;
      }
      if (Due(entry, time, false)) Resume(i);
    }
  } catch (...) {
    --passes_;
    Compact();
    throw;
  }
  --passes_;
  Compact();
}

void RoutineScheduler::ResumeFixed(const FrameTime& time) {
  ++passes_;
  const size_t count = entries_.size();
  try {
    for (size_t i = 0; i < count; ++i) {
      Entry& entry = entries_[i];
      if (entry.stopped || !OwnerAllowsRunning(entry.owner)) continue;
      if (Due(entry, time, true)) Resume(i);
    }
  } catch (...) {
    --passes_;
    Compact();
    throw;
  }
  --passes_;
  Compact();
}

bool RoutineScheduler::Executing(uint64_t id) const {
  for (uint64_t running : executing_)
    if (running == id) return true;
  return false;
}

void RoutineScheduler::Compact() {
  if (passes_ > 0 || !executing_.empty()) return;
  std::erase_if(entries_, [](const Entry& e) { return e.stopped; });
}

}  // namespace tb
