#include "ui/game_object_pool.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/routine.h"

namespace tb {

Node* GameObjectPool::CreateObject(const std::string& key, const Node& prefab) {
  return CreateObject(key, prefab, Vec3{}, 0.f, nullptr, CoordinateSys::World);
}

Node* GameObjectPool::CreateObject(const std::string& key, const Node& prefab, Node* parent,
                                   CoordinateSys sys) {
  return CreateObject(key, prefab, Vec3{}, 0.f, parent, sys);
}

Node* GameObjectPool::CreateObject(const std::string& key, const Node& prefab, Vec3 position,
                                   float rotation, Node* parent, CoordinateSys sys) {
  Node* obj = FindUsableObject(key);
  // A free object above the new parent cannot go under it; the next free one, or a new copy,
  // serves instead.
  if (obj && parent && (parent == obj || parent->IsDescendantOf(obj))) obj = nullptr;
  if (!obj) {
    obj = prefab.CloneUnder(parent);
    AddCache(key, obj);
    obj->SetActive(true);
  } else {
    obj->SetActive(true);
    if (parent) obj->SetParent(parent, /*keep_world=*/true);
  }
  ResetGameObject(*obj);
  TransformObject(position, rotation, *obj, sys);
  return obj;
}

Node* GameObjectPool::FindUsableObject(const std::string& key) {
  const auto found = cache.find(key);
  if (found == cache.end()) return nullptr;
  std::vector<Ref<Node>>& list = found->second;
  // Gone objects leave the list as they are met, so a key whose rows die with their screen
  // does not grow for ever.
  std::erase_if(list, [](const Ref<Node>& ref) { return !ref; });
  for (const Ref<Node>& ref : list) {
    Node* obj = ref.get();
    if (!obj->active_in_hierarchy() && !obj->destroy_pending() && !obj->destroying()) return obj;
  }
  return nullptr;
}

void GameObjectPool::AddCache(const std::string& key, Node* obj) { cache[key].emplace_back(obj); }

void GameObjectPool::ResetGameObject(Node& obj) {
  // A reset may add or remove components; the ones listed when it began are asked, each only
  // while it still exists.
  std::vector<Ref<Component>> listed;
  listed.reserve(obj.components().size());
  for (const auto& component : obj.components())
    if (dynamic_cast<IResetable*>(component.get())) listed.emplace_back(component.get());
  for (const Ref<Component>& ref : listed)
    if (Component* component = ref.get()) dynamic_cast<IResetable*>(component)->ResetGameObject();
}

void GameObjectPool::TransformObject(Vec3 position, float rotation, Node& obj, CoordinateSys sys) {
  switch (sys) {
    case CoordinateSys::Local:
      obj.set_local_position(position);
      obj.set_local_rotation(rotation);
      break;
    case CoordinateSys::World: {
      obj.set_world_position(position);
      const float parent_rotation = obj.parent() ? obj.parent()->world_rotation() : 0.f;
      obj.set_local_rotation(rotation - parent_rotation);
      break;
    }
    default:
      break;  // another value leaves the placement as it is
  }
}

void GameObjectPool::CollectObject(Node* obj, float delay) {
  if (!obj) return;
  if (delay == 0) {
    TakeBack(*obj);
    return;
  }
  StartRoutine(DelayCollectObject(obj, delay));
}

Routine GameObjectPool::DelayCollectObject(Ref<Node> obj, float delay) {
  co_await WaitSeconds{delay};
  if (Node* target = obj.get()) TakeBack(*target);
}

void GameObjectPool::TakeBack(Node& obj) {
  // A node whose destroy has begun cannot be moved; it is on its way out in any case. (Its
  // parent's destroy is no obstacle: the row leaves the dying container and is kept.)
  if (obj.destroying()) return;
  obj.SetParent(nullptr, /*keep_world=*/true);
  obj.SetActive(false);
}

bool GameObjectPool::Clear(const std::string& key) {
  const auto found = cache.find(key);
  if (found == cache.end()) {
    LogError("GameObjectPool: Clear of a key the pool does not hold: \"" + key + "\"");
    return false;
  }
  for (const Ref<Node>& ref : found->second)
    if (Node* obj = ref.get()) obj->Destroy();
  cache.erase(found);
  return true;
}

void GameObjectPool::ClearAll() {
  std::vector<std::string> keys;
  keys.reserve(cache.size());
  for (const auto& [key, list] : cache) keys.push_back(key);
  for (const std::string& key : keys) Clear(key);
}

std::vector<Node*> GameObjectPool::ObjectsOf(const std::string& key) const {
  std::vector<Node*> out;
  const auto found = cache.find(key);
  if (found == cache.end()) return out;
  for (const Ref<Node>& ref : found->second)
    if (Node* obj = ref.get()) out.push_back(obj);
  return out;
}

}  // namespace tb
