#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/clock.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace tb {

class Graphic;
class Image;
class Node;
class TweenManager;
struct TweenCore;

// Easing curves: progress 0..1 in, eased progress out (out-back overshoots 1 on the way).
enum class Ease {
  kLinear,
  kInQuad,
  kOutQuad,  // the default: speed falls linearly to 0
  kInOutQuad,
  kInCubic,
  kOutCubic,
  kInOutCubic,
  kInSine,
  kOutSine,
  kInOutSine,
  kOutBack,
  kOutBounce,
};
float Evaluate(Ease ease, float t);

enum class LoopType {
  kRestart,  // each loop runs from the start value again
  kYoyo,     // every other loop runs backwards
};

// Names a tween. Stays valid once the tween has ended: it then reads as inactive and every
// call on it does nothing. Setters return the handle, for chains:
//   world.tweens().MoveLocal(row, {-1300, 0, 0}, 1).SetEase(Ease::kLinear).OnComplete(...);
// Start values are read when the tween starts (after its delay), not when it is made.
class Tween {
 public:
  Tween() = default;

  bool active() const;
  uint64_t id() const { return id_; }

  Tween SetEase(Ease ease) const;
  Tween SetDelay(double seconds) const;
  // count < 0 loops for ever (in a sequence: once).
  Tween SetLoops(int count, LoopType type = LoopType::kRestart) const;
  // Real time: runs on while game time is slowed or frozen.
  Tween SetUpdate(bool real_time) const;
  // The end value is an offset from the start value.
  Tween SetRelative(bool relative = true) const;
  // Runs once, when the tween reaches its end (or is killed with completion); never when its
  // target disappears first.
  Tween OnComplete(std::function<void()> callback) const;
  // Ends the tween; with `complete`, it first jumps to its end and completes.
  void Kill(bool complete = false) const;

 protected:
  friend class TweenManager;
  friend class Sequence;
  Tween(TweenManager* manager, uint64_t id) : manager_(manager), id_(id) {}
  TweenCore* core() const;

  TweenManager* manager_ = nullptr;
  uint64_t id_ = 0;
};

// A timeline of tweens, intervals and callbacks. Tweens put in a sequence are driven by it; a
// sequence ends silently, without callbacks, when its owner or the target of any of its tweens
// is gone.
class Sequence : public Tween {
 public:
  Sequence() = default;

  // At the end of the sequence so far.
  Sequence Append(const Tween& tween) const;
  // At the start of the last tween appended or inserted.
  Sequence Join(const Tween& tween) const;
  // At `seconds` from the sequence's start.
  Sequence Insert(double seconds, const Tween& tween) const;
  Sequence AppendInterval(double seconds) const;
  Sequence AppendCallback(std::function<void()> callback) const;
  Sequence InsertCallback(double seconds, std::function<void()> callback) const;

  Sequence SetDelay(double seconds) const;
  Sequence SetUpdate(bool real_time) const;
  Sequence OnComplete(std::function<void()> callback) const;
  // Length of the timeline so far, delays of its tweens included.
  double duration() const;

 private:
  friend class TweenManager;
  Sequence(TweenManager* manager, uint64_t id) : Tween(manager, id) {}
  void Add(double at, TweenCore* child) const;
};

// Runs every live tween and sequence; the world advances it once per frame, after the fixed steps.
// Tweens hold weak references to their targets and end silently when a target is gone. Creating,
// killing or completing tweens from a callback during Advance is safe: a pass covers the tweens
// that existed when it began. A tween made during a frame starts counting from that frame's time.
class TweenManager {
 public:
  // Takes its notion of "now" from the current world's frame time, when there is a world.
  TweenManager();
  // `now`: the frame time that tweens made between frames start from (outlives the manager).
  explicit TweenManager(const FrameTime* now);
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  void Advance(const FrameTime& time);

  Tween MoveLocal(Node* node, Vec3 to, double duration);
  Tween MoveLocalX(Node* node, float x, double duration);
  Tween MoveLocalY(Node* node, float y, double duration);
  Tween MoveWorld(Node* node, Vec3 to, double duration);
  // Local rotation in degrees, taking the whole way, no shortest path: 0 → 720 turns twice. It
  // starts from the node's orientation read as 0 <= angle < 360 (so 370 starts at 10).
  Tween Rotate(Node* node, float degrees, double duration);
  Tween Scale(Node* node, Vec3 to, double duration);
  Tween Scale(Node* node, float to, double duration);
  Tween ColorTo(Graphic* graphic, Color to, double duration);
  Tween Fade(Graphic* graphic, float alpha, double duration);
  Tween Fill(Image* image, float amount, double duration);
  // A float from `from` to `to` handed to `setter`, bound to `link`: it ends silently once the
  // node is gone, so the setter may capture what the node keeps alive. A null link makes no
  // tween (a warning).
  Tween Value(float from, float to, double duration, std::function<void(float)> setter, Node* link);
  // The explicit exception: its setter captures nothing that can go away.
  Tween ValueUnbound(float from, float to, double duration, std::function<void(float)> setter);
  // A sequence bound to `owner` (a node or a component, usually the screen whose `this` its
  // callbacks capture): it ends silently once the owner is gone, even when it holds only
  // intervals and callbacks. A null owner makes no sequence (a warning; the handle is inert).
  Sequence NewSequence(const Object* owner);
  // The explicit exception: it ends only with its tweens' targets, or at its end, so its
  // callbacks capture nothing that can go away.
  Sequence NewUnboundSequence();

  // Ends the tweens of `node` and the sequences that move it; returns how many ended.
  int KillAll(const Node* node, bool complete = false);
  // Tweens and sequences still running (those inside sequences not counted).
  size_t size() const;

 private:
  friend class Tween;
  friend class Sequence;

  TweenCore* Find(uint64_t id) const;
  TweenCore& Make(int kind, Node* node, double duration);
  Tween MakeValue(float from, float to, double duration, std::function<void(float)> setter,
                  Node* link);
  double Now(const TweenCore& core) const;
  void Step(TweenCore& core);
  void StepSequence(TweenCore& sequence, double local);
  enum class StepResult { kRunning, kDone, kGone };
  // Runs a tween to its local time `local` (delay included).
  StepResult StepTween(TweenCore& core, double local);
  void Finish(TweenCore& core);
  void Kill(TweenCore& core, bool complete);
  void Die(TweenCore& core);
  void Compact();

  std::vector<std::unique_ptr<TweenCore>> cores_;  // every core, children of sequences included
  std::unordered_map<uint64_t, TweenCore*> by_id_;
  const FrameTime* now_ = nullptr;
  FrameTime last_{};
  uint64_t next_id_ = 1;
  bool any_dead_ = false;
  int depth_ = 0;  // Advance passes on the stack
};

}  // namespace tb
