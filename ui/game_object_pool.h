#pragma once

// Reusable copies of a template node, handed out under a text key and taken back for reuse.
// Every list screen builds its rows through the pool: it takes back all rows of its container,
// then asks for one row per record under a fixed key, so a list shown many times makes its rows
// only once.
//
//  - An object is free when it is not active in the hierarchy (hidden itself, or under a hidden
//    ancestor); the pool keeps no flag of its own. The first free object of the key, in order of
//    making, is handed out again.
//  - A handed-out object is always switched on, a new copy too: a template is usually kept
//    hidden, and a hidden copy would count as free at once and be handed out twice.
//  - Objects destroyed elsewhere (with their screen) are skipped and forgotten; so are those
//    whose destroy is pending, which would vanish at the end of the frame with a list's row.
//  - Each handed-out object's own IResetable components (not its children's) are reset, in the
//    order the node lists them, before it is placed.
//  - The template is any node (a screen's hidden row, or one made from a registered layout):
//    copies are made with Node::CloneUnder, so they carry the template's state but not its
//    click listeners; the row's owner adds those to each row it is handed.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/mono_singleton.h"
#include "engine/object.h"

namespace tb {

class Node;

// How CreateObject applies a position and rotation.
enum class CoordinateSys : int32_t {
  World = 0,  // in world space
  Local = 1,  // relative to the parent
};

// A row component that clears its contents each time the pool hands its node out.
class IResetable {
 public:
  virtual ~IResetable() = default;
  virtual void ResetGameObject() = 0;
};

class GameObjectPool : public MonoSingleton<GameObjectPool> {
 public:
  // At the world origin with no rotation, no parent given (a reused object keeps its parent).
  Node* CreateObject(const std::string& key, const Node& prefab);
  // Position zero and no rotation, applied as `sys` says.
  Node* CreateObject(const std::string& key, const Node& prefab, Node* parent, CoordinateSys sys);
  // `rotation` is in degrees around the axis facing the viewer, the engine's one rotation.
  // A new copy is made under `parent` (a root when null) keeping the template's local
  // placement; a reused one moves under `parent` keeping its world placement. Then position
  // and rotation are set as `sys` says; scale is never touched.
  Node* CreateObject(const std::string& key, const Node& prefab, Vec3 position, float rotation,
                     Node* parent, CoordinateSys sys);

  // Takes `obj` back after `delay` seconds of game time (at once, before returning, when the
  // delay is 0): it moves to the top level of the scene, switched off. An object the pool did
  // not make is accepted too; it simply stays out of every key's list.
  void CollectObject(Node* obj, float delay);

  // Destroys every object of `key`, free or not, and forgets the key. False (an error logged,
  // nothing changed) when the pool holds no such key.
  bool Clear(const std::string& key);
  void ClearAll();

  // The objects of `key` that still exist, in order of making.
  std::vector<Node*> ObjectsOf(const std::string& key) const;

 private:
  Node* FindUsableObject(const std::string& key);
  void AddCache(const std::string& key, Node* obj);
  static void ResetGameObject(Node& obj);
  static void TransformObject(Vec3 position, float rotation, Node& obj, CoordinateSys sys);
  Routine DelayCollectObject(Ref<Node> obj, float delay);
  static void TakeBack(Node& obj);

  std::map<std::string, std::vector<Ref<Node>>> cache;
};

}  // namespace tb
