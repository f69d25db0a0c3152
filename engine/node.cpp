#include "engine/node.h"

#include <algorithm>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "engine/world.h"

namespace tb {

namespace {
std::vector<Ref<Node>> Snapshot(const std::vector<std::unique_ptr<Node>>& nodes) {
  std::vector<Ref<Node>> refs;
  refs.reserve(nodes.size());
  for (const auto& node : nodes) refs.emplace_back(node.get());
  return refs;
}
}  // namespace

Node::Node(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

Node::~Node() {
  // Components before children, so a component's destructor still sees its subtree.
  components_.clear();
  children_.clear();
}

Node* Node::AddChild(std::string name) { return world_->CreateNode(std::move(name), this); }

Node* Node::FindChild(std::string_view name) const {
  for (const auto& child : children_)
    if (child->name_ == name) return child.get();
  return nullptr;
}

int Node::sibling_index() const {
  const auto& siblings = parent_ ? parent_->children_ : world_->roots_;
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == this) return static_cast<int>(i);
  return -1;
}

void Node::SetSiblingIndex(int index) {
  auto& siblings = parent_ ? parent_->children_ : world_->roots_;
  const int from = sibling_index();
  if (from < 0) return;
  const int to = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
  if (from == to) return;
  auto moving = std::move(siblings[from]);
  siblings.erase(siblings.begin() + from);
  siblings.insert(siblings.begin() + to, std::move(moving));
}

void Node::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Node::SetAsFirstSibling() { SetSiblingIndex(0); }

bool Node::IsDescendantOf(const Node* ancestor) const {
  for (const Node* n = parent_; n; n = n->parent_)
    if (n == ancestor) return true;
  return false;
}

void Node::CheckMovable(const Node* new_parent) const {
  if (destroying_)
    throw std::logic_error("Node \"" + Path() + "\" is being destroyed and cannot be moved");
  if (new_parent && new_parent->destroying_)
    throw std::logic_error("Nothing can be put under \"" + new_parent->Path() +
                           "\": it is being destroyed");
}

void Node::SetParent(Node* new_parent, bool keep_world) {
  if (new_parent == parent_) return;
  if (new_parent == this || (new_parent && new_parent->IsDescendantOf(this)))
    throw std::logic_error("Node \"" + Path() + "\" cannot become a child of its own subtree");
  CheckMovable(new_parent);
  const Vec3 world_position = this->world_position();
  const float world_rotation = this->world_rotation();
  const Vec3 world_scale = this->world_scale();

  std::unique_ptr<Node> self = world_->TakeRoot(this);
  parent_ = new_parent;
  if (new_parent) {
    new_parent->children_.push_back(std::move(self));
  } else {
    world_->AdoptRoot(std::move(self));
  }
  if (keep_world) {
    const Vec3 parent_scale = new_parent ? new_parent->world_scale() : Vec3{1, 1, 1};
    const float parent_rotation = new_parent ? new_parent->world_rotation() : 0.f;
    set_world_position(world_position);
    rotation_ = world_rotation - parent_rotation;
    scale_ = {parent_scale.x != 0 ? world_scale.x / parent_scale.x : world_scale.x,
              parent_scale.y != 0 ? world_scale.y / parent_scale.y : world_scale.y,
              parent_scale.z != 0 ? world_scale.z / parent_scale.z : world_scale.z};
  }
  RefreshActive();
}

Node* Node::Find(std::string_view path) const {
  const Node* current = this;
  while (!path.empty() && current) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty()) current = current->FindChild(part);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Node*>(current);
}

Node& Node::Get(std::string_view path) const {
  if (Node* found = Find(path)) return *found;
  throw MissingPart("Missing part \"" + std::string(path) + "\" under \"" + Path() + "\"");
}

std::string Node::Path() const {
  std::string path = name_;
  for (const Node* n = parent_; n; n = n->parent_) path = n->name_ + "/" + path;
  return path;
}

namespace {
// Type metadata, not game state: the same for every world, written once per component type.
using CopyFunction = std::unique_ptr<Component> (*)(const Component&);
std::unordered_map<std::type_index, CopyFunction>& Cloners() {
  static std::unordered_map<std::type_index, CopyFunction> cloners;
  return cloners;
}
std::mutex g_cloners_mutex;
}  // namespace

void Node::NoteCloner(const std::type_info& type, Cloner cloner) {
  std::lock_guard lock(g_cloners_mutex);
  Cloners().emplace(type, cloner);
}

Node::Cloner Node::ClonerOf(const Component& component) {
  std::lock_guard lock(g_cloners_mutex);
  auto it = Cloners().find(typeid(component));
  return it == Cloners().end() ? nullptr : it->second;
}

void Node::ThrowNotCloneable(const std::string& type) {
  throw std::logic_error(type + " cannot be cloned: it has no copy constructor");
}

Node* Node::CloneUnder(Node* parent) const {
  if (destroying_)
    throw std::logic_error("Node \"" + Path() + "\" is being destroyed and cannot be cloned");
  // The subtree as it is now, parents first: the copy may land inside it.
  struct Item {
    const Node* source;
    size_t parent;  // index in `items`
    Node* copy = nullptr;
  };
  std::vector<Item> items{{this, 0}};
  for (size_t i = 0; i < items.size(); ++i)
    for (const auto& child : items[i].source->children_) items.push_back({child.get(), i});

  auto key = [](ObjectId id) { return (uint64_t{id.index} << 32) | id.generation; };
  std::unordered_map<uint64_t, ObjectId> copy_of;
  for (size_t i = 0; i < items.size(); ++i) {
    const Node& source = *items[i].source;
    Node* copy = world_->CreateNode(source.name_, i == 0 ? parent : items[items[i].parent].copy);
    copy->position_ = source.position_;
    copy->rotation_ = source.rotation_;
    copy->scale_ = source.scale_;
    copy->size_ = source.size_;
    // The copy of this node waits inactive until every component is in place.
    if (i == 0 || !source.active_self_) copy->SetActive(false);
    items[i].copy = copy;
    copy_of[key(source.id())] = copy->id();
  }
  Node* root = items[0].copy;

  struct Part {
    std::unique_ptr<Component> copy;
    const Component* source;
    Node* node;
  };
  std::vector<Part> parts;
  detail::RefNotes notes;
  try {
    detail::g_ref_notes = &notes;
    for (const Item& item : items)
      for (const auto& c : item.source->components_) {
        const Cloner clone = ClonerOf(*c);
        const Component& original = *c;
        if (!clone) ThrowNotCloneable(typeid(original).name());  // never added through AddComponent
        parts.push_back({clone(*c), c.get(), item.copy});
      }
    detail::g_ref_notes = nullptr;
  } catch (...) {
    detail::g_ref_notes = nullptr;
    parts.clear();
    world_->TakeRoot(root).reset();  // nothing ran on it yet
    throw;
  }
  for (const Part& part : parts) copy_of[key(part.source->id())] = part.copy->id();
  for (ObjectId* ref : notes.refs)
    if (auto it = copy_of.find(key(*ref)); it != copy_of.end()) *ref = it->second;

  std::vector<Component*> placed;
  placed.reserve(parts.size());
  for (Part& part : parts) {
    part.copy->node_ = part.node;
    placed.push_back(part.copy.get());
    part.node->components_.push_back(std::move(part.copy));
  }
  for (Component* c : placed) world_->RegisterComponent(c);
  for (size_t i = 0; i < placed.size(); ++i) {
    if (parts[i].source->uses_fixed_update_) placed[i]->UseFixedUpdate();
    placed[i]->OnCloned();
  }
  for (Component* c : placed) c->OnCreate();
  root->SetActive(active_self_);
  return root;
}

void Node::ThrowMissingComponent(const std::string& type) const {
  throw MissingPart("Node \"" + Path() + "\" has no " + type);
}

void Node::SetActive(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  RefreshActive();
}

// Idempotent: a hook that changes activation again somewhere in the subtree leaves every node
// consistent, because each node compares its own cached state with what the tree says now, from
// its parent of the moment. When a hook changed this node's own state (it hid it, or moved it to
// a place of the other state), the refresh that change ran has done the rest of this one.
void Node::RefreshActive() {
  const bool want = active_self_ && (parent_ ? parent_->active_in_hierarchy_ : true);
  if (want == active_in_hierarchy_) return;
  active_in_hierarchy_ = want;
  const size_t count = components_.size();  // one added by a hook enables itself
  for (size_t i = 0; i < count && active_in_hierarchy_ == want; ++i) {
    Component* c = components_[i].get();
    if (want) {
      if (c->enabled_ && !c->destroyed_ && !c->notified_enabled_) {
        c->notified_enabled_ = true;
        c->OnEnable();
      }
    } else {
      if (c->notified_enabled_) {
        c->notified_enabled_ = false;
        c->OnDisable();
      }
      if (!active_in_hierarchy_) world_->routines().StopOwnedBy(c->id());
    }
  }
  if (active_in_hierarchy_ != want || children_.empty()) return;
  // The children as they are now: a hook may reorder or move them. One moved elsewhere was
  // refreshed by its move and reads its new parent here; one moved in was refreshed by its move.
  const std::vector<Ref<Node>> walk = Snapshot(children_);
  for (const Ref<Node>& ref : walk)
    if (Node* child = ref.get()) child->RefreshActive();
}

void Node::NotifyDisabledForDestroy(const Node* walk_root) {
  destroy_pending_ = true;
  // Set before the disable hooks: a routine or delayed call one of them starts is refused, not
  // run for a step and then stopped unseen.
  in_destroy_walk_ = true;
  // First every disable hook: one may still take this node out of the doomed subtree (a pool
  // taking back its row), and then it lives on, not a component of it destroyed.
  const size_t count = components_.size();
  for (size_t i = 0; i < count && InDestroyWalkOf(walk_root); ++i) {
    Component* c = components_[i].get();
    if (c->notified_enabled_) {
      c->notified_enabled_ = false;
      c->OnDisable();
    }
  }
  if (!InDestroyWalkOf(walk_root)) {
    destroy_pending_ = false;
    in_destroy_walk_ = false;
    return;
  }
  destroying_ = true;  // from here on it cannot be moved, nor anything put under it
  active_in_hierarchy_ = false;
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyed_) continue;
    c->notified_enabled_ = false;  // added by an OnDisable above
    c->destroyed_ = true;
    world_->routines().StopOwnedBy(c->id());
    c->OnDestroy();
  }
  world_->routines().StopOwnedBy(id());
  const std::vector<Ref<Node>> walk = Snapshot(children_);
  for (const Ref<Node>& ref : walk) {
    Node* child = ref.get();
    // One moved away by a hook before its turn is no longer doomed; nothing can move in now.
    if (child && child->parent_ == this && !child->destroying_)
      child->NotifyDisabledForDestroy(walk_root);
  }
}

void Node::Attach(std::unique_ptr<Component> component) {
  if (destroying_)
    throw std::logic_error("No component can be added to \"" + Path() +
                           "\": it is being destroyed");
  Component* c = component.get();
  c->node_ = this;
  components_.push_back(std::move(component));
  world_->RegisterComponent(c);
  c->OnCreate();
  if (c->is_active_and_enabled() && !c->notified_enabled_) {
    c->notified_enabled_ = true;
    c->OnEnable();
  }
}

void Node::Destroy() {
  if (destroy_pending_) return;
  destroy_pending_ = true;
  world_->QueueDestroy(this);
}

void Node::Destroy(double delay_seconds) {
  world_->CallLater(this, delay_seconds, [this] { Destroy(); });
}

Vec3 Node::world_position() const {
  if (!parent_) return position_;
  const Vec3 base = parent_->world_position();
  const Vec3 s = parent_->world_scale();
  const Vec2 offset = Rotate({position_.x * s.x, position_.y * s.y}, parent_->world_rotation());
  return {base.x + offset.x, base.y + offset.y, base.z + position_.z * s.z};
}

void Node::set_world_position(Vec3 p) {
  if (!parent_) {
    position_ = p;
    return;
  }
  const Vec3 base = parent_->world_position();
  const Vec3 s = parent_->world_scale();
  const Vec2 v = Rotate({p.x - base.x, p.y - base.y}, -parent_->world_rotation());
  position_ = {s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0,
               s.z != 0 ? (p.z - base.z) / s.z : 0};
}

float Node::world_rotation() const {
  return parent_ ? parent_->world_rotation() + rotation_ : rotation_;
}

Vec3 Node::world_scale() const {
  if (!parent_) return scale_;
  const Vec3 s = parent_->world_scale();
  return {s.x * scale_.x, s.y * scale_.y, s.z * scale_.z};
}

Vec2 Node::WorldToLocal(Vec2 world_point) const {
  const Vec3 origin = world_position();
  const Vec3 s = world_scale();
  const Vec2 v = Rotate({world_point.x - origin.x, world_point.y - origin.y}, -world_rotation());
  return {s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0};
}

bool Node::ContainsWorldPoint(Vec2 world_point) const {
  if (world_scale().x == 0 || world_scale().y == 0) return false;
  const Vec2 local = WorldToLocal(world_point);
  return std::abs(local.x) <= size_.x / 2 && std::abs(local.y) <= size_.y / 2;
}

}  // namespace tb
