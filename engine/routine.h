#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

#include "engine/clock.h"
#include "engine/object.h"

namespace tb {

enum class TimeKind { kGame, kReal };

class RoutineScheduler;

namespace detail {
// The running world's frame time, read by every suspension (set by the world).
inline const FrameTime* g_frame_time = nullptr;
}  // namespace detail

// What a suspended routine waits for. Set by the awaitables below through await_transform.
struct RoutineWait {
  enum class Kind {
    kNone,
    kNextFrame,
    kGameSeconds,
    kRealSeconds,
    kCondition,
    kFixedStep,
    kRoutine,
    kEnded,  // returned (or threw): set by the final suspension
  };
  Kind kind = Kind::kNone;
  uint64_t after_frame = 0;  // resume only in a later frame than this one
  double until = 0;          // game or real time to reach
  std::function<bool()> condition;
  ObjectId condition_owner;  // kCondition: the routine ends once this is gone (none: unbound)
  uint64_t routine_id = 0;   // kRoutine: the routine to wait for
};

// Awaitables. A wait of 0 seconds resumes in the next frame.
struct NextFrame {};
struct WaitSeconds {
  double seconds;
};
struct WaitRealSeconds {
  double seconds;
};
// Until `condition` holds, checked once per frame. The condition is bound to `owner` (a node or
// a component, usually the one whose state it reads): once the owner is gone the condition is
// never called again and the waiting routine ends, as if stopped. Unbound() is the explicit
// exception, for a condition that captures nothing that can go away.
struct WaitUntil {
  WaitUntil(const Object* owner, std::function<bool()> condition);
  static WaitUntil Unbound(std::function<bool()> condition);

  ObjectId owner;
  std::function<bool()> condition;

 private:
  WaitUntil() = default;
};
struct NextFixedStep {};

class RoutineHandle;

// Return type of every routine (a C++20 coroutine). Created suspended; nothing runs until it is
// handed to Component::StartRoutine (or World::StartRoutine for routines owned by nobody).
class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::exception_ptr error;
    uint64_t id = 0;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept {
      wait.kind = RoutineWait::Kind::kEnded;
      return {};
    }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    // Inline: they run at every suspension.
    std::suspend_always await_transform(NextFrame) {
      wait.kind = RoutineWait::Kind::kNextFrame;
      wait.after_frame = detail::g_frame_time->frame;
      return {};
    }
    std::suspend_always await_transform(WaitSeconds w) {
      Set(RoutineWait::Kind::kGameSeconds, w.seconds, false);
      return {};
    }
    std::suspend_always await_transform(WaitRealSeconds w) {
      Set(RoutineWait::Kind::kRealSeconds, w.seconds, true);
      return {};
    }
    std::suspend_always await_transform(WaitUntil w) {
      Set(RoutineWait::Kind::kCondition);
      wait.condition = std::move(w.condition);
      wait.condition_owner = w.owner;
      return {};
    }
    std::suspend_always await_transform(NextFixedStep) {
      Set(RoutineWait::Kind::kFixedStep);
      return {};
    }
    // Waits until another routine has ended.
    std::suspend_always await_transform(RoutineHandle other);

   private:
    void Set(RoutineWait::Kind kind, double seconds = 0, bool real = false) {
      const FrameTime& now = *detail::g_frame_time;
      wait.kind = kind;
      wait.after_frame = now.frame;
      wait.until = (real ? now.real_time : now.game_time) + seconds;
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

 private:
  friend class RoutineScheduler;
  explicit Routine(Handle h) : handle_(h) {}
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }
  Handle handle_;
};

// Names a started routine. Stays valid (and reads as not running) after the routine ended.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(uint64_t id) : id_(id) {}
  uint64_t id() const { return id_; }
  bool running() const;
  void Stop() const;
  explicit operator bool() const { return id_ != 0; }

 private:
  uint64_t id_ = 0;
};

}  // namespace tb
