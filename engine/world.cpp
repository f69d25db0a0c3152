#include "engine/world.h"

#include <algorithm>
#include <stdexcept>

#include "engine/http_client.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "engine/tween.h"

namespace tb {

namespace {
// A long hitch must not turn into hundreds of fixed steps in one frame, nor may game time run
// ahead of the fixed steps: a frame counts at most this many steps' worth of game time.
constexpr int kMaxFixedStepsPerFrame = 15;
}  // namespace

World::World(Clock& clock) : clock_(clock), previous_(current_) {
  current_ = this;
  previous_time_ = detail::g_frame_time;
  detail::g_frame_time = &time_;
  slots_.resize(1);  // index 0 names nothing
  tweens_ = std::make_unique<TweenManager>(&time_);
  routines_.set_time(&time_);
  // Time spent before this point does not count in the first Step.
  last_now_ = clock_.Now();
}

World::~World() {
  routines_.StopAll();
  // Destroy hooks may add roots (a singleton made on first use): rounds until none is left
  // unwalked, each over the roots of its start, then frees them away from the list itself.
  for (;;) {
    std::vector<Ref<Node>> walk;
    for (const auto& root : roots_)
      if (!root->destroying_) walk.push_back(root.get());
    if (walk.empty()) break;
    for (const Ref<Node>& ref : walk)
      if (Node* root = ref.get(); root && !root->parent_ && !root->destroying_)
        root->NotifyDisabledForDestroy(root);
  }
  while (!roots_.empty()) {
    std::vector<std::unique_ptr<Node>> doomed = std::move(roots_);
    roots_.clear();
    doomed.clear();
  }
  routines_.StopAll();  // those that hooks started on the world
  // Services go after the nodes, so destroy hooks and node destructors can still use them.
  tweens_.reset();
  globals_.clear();
  http_.reset();
  settings_.reset();
  platform_.reset();
  current_ = previous_;
  detail::g_frame_time = previous_time_;
}

void World::ThrowNoWorld() { throw std::logic_error("No world is running"); }

// --- handle table ---

ObjectId World::Register(Object* object) {
  // A freed slot is reused with the generation that Unregister raised, so ids handed out earlier
  // no longer match it.
  uint32_t index;
  if (!free_slots_.empty()) {
    index = free_slots_.back();
    free_slots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  slots_[index].object = object;
  return {index, slots_[index].generation};
}

void World::Unregister(ObjectId id) {
  if (id.index == 0 || id.index >= slots_.size()) return;
  Slot& slot = slots_[id.index];
  // A second call with the same id stops here: freeing {5, 3} moves slot 5 to generation 4, so the
  // slot is not put on the free list twice.
  if (slot.generation != id.generation) return;
  slot.object = nullptr;
  ++slot.generation;
  free_slots_.push_back(id.index);
}

void World::RegisterComponent(Component* component) {
  component->world_index_ = components_.size();
  components_.push_back(component);
}

void World::UnregisterComponent(Component* component) {
  const size_t i = component->world_index_;
  if (i < components_.size() && components_[i] == component) {
    // Nulled and not erased, because RunUpdates may be walking the list by index and the other
    // components' world_index_ must stay right.
    components_[i] = nullptr;
    components_dirty_ = true;
  }
}

void World::CompactComponents() {
  if (!components_dirty_) return;
  std::erase_if(fixed_components_, [](const Ref<Component>& c) { return !c; });
  size_t out = 0;
  for (Component* c : components_) {
    // Closes gaps in order: A, null, C becomes A, C, and C's index changes from 2 to 1.
    if (!c) continue;
    c->world_index_ = out;
    components_[out++] = c;
  }
  components_.resize(out);
  components_dirty_ = false;
}

// --- tree ---

Node* World::CreateNode(std::string name, Node* parent) {
  if (parent && parent->destroying_)
    throw std::logic_error("No node can be added under \"" + parent->Path() +
                           "\": it is being destroyed");
  auto node = std::unique_ptr<Node>(new Node(*this, std::move(name)));
  Node* raw = node.get();
  raw->parent_ = parent;
  if (parent) {
    parent->children_.push_back(std::move(node));
  } else {
    roots_.push_back(std::move(node));
  }
  raw->RefreshActive();
  return raw;
}

std::unique_ptr<Node> World::TakeRoot(Node* node) {
  // Works for children as well as roots: the owner is whichever list holds the node.
  auto& siblings = node->parent_ ? node->parent_->children_ : roots_;
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [node](const auto& p) { return p.get() == node; });
  if (it == siblings.end())
    throw std::logic_error("Node \"" + node->Path() + "\" is not in the tree");
  std::unique_ptr<Node> owned = std::move(*it);
  siblings.erase(it);
  return owned;
}

void World::AdoptRoot(std::unique_ptr<Node> node) {
  node->parent_ = nullptr;
  roots_.push_back(std::move(node));
}

Node* World::Find(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const auto slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (const auto& root : roots_) {
    if (root->name() != first) continue;
    if (slash == std::string_view::npos) return root.get();
    // Several roots may share a name, so a miss goes on to the next: for "/Menu/Panel/Title",
    // roots named Menu are asked for "Panel/Title" until one has it.
    if (Node* found = root->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

Node& World::Get(std::string_view path) const {
  if (Node* found = Find(path)) return *found;
  throw MissingPart("Missing part \"" + std::string(path) + "\" in the scene");
}

void World::DontDestroyOnLoad(Node* node) {
  while (node->parent()) node = node->parent();
  // Only roots are recorded, so marking a child keeps its whole tree across scene loads, and
  // marking it twice adds nothing.
  if (!SurvivesLoads(node)) survivors_.push_back(node->id());
}

bool World::SurvivesLoads(const Node* node) const {
  while (node->parent()) node = node->parent();
  return std::find(survivors_.begin(), survivors_.end(), node->id()) != survivors_.end();
}

RoutineHandle World::StartRoutine(Routine routine) {
  return routines_.Start(std::move(routine), {});
}

// --- services ---

Settings& World::settings() const {
  if (!settings_) throw std::logic_error("This world has no settings store");
  return *settings_;
}
HttpClient& World::http() const {
  if (!http_) throw std::logic_error("This world has no HTTP client");
  return *http_;
}
Platform& World::platform() const {
  if (!platform_) throw std::logic_error("This world has no platform");
  return *platform_;
}
void World::set_settings(std::unique_ptr<Settings> settings) { settings_ = std::move(settings); }
void World::set_http(std::unique_ptr<HttpClient> http) { http_ = std::move(http); }
void World::set_platform(std::unique_ptr<Platform> platform) { platform_ = std::move(platform); }

void World::Post(std::function<void()> call) {
  {
    std::lock_guard lock(posted_mutex_);
    posted_.push_back(std::move(call));
  }
  if (wake_) wake_();
}

double World::SecondsUntilDue() {
  if (!input_.empty() || !destroy_queue_.empty() || !scenes_.pending_.empty()) return 0;
  if (tweens_->size() > tweens_->endless()) return 0;
  if (!paused_)
    for (const Ref<Component>& c : fixed_components_)
      if (c && c->notified_enabled_) return 0;
  {
    std::lock_guard lock(posted_mutex_);
    if (!posted_.empty()) return 0;
  }
  if (!paused_) return routines_.SecondsUntilDue(time_);
  FrameTime frozen = time_;  // nothing in game time comes due while paused
  frozen.time_scale = 0;
  return routines_.SecondsUntilDue(frozen);
}

void World::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  pause_changed.Invoke(paused);
}

void World::DrainPosted() {
  std::vector<std::function<void()>> calls;
  {
    std::lock_guard lock(posted_mutex_);
    // Swapped out under the lock and run without it, so a call can Post again without deadlock;
    // the new call waits for the next Step.
    calls.swap(posted_);
  }
  for (auto& call : calls) call();
}

// --- frame ---

void World::Step() {
  const double now = clock_.Now();
  const double unscaled = std::max(0.0, now - last_now_);
  last_now_ = now;
  ++time_.frame;
  time_.unscaled_delta = unscaled;
  time_.real_time += unscaled;
  const double scale = paused_ ? 0 : time_.time_scale;
  time_.delta = std::min(unscaled * scale, kMaxFixedStepsPerFrame * time_.fixed_delta);
  time_.game_time += time_.delta;

  DrainPosted();
  if (http_) http_->Poll();
  while (!input_.empty()) {
    InputEvent event = std::move(input_.front());
    input_.pop_front();
    if (input_handler_) input_handler_(*this, event);
  }
  RunUpdates();
  routines_.ResumeFrame(time_);
  RunFixedSteps();
  tweens_->Advance(time_);
  EndOfFrame();
}

void World::RunUpdates() {
  // Covers the components that existed when the walk began; destroys wait for the frame's end,
  // so every pointer here stays valid.
  const size_t count = components_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    // notified_enabled_ is "active in the hierarchy and enabled", kept by the enable hooks.
    if (!c || !c->notified_enabled_) continue;
    if (!c->started_) {
      // Set before the call, so an OnStart that throws is not run again.
      c->started_ = true;
      c->OnStart();
      if (!c->is_active_and_enabled()) continue;
    }
    c->OnUpdate();
  }
}

void World::RunFixedSteps() {
  // The remainder carries over: with a fixed_delta of 0.02, a delta of 0.05 runs two steps and
  // leaves 0.01 for the next frame.
  fixed_accumulator_ += time_.delta;
  while (fixed_accumulator_ >= time_.fixed_delta) {
    fixed_accumulator_ -= time_.fixed_delta;
    time_.fixed_time += time_.fixed_delta;
    const size_t count = fixed_components_.size();
    for (size_t i = 0; i < count; ++i) {
      Component* c = fixed_components_[i].get();
      // The started_ test keeps OnFixedUpdate from coming before OnStart.
      if (c && c->started_ && c->notified_enabled_) c->OnFixedUpdate();
    }
    routines_.ResumeFixed(time_);
  }
}

void World::QueueDestroy(Node* node) { destroy_queue_.push_back(node); }

void World::DestroyNow(Node* node) {
  try {
    node->NotifyDisabledForDestroy(node);
  } catch (...) {
    Free(node);  // a refused change in a hook still leaves no half-destroyed subtree behind
    throw;
  }
  Free(node);
}

void World::Free(Node* node) {
  std::unique_ptr<Node> owned = TakeRoot(node);
  // Done while the node is still alive, since its id is read here.
  survivors_.erase(std::remove(survivors_.begin(), survivors_.end(), node->id()), survivors_.end());
  owned.reset();
}

void World::EndOfFrame() {
  // Hooks of destroyed nodes may destroy more; those go in the same frame.
  while (!destroy_queue_.empty()) {
    std::vector<Ref<Node>> queue;
    queue.swap(destroy_queue_);
    for (size_t i = 0; i < queue.size(); ++i) {
      Node* node = queue[i].get();
      // Already freed, for example along with its parent or because it was queued twice.
      if (!node) continue;
      try {
        DestroyNow(node);
      } catch (...) {
        // If entry 1 of 4 throws, entries 2 and 3 are queued again; entry 1 itself was freed by
        // DestroyNow.
        destroy_queue_.insert(destroy_queue_.end(), queue.begin() + static_cast<long>(i) + 1,
                              queue.end());  // the rest go at the next frame's end
        throw;
      }
    }
  }
  std::string name;
  if (const SceneBuilder* builder = scenes_.TakeDue(name)) {
    const SceneBuilder copy = *builder;  // the builder may register scenes
    std::shared_ptr<SceneLoad> async = scenes_.pending_async_;
    // Cleared before the load, so an async load that the builder requests is not lost.
    scenes_.pending_async_.reset();
    LoadSceneNow(name, copy);
    if (async) {
      async->progress = 1;
      async->done = true;
    }
  }
  CompactComponents();
}

void World::LoadSceneNow(const std::string& name, const SceneBuilder& builder) {
  // Collected first, because DestroyNow takes nodes out of roots_ and hooks may destroy or add
  // others.
  std::vector<Ref<Node>> doomed;
  for (const auto& root : roots_)
    if (!SurvivesLoads(root.get())) doomed.push_back(root.get());
  for (const Ref<Node>& ref : doomed)
    if (Node* node = ref.get()) DestroyNow(node);
  // Set after the old scene's destroy hooks and before the builder, so each of them finds its own
  // scene's name as the current one.
  scenes_.current_ = name;
  builder(*this);
}

}  // namespace tb
