#include "kit/ui/prefabs.h"

#include <map>
#include <utility>

#include "engine/node.h"
#include "engine/world.h"

namespace tb {
namespace {

struct Registry {
  std::map<std::string, Prefabs::Builder> builders;
};

Registry& Current() { return World::Current().Global<Registry>(); }

}  // namespace

void Prefabs::Register(const std::string& name, Builder builder) {
  if (!builder) throw std::invalid_argument("prefab \"" + name + "\" has no builder");
  Current().builders[name] = std::move(builder);
}

bool Prefabs::Has(const std::string& name) { return Current().builders.contains(name); }

std::vector<std::string> Prefabs::Names() {
  std::vector<std::string> names;
  for (const auto& [name, builder] : Current().builders) names.push_back(name);
  return names;
}

Node* Prefabs::Instantiate(const std::string& name, Node* parent) {
  const auto& builders = Current().builders;
  const auto it = builders.find(name);
  if (it == builders.end()) throw UnknownPrefab("no prefab named \"" + name + "\"");
  // A root instance is built under a holder node that then lets it go, so that builders need
  // handle only one case.
  World& world = World::Current();
  Node* holder = parent ? parent : world.CreateNode("Prefab " + name);
  // Copied: a builder may register prefabs itself and so change the map it lives in.
  const Builder builder = it->second;
  Node* made = builder(holder);
  if (!made || made->parent() != holder) {
    if (!parent) holder->Destroy();
    throw std::logic_error("prefab \"" + name + "\" must build one node directly under its parent");
  }
  if (!parent) {
    made->SetParent(nullptr);
    holder->Destroy();
  }
  return made;
}

}  // namespace tb
