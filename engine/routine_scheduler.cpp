#include "engine/routine_scheduler.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"

namespace tb {

namespace {

// A routine owned by a component may run only while the component is not being destroyed and its
// node is active in the hierarchy; one owned by a node, while the node is not being destroyed.
bool OwnerAllowsRunning(ObjectId owner) {
  if (owner == ObjectId{}) return true;
  Object* object = detail::LookupObject(owner);
  if (auto* component = dynamic_cast<Component*>(object))
    return !component->destroyed() && !component->node().in_destroy_walk() &&
           component->node().active_in_hierarchy();
  if (auto* node = dynamic_cast<Node*>(object)) return !node->in_destroy_walk();
  return false;
}

}  // namespace

// Hot path, forced inline: the frame loop calls it for every due routine. Always runs inside a
// pass, so a routine stopped while it runs (it hid its own node) keeps its frame until the pass
// ends.
[[gnu::always_inline]] inline void RoutineScheduler::Resume(size_t index) {
  Routine::Handle handle = entries_[index].handle;
  Routine::promise_type& promise = handle.promise();
  handle.resume();  // every suspension sets promise.wait, the final one to kEnded
  // The vector may have grown while the routine ran; find the entry again by position.
  Entry& entry = entries_[index];
  const RoutineWait::Kind kind = promise.wait.kind;
  if (kind == RoutineWait::Kind::kNextFrame && !entry.stopped) {  // the common case
    entry.kind = kind;
    entry.after_frame = promise.wait.after_frame;
    return;
  }
  if (kind != RoutineWait::Kind::kEnded && !entry.stopped) {
    entry.kind = kind;
    entry.after_frame = promise.wait.after_frame;
    entry.until = promise.wait.until;
    if (kind == RoutineWait::Kind::kFixedStep) ++fixed_waiting_;
    return;
  }
  AfterEnded(index, handle);
}

void RoutineScheduler::AfterEnded(size_t index, Routine::Handle handle) {
  Entry& entry = entries_[index];
  std::exception_ptr error = handle.promise().error;
  if (!entry.stopped) Finish(entry);  // the frame goes when the pass ends
  if (error) std::rethrow_exception(error);
}

RoutineScheduler::~RoutineScheduler() { StopAll(); }

RoutineHandle RoutineScheduler::Start(Routine routine, ObjectId owner) {
  Routine::Handle handle = routine.Release();
  if (!handle) return {};
  if (!OwnerAllowsRunning(owner)) {
    // Same rule as for a routine whose node is hidden later: it does not run.
    LogError("Routine not started: its owner is inactive, being destroyed or gone");
    handle.destroy();
    return {};
  }
  const uint64_t id = next_id_++;
  handle.promise().id = id;
  entries_.push_back({handle, owner, id, false, RoutineWait::Kind::kNone, 0, 0});
  live_.insert(id);
  if (owner != ObjectId{}) ++owned_[OwnerKey(owner)];
  {
    PassScope pass(*this);
    Resume(entries_.size() - 1);
  }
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
  entry.after_frame = UINT64_MAX;  // never due again, which is all the frame loop looks at
  if (entry.kind == RoutineWait::Kind::kFixedStep) {
    --fixed_waiting_;
    entry.kind = RoutineWait::Kind::kNone;
  }
  live_.erase(entry.id);
  if (entry.owner != ObjectId{}) {
    auto it = owned_.find(OwnerKey(entry.owner));
    if (it != owned_.end() && --it->second == 0) owned_.erase(it);
  }
  if (passes_ == 0) {  // else a frame may be on the call stack: Compact frees it
    entry.handle.destroy();
    entry.handle = {};
  }
}

bool RoutineScheduler::DueSlow(Entry& entry, const FrameTime& time) {
  switch (entry.kind) {
    case RoutineWait::Kind::kNone:
    case RoutineWait::Kind::kNextFrame:
      return true;
    case RoutineWait::Kind::kGameSeconds:
      return time.game_time >= entry.until;
    case RoutineWait::Kind::kRealSeconds:
      return time.real_time >= entry.until;
    case RoutineWait::Kind::kCondition: {
      RoutineWait& wait = entry.handle.promise().wait;
      if (wait.condition_owner != ObjectId{} && !detail::LookupObject(wait.condition_owner)) {
        Finish(entry);  // its condition would read what is gone; the frame goes when the pass ends
        return false;
      }
      if (wait.condition && !wait.condition()) return false;
      wait.condition = nullptr;  // met: free its captures before the routine goes on
      return true;
    }
    case RoutineWait::Kind::kRoutine:
      return !Running(entry.handle.promise().wait.routine_id);
    case RoutineWait::Kind::kFixedStep:
    case RoutineWait::Kind::kEnded:
      return false;  // resumed by the fixed steps / never again
  }
  return false;
}

double RoutineScheduler::SecondsUntilDue(const FrameTime& time) const {
  double soonest = std::numeric_limits<double>::infinity();
  for (const Entry& entry : entries_) {
    if (entry.stopped) continue;
    switch (entry.kind) {
      case RoutineWait::Kind::kGameSeconds:
        // Game time runs at time_scale; frozen game time never reaches the wait.
        if (time.time_scale > 0)
          soonest =
              std::min(soonest, std::max(0.0, (entry.until - time.game_time) / time.time_scale));
        break;
      case RoutineWait::Kind::kRealSeconds:
        soonest = std::min(soonest, std::max(0.0, entry.until - time.real_time));
        break;
      case RoutineWait::Kind::kRoutine:
        // Ends by another routine (whose own wait counts) or by a stop, which only a frame's
        // work or input can do.
        if (!Running(entry.handle.promise().wait.routine_id)) return 0;
        break;
      case RoutineWait::Kind::kEnded:
        break;
      default:  // next frame, condition, fixed step, not yet suspended
        return 0;
    }
  }
  return soonest;
}

void RoutineScheduler::ResumeFrame(const FrameTime& time) {
  PassScope pass(*this);
  const size_t count = entries_.size();
  const uint64_t frame = time.frame;
  for (size_t i = 0; i < count; ++i) {
    // Hiding or destroying a node stops its routines at once, so no owner check is needed here;
    // a stopped entry is never due.
    if (DueInFrame(entries_[i], frame, time)) Resume(i);
  }
}

void RoutineScheduler::ResumeFixed(const FrameTime& time) {
  if (fixed_waiting_ == 0) return;
  PassScope pass(*this);
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry& entry = entries_[i];
    if (entry.stopped || entry.kind != RoutineWait::Kind::kFixedStep) continue;
    --fixed_waiting_;
    entry.kind = RoutineWait::Kind::kNone;
    Resume(i);
  }
}

void RoutineScheduler::Compact() {
  if (passes_ > 0 || live_.size() == entries_.size()) return;
  std::erase_if(entries_, [](Entry& e) {
    if (!e.stopped) return false;
    if (e.handle) e.handle.destroy();
    return true;
  });
}

}  // namespace tb
