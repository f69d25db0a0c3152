#pragma once

// Layouts registered by name and made on demand under any parent, as often as needed (list rows,
// pooled objects, repeated panels). The registry is one per running world, so it outlives scene
// loads; registering a name again replaces its builder (a scene that registers its rows each
// time it loads stays correct).
//
// An instance is made by running the builder, so it gets everything the builder sets up,
// listeners included. To copy a subtree that already exists (state and all, without listeners),
// use Node::CloneUnder.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tb {

class Node;

// Asked for a prefab nobody registered: a bug in the screen that asks, reported with the name.
class UnknownPrefab : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Prefabs {
 public:
  // Builds one instance under `parent` (never null) and returns its root.
  using Builder = std::function<Node*(Node* parent)>;

  static void Register(const std::string& name, Builder builder);
  static bool Has(const std::string& name);
  static std::vector<std::string> Names();

  // A new instance under `parent` (nullptr: a root of the scene), named as the builder names
  // it. Throws UnknownPrefab for an unregistered name, and std::logic_error when the builder
  // returns no node or one that is not directly under `parent`.
  static Node* Instantiate(const std::string& name, Node* parent);
};

}  // namespace tb
