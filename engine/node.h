#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace tb {

class World;

// A screen part that is looked up by path and is not there: always a bug in a layout, reported
// with the path that was asked for.
class MissingPart : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Element of the scene tree. Parents own their children; positions are in canvas units relative
// to the parent's centre, y up; rotation in degrees counter-clockwise around the axis facing the
// viewer. `size` is the node's rectangle (hit area of buttons, extent of images and texts).
class Node final : public Object {
 public:
  ~Node() override;

  World& world() const { return *world_; }
  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }

  // --- tree ---
  Node* parent() const { return parent_; }
  Node* AddChild(std::string name);
  size_t child_count() const { return children_.size(); }
  Node* child(size_t index) const { return children_.at(index).get(); }
  Node* FindChild(std::string_view name) const;  // direct child by name
  int sibling_index() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  // Moves this node under `new_parent` (nullptr: a root of the scene). With keep_world, the
  // world position, rotation and scale stay as they are.
  //
  // Hooks may change the tree while an activation, hide or destroy walk runs; each walk covers
  // the nodes that were under it when it reached them, and each node ends as the tree says:
  //  - reordering siblings (a popup brought to the front in OnEnable) skips no sibling;
  //  - a node moved away in OnEnable or OnDisable takes the state of its new place (a pool taking
  //    back its row in OnDisable keeps the row, even when the row's old parent is destroyed);
  //  - a node whose destroy walk has begun (its OnDestroy is running or has run) cannot be moved,
  //    nor can anything be moved or added under it: that throws std::logic_error.
  void SetParent(Node* new_parent, bool keep_world = false);
  bool IsDescendantOf(const Node* ancestor) const;

  // A copy of this node's subtree, components included, as the last child of `parent` (nullptr:
  // a new root); the copy of this node is returned. Object pools and lists of rows are built
  // with it:
  //  - names, child order, active flags, transforms and sizes are kept;
  //  - every component is copied with its own copy constructor (every engine component and UI
  //    widget has one), so its state is the original's and independent of it from then on;
  //  - a Ref held by a copied component that names a node or component inside the subtree names
  //    its copy; one that names something outside keeps naming it. Raw pointers are copied as
  //    they are: a component that keeps them to its parts finds them again in OnCreate;
  //  - listeners (click, value changed, end of edit) are not copied: they capture the
  //    original's screen, so the copy's owner adds its own;
  //  - hook state starts afresh: each copy gets OnCloned (see Component), then OnCreate once
  //    every copy is in place (so a part is found whatever the order), then OnEnable through
  //    the usual activation walk if the copy is active in the hierarchy; routines, tweens and
  //    delayed calls are not copied;
  //  - a component type without a copy constructor (a unique_ptr member, say) cannot be copied:
  //    this throws std::logic_error naming it, and nothing is added.
  // Throws std::logic_error for a node being destroyed, or under one.
  Node* CloneUnder(Node* parent) const;

  // Slash path relative to this node ("Image/Buttons/GetReward/Text"); nullptr when missing.
  Node* Find(std::string_view path) const;
  // The same, failing loudly with the path when the part is missing.
  Node& Get(std::string_view path) const;
  // Path from the root ("CanvasGlobal/MenuPause"), for messages and scripts.
  std::string Path() const;

  // --- activation ---
  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void SetActive(bool active);

  // --- transform ---
  Vec3 local_position() const { return position_; }
  void set_local_position(Vec3 p) { position_ = p; }
  float local_rotation() const { return rotation_; }
  void set_local_rotation(float degrees) { rotation_ = degrees; }
  Vec3 local_scale() const { return scale_; }
  void set_local_scale(Vec3 s) { scale_ = s; }
  Vec2 size() const { return size_; }
  void set_size(Vec2 s) { size_ = s; }
  Vec3 world_position() const;
  void set_world_position(Vec3 p);
  float world_rotation() const;
  Vec3 world_scale() const;
  // Canvas point → this node's local frame (inverse of the world transform).
  Vec2 WorldToLocal(Vec2 world_point) const;
  // Whether a canvas point lies inside this node's rectangle.
  bool ContainsWorldPoint(Vec2 world_point) const;

  // --- components ---
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    // Once per type: the copy function that only this template can name, kept beside the type
    // rather than in every component (the frame loop walks thousands of them).
    static const bool noted = (NoteCloner(typeid(T), &CloneComponent<T>), true);
    (void)noted;
    Attach(std::move(owned));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  // Fails loudly, naming this node's path and the type, when the component is missing.
  template <class T>
  T& Require() const {
    if (auto* t = GetComponent<T>()) return *t;
    ThrowMissingComponent(TypeNameOf<T>());
  }
  // Self first, then descendants depth-first in child order.
  template <class T>
  T* GetComponentInChildren(bool include_inactive = false) const {
    if (!include_inactive && !active_in_hierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& child : children_)
      if (auto* t = child->GetComponentInChildren<T>(include_inactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool include_inactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, include_inactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Node* n = this; n; n = n->parent_)
      if (auto* t = n->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Destroyed at the end of this frame (with its subtree), or after `delay_seconds` of game time.
  void Destroy();
  void Destroy(double delay_seconds);
  bool destroy_pending() const { return destroy_pending_; }
  // Its destroy walk has begun: its components' OnDestroy run or have run.
  bool destroying() const { return destroying_; }
  // The destroy walk has reached it: its disable hooks run (one may still take it out of the
  // doomed subtree, and then this is false again), or its destroy hooks do. Nothing starts then.
  bool in_destroy_walk() const { return in_destroy_walk_; }

 private:
  friend class World;
  Node(World& world, std::string name);

  template <class T>
  static std::string TypeNameOf();
  [[noreturn]] void ThrowMissingComponent(const std::string& type) const;
  [[noreturn]] static void ThrowNotCloneable(const std::string& type);
  using Cloner = std::unique_ptr<Component> (*)(const Component&);
  static void NoteCloner(const std::type_info& type, Cloner cloner);
  static Cloner ClonerOf(const Component& component);
  template <class T>
  static std::unique_ptr<Component> CloneComponent(const Component& source) {
    if constexpr (std::is_copy_constructible_v<T>) {
      return std::make_unique<T>(static_cast<const T&>(source));
    } else {
      ThrowNotCloneable(TypeNameOf<T>());
    }
  }
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool include_inactive) const {
    if (!include_inactive && !active_in_hierarchy_) return;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (const auto& child : children_) child->CollectInChildren<T>(out, include_inactive);
  }

  void Attach(std::unique_ptr<Component> component);
  // Brings the cached hierarchy state and the components' enable hooks in line with the tree.
  void RefreshActive();
  // Runs the disable and destroy hooks of this node and of the nodes under it that are still
  // under `walk_root` when the walk reaches them.
  void NotifyDisabledForDestroy(const Node* walk_root);
  bool InDestroyWalkOf(const Node* walk_root) const {
    return this == walk_root || IsDescendantOf(walk_root);
  }
  // Refuses tree changes that would undo a destroy walk that has begun.
  void CheckMovable(const Node* new_parent) const;

  World* world_;
  std::string name_;
  Node* parent_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 position_{};
  float rotation_ = 0;
  Vec3 scale_{1, 1, 1};
  Vec2 size_{100, 100};
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;  // set when inserted into the tree
  bool destroy_pending_ = false;
  bool destroying_ = false;
  bool in_destroy_walk_ = false;
};

}  // namespace tb

#include "engine/type_name.h"

template <class T>
std::string tb::Node::TypeNameOf() {
  return tb::TypeName<T>();
}
