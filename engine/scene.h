#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tb {

class World;

// Progress of a background scene load, for loading screens. The new scene replaces the old one
// at the end of a frame once `progress` reached 0.9 and activation is allowed.
struct SceneLoad {
  std::string name;
  float progress = 0;
  bool allow_activation = true;
  bool done = false;
};

using SceneBuilder = std::function<void(World&)>;

class SceneManager {
 public:
  void Register(const std::string& name, SceneBuilder builder);
  bool Has(const std::string& name) const { return builders_.contains(name); }
  const std::string& current() const { return current_; }

  // Replaces the current scene at the end of this frame. Unknown names throw.
  void Load(const std::string& name);
  // The same in the background: progress moves over the following frames.
  std::shared_ptr<SceneLoad> LoadAsync(const std::string& name);

 private:
  friend class World;
  // Called by the world at the end of each frame; returns the scene to build now, if any.
  const SceneBuilder* TakeDue(std::string& name_out);

  std::map<std::string, SceneBuilder> builders_;
  std::string current_;
  std::string pending_;
  std::shared_ptr<SceneLoad> pending_async_;
};

}  // namespace tb
