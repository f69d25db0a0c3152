#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/clock.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace tb {

// Keeps every running routine and resumes the due ones in the frame's routine phase (and the
// fixed-step waiters in each fixed step). Each pass covers the routines that existed when it
// began; a routine started during a pass first resumes in a later frame.
class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the routine until its first suspension. `owner` is the component whose node's
  // activation bounds its life; a default ObjectId means the world owns it.
  RoutineHandle Start(Routine routine, ObjectId owner);
  void Stop(uint64_t id);
  void StopOwnedBy(ObjectId owner);
  void StopAll();
  bool Running(uint64_t id) const { return live_.contains(id); }
  size_t size() const { return live_.size(); }

  void ResumeFrame(const FrameTime& time);
  void ResumeFixed(const FrameTime& time);

  // The frame time that awaitables read when a routine suspends.
  void set_time(const FrameTime* time) { time_ = time; }
  const FrameTime& time() const { return *time_; }

 private:
  // The wait's kind and times are copied here after each suspension, so that finding the due
  // routines reads one contiguous array instead of every coroutine frame.
  struct Entry {
    Routine::Handle handle;
    ObjectId owner;
    uint64_t id;
    bool stopped;
    RoutineWait::Kind kind;
    uint64_t after_frame;
    double until;
  };
  bool DueInFrame(Entry& entry, uint64_t frame, const FrameTime& time) {
    if (frame <= entry.after_frame) return false;
    if (entry.kind == RoutineWait::Kind::kNextFrame) return true;  // the common wait, inline
    return DueSlow(entry, time);
  }
  bool DueSlow(Entry& entry, const FrameTime& time);
  void Resume(size_t index);
  void AfterEnded(size_t index, Routine::Handle handle);
  void Finish(Entry& entry);
  void Compact();

  // Marks a resume pass for its scope; the outermost one compacts when it ends, errors included.
  struct PassScope {
    explicit PassScope(RoutineScheduler& s) : scheduler(s) { ++scheduler.passes_; }
    ~PassScope() {
      --scheduler.passes_;
      scheduler.Compact();
    }
    RoutineScheduler& scheduler;
  };

  std::vector<Entry> entries_;
  std::unordered_set<uint64_t> live_;
  static uint64_t OwnerKey(ObjectId owner) {
    return (uint64_t{owner.index} << 32) | owner.generation;
  }

  uint64_t next_id_ = 1;
  std::unordered_map<uint64_t, uint32_t> owned_;  // owner → number of its live routines
  size_t passes_ = 0;
  size_t fixed_waiting_ = 0;  // routines waiting for the next fixed step  // nesting depth of
                              // resume passes; compaction waits for the outermost
  const FrameTime* time_ = nullptr;
};

}  // namespace tb
