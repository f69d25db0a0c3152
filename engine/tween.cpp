/*
 * Drives timed changes of nodes, graphics, images and plain floats, alone or laid out on a
 * timeline. A handle holds just a manager pointer and an id, so each call looks the core up again
 * and does nothing once that core is dead. Once per pass the manager steps the top-level cores,
 * and a sequence steps its own entries from its local time. A step checks that the target lives,
 * captures the start value once the delay has passed, then writes the eased value. Ending a core
 * only marks it dead; memory is freed at the end of the outermost pass, so callbacks may make or
 * kill tweens while the loops are running.
 */
#include "engine/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/world.h"

namespace tb {

namespace {

enum class Kind {
  kMoveLocal,
  kMoveWorld,
  kRotate,
  kScale,
  kColor,
  kFill,
  kValue,
  kSequence,
  kCallback,
  kInterval,
};

// Bit i stands for index i of `from` and `to`, which is how Axis tests it with 1 << i. For colours
// the fourth bit is alpha.
constexpr uint8_t kAxisX = 1, kAxisY = 2, kAxisZ = 4, kAxisW = 8;
constexpr uint8_t kAllAxes = kAxisX | kAxisY | kAxisZ | kAxisW;
constexpr double kForever = std::numeric_limits<double>::infinity();

// Exactly `b` at the end, so a finished tween lands on its target value.
float Mix(float a, float b, float t) { return t == 1.f ? b : a + (b - a) * t; }

// Four parabolas that meet at 1, with low points at 0.75, 0.9375 and 0.984375. At t = 1 the last
// one gives 7.5625 * (0.125 / 2.75)^2 + 0.984375 = 0.015625 + 0.984375 = 1.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

}  // namespace

// Clamps the input, not the result, so a curve may still leave 0..1 on its way.
float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.f, 1.f);
  switch (ease) {
    case Ease::kLinear:
      return t;
    case Ease::kInQuad:
      return t * t;
    case Ease::kOutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::kInOutQuad:
      // The two halves meet at 0.5. For t = 0.75 the second gives 1 - 0.5^2 / 2 = 0.875, the
      // mirror of 0.125 at t = 0.25.
      return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
    case Ease::kInCubic:
      return t * t * t;
    case Ease::kOutCubic:
      return 1 - std::pow(1 - t, 3.f);
    case Ease::kInOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
    case Ease::kInSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::kOutSine:
      return std::sin(t * kPi / 2);
    case Ease::kInOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    // Passes the target and comes back: t = 0.5 gives about 1.088, so a move from 0 to 100 is
    // already near 108.8 halfway through.
    case Ease::kOutBack: {
      constexpr float c1 = 1.70158f, c3 = c1 + 1;
      return 1 + c3 * std::pow(t - 1, 3.f) + c1 * std::pow(t - 1, 2.f);
    }
    case Ease::kOutBounce:
      return OutBounce(t);
  }
  return t;
}

// Points at a core owned by the manager's list, not by the sequence. `start` counts seconds from
// the end of the sequence's own delay; the child's delay comes on top of it.
struct SequenceEntry {
  TweenCore* core;
  double start;
};

// State of one tween, sequence, interval or callback; `kind` decides which fields count. It lives
// behind a unique_ptr, so its address holds while the manager's list grows, and parents, entries
// and the id map may keep raw pointers to it.
struct TweenCore {
  uint64_t id = 0;
  Kind kind = Kind::kValue;
  // Tells a tween made without a target from one whose target has gone; the weak reference reads
  // as null in both cases.
  bool has_target = false;
  Ref<Node> node;
  ObjectId owner;  // a sequence's: none when unbound
  Ref<Graphic> graphic;
  Ref<Image> image;
  // Filled by Capture when the tween starts, except for value tweens, which get it when they are
  // made.
  float from[4]{};
  float to[4]{};
  uint8_t axes = kAllAxes;
  bool relative = false;
  // Set once the start value is read. From then on `to` is absolute, even for a relative tween.
  bool captured = false;
  double duration = 0;
  double delay = 0;
  int loops = 1;
  LoopType loop_type = LoopType::kRestart;
  Ease ease = Ease::kOutQuad;
  TimeKind time_kind = TimeKind::kGame;
  // Both clocks are noted at creation, so SetUpdate can pick either one later and still count from
  // the same moment.
  double born_game = 0;
  double born_real = 0;
  // Set when the core joins a sequence and not cleared afterwards. The manager's own pass skips
  // cores that have a parent, so they are not stepped twice.
  TweenCore* parent = nullptr;
  bool dead = false;
  bool finished = false;              // an entry of a sequence that has run
  std::function<void()> on_complete;  // also the call of a callback entry
  std::function<void(float)> setter;
  std::vector<SequenceEntry> entries;
  // Start of the entry added last, whatever its kind, so Join after an interval starts together
  // with that interval.
  double last_start = 0;
  bool entries_sorted = true;
};

namespace {

// A tween's target, looked up once per step.
struct Target {
  Node* node = nullptr;
  Graphic* graphic = nullptr;
  Image* image = nullptr;
};

// False when the target is gone.
bool Resolve(const TweenCore& c, Target& target) {
  // Unbound values, intervals and callbacks have nothing to lose, so they count as alive.
  if (!c.has_target) return true;
  switch (c.kind) {
    case Kind::kColor:
      target.graphic = c.graphic.get();
      return target.graphic != nullptr;
    case Kind::kFill:
      target.image = c.image.get();
      return target.image != nullptr;
    // Value tweens come here too: the linked node is not written to, but its end stops the setter
    // from being called.
    default:
      target.node = c.node.get();
      return target.node != nullptr;
  }
}

bool TargetAlive(const TweenCore& c) {
  Target target;
  return Resolve(c, target);
}

// Entries that have already run are checked as well, so losing the target of a finished entry
// still ends the whole sequence.
bool SequenceTargetsAlive(const TweenCore& sequence) {
  if (sequence.owner != ObjectId{} && !detail::LookupObject(sequence.owner)) return false;
  for (const SequenceEntry& e : sequence.entries)
    if (!TargetAlive(*e.core)) return false;
  return true;
}

// An endless child would give its sequence an infinite length, and nothing could be appended after
// it; it therefore counts as one loop.
int EffectiveLoops(const TweenCore& c) { return c.parent && c.loops < 0 ? 1 : c.loops; }

// Time a core takes on a timeline. The delay is counted once, not per loop: delay 0.5, duration 2
// and 3 loops give 6.5.
double Span(const TweenCore& c) {
  switch (c.kind) {
    case Kind::kCallback:
      return 0;
    case Kind::kInterval:
      return c.duration;
    default: {
      const int loops = EffectiveLoops(c);
      return loops < 0 ? kForever : c.delay + c.duration * loops;
    }
  }
}

// The latest end among the entries, not their sum, since entries may overlap. An empty sequence
// has length 0.
double SequenceLength(const TweenCore& sequence) {
  double length = 0;
  for (const SequenceEntry& e : sequence.entries)
    length = std::max(length, e.start + Span(*e.core));
  return length;
}

// Leaves out[3] as it was; the vector kinds use three components.
void Load(float out[4], Vec3 v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

void Load(float out[4], Color c) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

// Must run once per tween, with a resolved target: a second run would add the start value to a
// relative `to` again.
void Capture(TweenCore& c, const Target& target) {
  switch (c.kind) {
    case Kind::kMoveLocal:
      Load(c.from, target.node->local_position());
      break;
    case Kind::kMoveWorld:
      Load(c.from, target.node->world_position());
      break;
    case Kind::kRotate: {
      // The present orientation, read as 0 <= angle < 360 the way angles read back from a
      // transform: a wheel stopped at -2160 starts its next spin from 0, so every spin to an
      // absolute angle of -1836..-2160 takes five to seven whole turns.
      const float angle = std::fmod(target.node->local_rotation(), 360.f);
      c.from[0] = angle < 0 ? angle + 360.f : angle;
      break;
    }
    case Kind::kScale:
      Load(c.from, target.node->local_scale());
      break;
    case Kind::kColor:
      Load(c.from, target.graphic->color());
      break;
    case Kind::kFill:
      c.from[0] = target.image->fill_amount();
      break;
    default:
      break;  // values start where they were told to
  }
  // A relative rotation of 20 from an orientation of 350 gets the end value 370 and so turns
  // forwards through 360.
  if (c.relative)
    for (int i = 0; i < 4; ++i) c.to[i] += c.from[i];
  c.captured = true;
}

// An axis outside the mask gets its present value back. As this is read anew at each write, one
// tween can move x while another moves y of the same node.
float Axis(const TweenCore& c, int i, float current, float t) {
  return c.axes & (1 << i) ? Mix(c.from[i], c.to[i], t) : current;
}

Vec3 MixVec(const TweenCore& c, Vec3 current, float t) {
  return {Axis(c, 0, current.x, t), Axis(c, 1, current.y, t), Axis(c, 2, current.z, t)};
}

// `t` is eased progress and may exceed 1. The target must have been resolved in this same step, as
// its pointers are used unchecked.
void Write(TweenCore& c, const Target& target, float t) {
  switch (c.kind) {
    case Kind::kMoveLocal:
      target.node->set_local_position(MixVec(c, target.node->local_position(), t));
      break;
    case Kind::kMoveWorld:
      target.node->set_world_position(MixVec(c, target.node->world_position(), t));
      break;
    case Kind::kRotate:
      target.node->set_local_rotation(Mix(c.from[0], c.to[0], t));
      break;
    case Kind::kScale:
      target.node->set_local_scale(MixVec(c, target.node->local_scale(), t));
      break;
    case Kind::kColor: {
      const Color now = target.graphic->color();
      target.graphic->set_color(
          {Axis(c, 0, now.r, t), Axis(c, 1, now.g, t), Axis(c, 2, now.b, t), Axis(c, 3, now.a, t)});
      break;
    }
    case Kind::kFill:
      target.image->set_fill_amount(Mix(c.from[0], c.to[0], t));
      break;
    case Kind::kValue:
      if (c.setter) c.setter(Mix(c.from[0], c.to[0], t));
      break;
    default:
      break;
  }
}

void RunCallback(std::function<void()>& callback) {
  if (!callback) return;
  // Moved out first: it runs once, and may kill or replace whatever holds it.
  std::function<void()> call = std::move(callback);
  // A moved-from std::function is left in an unspecified state, so it is emptied explicitly for
  // the check above to hold next time.
  callback = nullptr;
  call();
}

}  // namespace

// --- handles ---

TweenCore* Tween::core() const { return manager_ ? manager_->Find(id_) : nullptr; }

// An entry that has run keeps its core until its sequence ends, so finding the core is not enough
// to call it active.
bool Tween::active() const {
  const TweenCore* c = core();
  return c && !c->finished;
}

Tween Tween::SetEase(Ease ease) const {
  if (TweenCore* c = core()) c->ease = ease;
  return *this;
}

Tween Tween::SetDelay(double seconds) const {
  if (TweenCore* c = core()) c->delay = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
  return *this;
}

// Zero loops become one. Negative counts are kept as they are and mean endless.
Tween Tween::SetLoops(int count, LoopType type) const {
  if (TweenCore* c = core()) {
    c->loops = count == 0 ? 1 : count;
    c->loop_type = type;
  }
  return *this;
}

Tween Tween::SetUpdate(bool real_time) const {
  if (TweenCore* c = core()) c->time_kind = real_time ? TimeKind::kReal : TimeKind::kGame;
  return *this;
}

// Ignored once the start value is captured, because `to` has been made absolute by then.
Tween Tween::SetRelative(bool relative) const {
  if (TweenCore* c = core(); c && !c->captured) c->relative = relative;
  return *this;
}

Tween Tween::OnComplete(std::function<void()> callback) const {
  if (TweenCore* c = core()) c->on_complete = std::move(callback);
  return *this;
}

void Tween::Kill(bool complete) const {
  if (TweenCore* c = core()) manager_->Kill(*c, complete);
}

// Takes over a live top-level tween. A dead or missing child is dropped silently, one already in a
// sequence with a warning; a negative or non-finite time becomes 0.
void Sequence::Add(double at, TweenCore* child) const {
  TweenCore* sequence = core();
  if (!sequence || !child || child->dead) return;
  if (child->kind == Kind::kSequence || child->parent) {
    LogWarn("A tween can go into one sequence only, and sequences do not nest");
    return;
  }
  child->parent = sequence;
  at = std::isfinite(at) && at > 0 ? at : 0;
  sequence->entries.push_back({child, at});
  sequence->last_start = at;
  sequence->entries_sorted = false;
}

// The end is worked out at the time of the call, so a child's delay and loops should be set before
// the next Append: a later change does not shift entries already placed.
Sequence Sequence::Append(const Tween& tween) const {
  Add(duration(), tween.core());
  return *this;
}

Sequence Sequence::Join(const Tween& tween) const {
  if (const TweenCore* sequence = core()) Add(sequence->last_start, tween.core());
  return *this;
}

Sequence Sequence::Insert(double seconds, const Tween& tween) const {
  Add(seconds, tween.core());
  return *this;
}

Sequence Sequence::AppendInterval(double seconds) const {
  // Checked before Make, which would otherwise be called through a null manager or leave behind a
  // core that no sequence drives.
  if (!core()) return *this;
  TweenCore& gap = manager_->Make(static_cast<int>(Kind::kInterval), nullptr, seconds);
  const double at = duration();
  Add(at, &gap);
  return *this;
}

Sequence Sequence::AppendCallback(std::function<void()> callback) const {
  return InsertCallback(duration(), std::move(callback));
}

Sequence Sequence::InsertCallback(double seconds, std::function<void()> callback) const {
  if (!core()) return *this;
  TweenCore& call = manager_->Make(static_cast<int>(Kind::kCallback), nullptr, 0);
  // The call is kept in `on_complete`, which StepSequence runs when the timeline reaches this
  // entry.
  call.on_complete = std::move(callback);
  Add(seconds, &call);
  return *this;
}

// Hides the base setter only to return a Sequence, so a chain can go on with Append or Join.
Sequence Sequence::SetDelay(double seconds) const {
  Tween::SetDelay(seconds);
  return *this;
}

Sequence Sequence::SetUpdate(bool real_time) const {
  Tween::SetUpdate(real_time);
  return *this;
}

Sequence Sequence::OnComplete(std::function<void()> callback) const {
  Tween::OnComplete(std::move(callback));
  return *this;
}

double Sequence::duration() const {
  const TweenCore* sequence = core();
  return sequence ? SequenceLength(*sequence) : 0;
}

// --- manager ---

TweenManager::TweenManager()
    : TweenManager(World::HasCurrent() ? &World::Current().time() : nullptr) {}

TweenManager::TweenManager(const FrameTime* now) : now_(now) {}

// Defined here, where TweenCore is complete, since destroying the unique_ptrs needs the full type.
TweenManager::~TweenManager() = default;

// Dead cores stay in the map until Compact, so they are filtered out here; this makes a handle go
// inert as soon as its tween ends.
TweenCore* TweenManager::Find(uint64_t id) const {
  auto it = by_id_.find(id);
  return it != by_id_.end() && !it->second->dead ? it->second : nullptr;
}

// Every core is created here. The kind comes as an int because Kind is local to this source and
// the header cannot name it. A negative or non-finite duration becomes 0.
TweenCore& TweenManager::Make(int kind, Node* node, double duration) {
  auto owned = std::make_unique<TweenCore>();
  TweenCore& c = *owned;
  c.id = next_id_++;
  c.kind = static_cast<Kind>(kind);
  c.node = node;
  c.has_target = node != nullptr;
  c.duration = std::isfinite(duration) && duration > 0 ? duration : 0;
  // Without an outside clock, a new tween counts from the time of the latest Advance.
  const FrameTime& now = now_ ? *now_ : last_;
  c.born_game = now.game_time;
  c.born_real = now.real_time;
  by_id_[c.id] = &c;
  cores_.push_back(std::move(owned));
  return c;
}

namespace {
// True means refused: the caller then returns an empty handle, on which chained setters do
// nothing.
bool Refuse(const void* target, const char* what) {
  if (target) return false;
  LogWarn(std::string("A ") + what + " tween needs a target");
  return true;
}
}  // namespace

Tween TweenManager::MoveLocal(Node* node, Vec3 to, double duration) {
  if (Refuse(node, "move")) return {};
  TweenCore& c = Make(static_cast<int>(Kind::kMoveLocal), node, duration);
  Load(c.to, to);
  return {this, c.id};
}

// Only x is masked in, so y and z stay free for other tweens.
Tween TweenManager::MoveLocalX(Node* node, float x, double duration) {
  if (Refuse(node, "move")) return {};
  TweenCore& c = Make(static_cast<int>(Kind::kMoveLocal), node, duration);
  c.to[0] = x;
  c.axes = kAxisX;
  return {this, c.id};
}

Tween TweenManager::MoveLocalY(Node* node, float y, double duration) {
  if (Refuse(node, "move")) return {};
  TweenCore& c = Make(static_cast<int>(Kind::kMoveLocal), node, duration);
  c.to[1] = y;
  c.axes = kAxisY;
  return {this, c.id};
}

Tween TweenManager::MoveWorld(Node* node, Vec3 to, double duration) {
  if (Refuse(node, "move")) return {};
  TweenCore& c = Make(static_cast<int>(Kind::kMoveWorld), node, duration);
  Load(c.to, to);
  return {this, c.id};
}

Tween TweenManager::Rotate(Node* node, float degrees, double duration) {
  if (Refuse(node, "rotation")) return {};
  TweenCore& c = Make(static_cast<int>(Kind::kRotate), node, duration);
  c.to[0] = degrees;
  c.axes = kAxisX;
  return {this, c.id};
}

Tween TweenManager::Scale(Node* node, Vec3 to, double duration) {
  if (Refuse(node, "scale")) return {};
  TweenCore& c = Make(static_cast<int>(Kind::kScale), node, duration);
  Load(c.to, to);
  return {this, c.id};
}

Tween TweenManager::Scale(Node* node, float to, double duration) {
  return Scale(node, Vec3{to, to, to}, duration);
}

Tween TweenManager::ColorTo(Graphic* graphic, Color to, double duration) {
  if (Refuse(graphic, "colour")) return {};
  // The graphic's node is passed along so that KillAll finds this tween by node, while Resolve
  // judges its life by the graphic itself.
  TweenCore& c = Make(static_cast<int>(Kind::kColor), &graphic->node(), duration);
  c.graphic = graphic;
  Load(c.to, to);
  return {this, c.id};
}

Tween TweenManager::Fade(Graphic* graphic, float alpha, double duration) {
  if (Refuse(graphic, "fade")) return {};
  TweenCore& c = Make(static_cast<int>(Kind::kColor), &graphic->node(), duration);
  c.graphic = graphic;
  c.to[3] = alpha;
  // Alpha alone is written, so a change of the colour's other channels during the fade is kept.
  c.axes = kAxisW;
  return {this, c.id};
}

Tween TweenManager::Fill(Image* image, float amount, double duration) {
  if (Refuse(image, "fill")) return {};
  TweenCore& c = Make(static_cast<int>(Kind::kFill), &image->node(), duration);
  c.image = image;
  c.to[0] = amount;
  return {this, c.id};
}

Tween TweenManager::Value(float from, float to, double duration, std::function<void(float)> setter,
                          Node* link) {
  if (Refuse(link, "value")) return {};
  return MakeValue(from, to, duration, std::move(setter), link);
}

Tween TweenManager::ValueUnbound(float from, float to, double duration,
                                 std::function<void(float)> setter) {
  return MakeValue(from, to, duration, std::move(setter), nullptr);
}

// A null link leaves the core without a target, and it then runs until it ends or is killed.
Tween TweenManager::MakeValue(float from, float to, double duration,
                              std::function<void(float)> setter, Node* link) {
  TweenCore& c = Make(static_cast<int>(Kind::kValue), link, duration);
  c.from[0] = from;
  c.to[0] = to;
  c.setter = std::move(setter);
  return {this, c.id};
}

Sequence TweenManager::NewSequence(const Object* owner) {
  if (!owner) {
    LogWarn("A sequence needs its owner (NewUnboundSequence for none)");
    return {};
  }
  TweenCore& c = Make(static_cast<int>(Kind::kSequence), nullptr, 0);
  c.owner = owner->id();
  return {this, c.id};
}

// The owner keeps its default id, which SequenceTargetsAlive takes to mean that there is none to
// check.
Sequence TweenManager::NewUnboundSequence() {
  TweenCore& c = Make(static_cast<int>(Kind::kSequence), nullptr, 0);
  return {this, c.id};
}

// A sequence ends whole if any one of its entries targets the node, and counts as one. Its owner
// is not compared.
int TweenManager::KillAll(const Node* node, bool complete) {
  if (!node) return 0;
  const ObjectId target = node->id();
  auto moves = [target](const TweenCore& c) { return c.has_target && c.node.id() == target; };
  int killed = 0;
  // Completion callbacks may add tweens; the fixed count keeps those out of this call.
  const size_t count = cores_.size();
  for (size_t i = 0; i < count; ++i) {
    TweenCore& c = *cores_[i];
    // Children are reached through the entries of their sequence, so they are not killed one by
    // one.
    if (c.dead || c.parent) continue;
    bool match = moves(c);
    for (const SequenceEntry& e : c.entries) match = match || moves(*e.core);
    if (!match) continue;
    Kill(c, complete);
    ++killed;
  }
  return killed;
}

size_t TweenManager::size() const {
  size_t live = 0;
  for (const auto& c : cores_)
    if (!c->dead && !c->parent) ++live;
  return live;
}

// Measured against the time of the latest Advance, so all cores in a pass see the same moment.
double TweenManager::Now(const TweenCore& c) const {
  return c.time_kind == TimeKind::kGame ? last_.game_time - c.born_game
                                        : last_.real_time - c.born_real;
}

void TweenManager::Advance(const FrameTime& time) {
  last_ = time;
  // A callback may call Advance again; the depth tells the inner pass from the outermost one.
  ++depth_;
  // Tweens made by callbacks during this pass start in the next one.
  const size_t count = cores_.size();
  for (size_t i = 0; i < count; ++i) {
    TweenCore& c = *cores_[i];
    if (!c.dead && !c.parent) Step(c);
  }
  --depth_;
  // Only the outermost pass may free cores, because the outer loops still hold indexes and
  // references into the list.
  if (depth_ == 0 && any_dead_) Compact();
}

void TweenManager::Step(TweenCore& c) {
  if (c.kind == Kind::kSequence) {
    if (!SequenceTargetsAlive(c)) return Die(c);
    // StepSequence finishes the sequence itself, so no result comes back to act on here.
    StepSequence(c, Now(c) - c.delay);
    return;
  }
  switch (StepTween(c, Now(c))) {
    case StepResult::kRunning:
      break;
    case StepResult::kDone:
      Finish(c);
      break;
    case StepResult::kGone:
      Die(c);
      break;
  }
}

// Works from absolute local time, not from a frame's delta, so a long frame leaves no drift. It
// does not mark the core done; the caller does, as entries and top-level tweens end differently.
TweenManager::StepResult TweenManager::StepTween(TweenCore& c, double local) {
  Target target;
  if (!Resolve(c, target)) return StepResult::kGone;
  const double t = local - c.delay;
  // Nothing is captured during the delay, so changes made to the target meanwhile become part of
  // the start value.
  if (t < 0) return StepResult::kRunning;
  if (!c.captured) Capture(c, target);
  const int loops = EffectiveLoops(c);
  // With no duration an endless tween just holds its end value. Catching it here, and finite
  // tweens in the next check, keeps the division by the duration below from meeting zero.
  if (loops < 0 && (c.duration <= 0 || std::isinf(t))) {
    Write(c, target, 1);
    // Only a kill with completion ends an endless tween.
    return std::isinf(t) ? StepResult::kDone : StepResult::kRunning;
  }
  if (loops >= 0 && t >= c.duration * loops) {
    // An even number of yoyo loops ends on a backward one, so the resting place is the start
    // value.
    const bool back_home = c.loop_type == LoopType::kYoyo && loops % 2 == 0;
    Write(c, target, back_home ? 0.f : 1.f);
    return StepResult::kDone;
  }
  const double cycles = t / c.duration;
  const double cycle = std::floor(cycles);
  double progress = cycles - cycle;
  // With duration 1 and t = 1.25 the second loop is a quarter through, so progress is 1 - 0.25 =
  // 0.75. Turning it before easing makes the way back retrace the way out.
  if (c.loop_type == LoopType::kYoyo && static_cast<int64_t>(cycle) % 2 == 1)
    progress = 1 - progress;
  Write(c, target, Evaluate(c.ease, static_cast<float>(progress)));
  return StepResult::kRunning;
}

void TweenManager::StepSequence(TweenCore& s, double local) {
  if (local < 0) return;
  if (!s.entries_sorted) {
    // Stable, so entries with the same start keep the order they were added in. Playing in start
    // order also lets a tween that ends at 1 reach its target before a callback placed at 1 runs.
    std::stable_sort(
        s.entries.begin(), s.entries.end(),
        [](const SequenceEntry& a, const SequenceEntry& b) { return a.start < b.start; });
    s.entries_sorted = true;
  }
  const double length = SequenceLength(s);
  const double at = std::min(local, length);
  // By index: a callback may append to this sequence.
  for (size_t i = 0; i < s.entries.size(); ++i) {
    // A copy, since a callback that appends may reallocate the vector and leave a reference
    // dangling.
    const SequenceEntry entry = s.entries[i];
    TweenCore& child = *entry.core;
    if (child.finished || at < entry.start) continue;
    switch (child.kind) {
      case Kind::kCallback:
        // Marked before the call, so that if the callback completes this sequence, the nested run
        // does not call it again.
        child.finished = true;
        RunCallback(child.on_complete);
        break;
      case Kind::kInterval:
        child.finished = true;
        break;
      default:
        switch (StepTween(child, at - entry.start)) {
          case StepResult::kRunning:
            break;
          case StepResult::kDone:
            child.finished = true;
            RunCallback(child.on_complete);
            break;
          case StepResult::kGone:
            // The check before this step passed, but a callback earlier in the loop may have
            // removed the target since.
            return Die(s);
        }
        break;
    }
    // Leaves the other entries alone and avoids a second Finish when the callback has already
    // ended the sequence.
    if (s.dead) return;  // killed by a callback
  }
  if (local >= length) Finish(s);
}

// Dies first, so inside the callback the handle already reads as inactive and another Kill on it
// does nothing.
void TweenManager::Finish(TweenCore& c) {
  Die(c);
  RunCallback(c.on_complete);
}

// Completion uses an infinite local time, which passes any delay and loop count and ends even an
// endless tween, on its end value.
void TweenManager::Kill(TweenCore& c, bool complete) {
  if (c.dead || c.finished) return;
  if (c.parent) {
    // An entry of a sequence stops on its own; the sequence goes on without it.
    if (complete && StepTween(c, kForever) == StepResult::kDone) RunCallback(c.on_complete);
    c.finished = true;
    return;
  }
  if (!complete) return Die(c);
  if (c.kind == Kind::kSequence) {
    if (!SequenceTargetsAlive(c)) return Die(c);
    // Runs the entries not yet finished in timeline order, callbacks included, and then finishes
    // the sequence.
    StepSequence(c, kForever);
    return;
  }
  if (StepTween(c, kForever) == StepResult::kGone) return Die(c);
  Finish(c);
}

// Only marks, so it can be called in the middle of a pass. The entries are marked too, so Compact
// removes children and parent together and neither keeps a pointer to a freed core.
void TweenManager::Die(TweenCore& c) {
  c.dead = true;
  for (const SequenceEntry& e : c.entries) e.core->dead = true;
  any_dead_ = true;
}

void TweenManager::Compact() {
  // The ids go first, while the cores they point to still exist.
  for (const auto& c : cores_)
    if (c->dead) by_id_.erase(c->id);
  std::erase_if(cores_, [](const std::unique_ptr<TweenCore>& c) { return c->dead; });
  any_dead_ = false;
}

}  // namespace tb
