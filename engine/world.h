#pragma once

#include <any>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/clock.h"
#include "engine/input_event.h"
#include "engine/node.h"
#include "engine/object.h"
#include "engine/routine_scheduler.h"
#include "engine/scene.h"
#include "engine/ui/ui_event.h"

namespace tb {

class HttpClient;
class Platform;
class Settings;
class TweenManager;

// The running game: the scene tree, time, routines, tweens, scenes, the services the game talks
// to, and every piece of process-wide state (singleton slots, static data models). A new World
// is a fresh start, which is what every test gets. Exactly one world is current at a time.
//
// One frame, in order: deliver posted events and HTTP completions → read input → OnUpdate →
// resume routines and delayed calls → fixed steps (50 per second of game time) → tweens → end of
// frame (deferred destroys, pending scene load).  Rendering follows, outside the world.
//
// A frame counts at most 0.3 s of game time (15 fixed steps), however long it took: after a
// hitch, game-time waits, tweens and fixed steps go on together from where they were, none of
// them skipping ahead alone. Real time counts the whole frame.
class World {
 public:
  // `clock` must outlive the world.
  explicit World(Clock& clock);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& Current() {
    if (!current_) ThrowNoWorld();
    return *current_;
  }
  static bool HasCurrent() { return current_ != nullptr; }

  // --- frame ---
  void Step();
  const FrameTime& time() const { return time_; }
  void set_time_scale(double scale) { time_.time_scale = scale < 0 ? 0 : scale; }
  Clock& clock() const { return clock_; }

  // --- pause ---
  // The application is paused while its window has lost the focus or is minimised, or (on a
  // phone) it is in the background. Game time stands still meanwhile, so waits, tweens and
  // fixed steps in game time (a level's clock, the sand clock) wait for the player; real time
  // goes on, so time-outs of requests out on the network and real-time countdowns still run.
  // `pause_changed` is told each change (true: paused) once, at the call.
  void SetPaused(bool paused);
  bool paused() const { return paused_; }
  UiEvent<bool> pause_changed;

  // --- tree ---
  Node* CreateNode(std::string name, Node* parent = nullptr);
  const std::vector<std::unique_ptr<Node>>& roots() const { return roots_; }
  // Path whose first part names a root ("CanvasGlobal/MenuPause"); nullptr when missing.
  Node* Find(std::string_view path) const;
  Node& Get(std::string_view path) const;  // fails loudly naming the path
  // Keeps `node`'s root across scene loads.
  void DontDestroyOnLoad(Node* node);
  bool SurvivesLoads(const Node* node) const;

  template <class T>
  T* FindComponent(bool include_inactive = false) const {
    for (const auto& root : roots_)
      if (root->active_in_hierarchy() || include_inactive)
        if (auto* t = root->GetComponentInChildren<T>(include_inactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindComponents(bool include_inactive = false) const {
    std::vector<T*> out;
    for (const auto& root : roots_)
      for (T* t : root->GetComponentsInChildren<T>(include_inactive)) out.push_back(t);
    return out;
  }

  // --- routines, delayed calls ---
  RoutineScheduler& routines() { return routines_; }
  // A routine owned by no component: only its handle or its return ends it.
  RoutineHandle StartRoutine(Routine routine);
  // Delayed call bound to `owner`, owned like a routine: a node ends it when destroyed, a
  // component when its node is hidden or destroyed, so the call may capture what the owner
  // keeps alive (usually `this` of a screen). `owner` must not be null.
  RoutineHandle CallLater(const Object* owner, double seconds, std::function<void()> call,
                          TimeKind kind = TimeKind::kGame);
  // The explicit exception: only its time ends it, so it captures nothing that can go away.
  RoutineHandle CallLaterUnbound(double seconds, std::function<void()> call,
                                 TimeKind kind = TimeKind::kGame);

  // --- tweens, scenes ---
  TweenManager& tweens() { return *tweens_; }
  SceneManager& scenes() { return scenes_; }

  // --- input ---
  void QueueInput(InputEvent event) { input_.push_back(std::move(event)); }
  bool has_input() const { return !input_.empty(); }
  // Set by the UI layer: how input events reach widgets.
  void set_input_handler(std::function<void(World&, const InputEvent&)> handler) {
    input_handler_ = std::move(handler);
  }

  // --- services (set by the app or the test harness) ---
  Settings& settings() const;
  HttpClient& http() const;
  Platform& platform() const;
  bool has_http() const { return http_ != nullptr; }
  void set_settings(std::unique_ptr<Settings> settings);
  void set_http(std::unique_ptr<HttpClient> http);
  void set_platform(std::unique_ptr<Platform> platform);

  // Runs `call` on the main thread at the start of the next frame. Safe from any thread: this is
  // how SDK threads hand their events over.
  void Post(std::function<void()> call);
  // Called (on the posting thread) after each Post, so that a frame loop asleep wakes for it.
  // Set before any other thread may post.
  void set_wake(std::function<void()> wake) { wake_ = std::move(wake); }

  // Real seconds the world can wait before its next step would change anything: 0 when
  // something runs every frame (a tween that ends, a routine waiting for a frame, a condition or
  // a fixed step, a component's fixed steps, posted calls, queued input, a scene load); the time
  // to the earliest timed wait or delayed call otherwise; infinity when nothing is timed. Tweens
  // that loop for ever are left to the caller (tweens().endless()).
  double SecondsUntilDue();

  // --- process-wide state ---
  // One instance of T per world, made on first use (the game's static data models live here).
  template <class T>
  T& Global() {
    auto& slot = globals_[std::type_index(typeid(T))];
    if (!slot.has_value()) slot.emplace<std::shared_ptr<T>>(std::make_shared<T>());
    return *std::any_cast<std::shared_ptr<T>&>(slot);
  }
  // MonoSingleton<T>'s slot.
  template <class T>
  Ref<T>& SingletonSlot() {
    auto& slot = singletons_[std::type_index(typeid(T))];
    if (!slot.has_value()) slot.emplace<Ref<T>>();
    return std::any_cast<Ref<T>&>(slot);
  }

  // --- quitting ---
  void Quit(int exit_code = 0) {
    quit_requested_ = true;
    exit_code_ = exit_code;
  }
  bool quit_requested() const { return quit_requested_; }
  int exit_code() const { return exit_code_; }

  // --- handle table (used by Object and Ref) ---
  ObjectId Register(Object* object);
  void Unregister(ObjectId id);
  Object* Lookup(ObjectId id) const {
    if (id.index == 0 || id.index >= slots_.size()) return nullptr;
    const auto& s = slots_[id.index];
    return s.generation == id.generation ? s.object : nullptr;
  }

 private:
  friend class Node;
  friend class Component;

  [[noreturn]] static void ThrowNoWorld();
  static inline World* current_ = nullptr;

  void RegisterComponent(Component* component);
  void UseFixedUpdate(Component* component) { fixed_components_.push_back(component); }
  void UnregisterComponent(Component* component);
  void QueueDestroy(Node* node);
  void DestroyNow(Node* node);
  void Free(Node* node);
  void EndOfFrame();
  void LoadSceneNow(const std::string& name, const SceneBuilder& builder);
  void DrainPosted();
  void RunUpdates();
  void RunFixedSteps();
  void CompactComponents();
  std::unique_ptr<Node> TakeRoot(Node* node);
  void AdoptRoot(std::unique_ptr<Node> node);

  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_slots_;

  Clock& clock_;
  FrameTime time_;
  double last_now_ = 0;
  double fixed_accumulator_ = 0;
  std::vector<std::unique_ptr<Node>> roots_;
  std::vector<ObjectId> survivors_;
  std::vector<Component*> components_;            // creation order; nulled when destroyed
  std::vector<Ref<Component>> fixed_components_;  // those that asked for fixed steps
  bool components_dirty_ = false;
  std::vector<Ref<Node>> destroy_queue_;
  RoutineScheduler routines_;
  std::unique_ptr<TweenManager> tweens_;
  SceneManager scenes_;
  std::deque<InputEvent> input_;
  std::function<void(World&, const InputEvent&)> input_handler_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<HttpClient> http_;
  std::unique_ptr<Platform> platform_;
  std::mutex posted_mutex_;
  std::vector<std::function<void()>> posted_;
  std::function<void()> wake_;
  std::unordered_map<std::type_index, std::any> globals_;
  std::unordered_map<std::type_index, std::any> singletons_;
  bool quit_requested_ = false;
  int exit_code_ = 0;
  bool paused_ = false;
  World* previous_ = nullptr;
  const FrameTime* previous_time_ = nullptr;
};

}  // namespace tb
