#include "engine/scene.h"

#include <stdexcept>

namespace tb {

void SceneManager::Register(const std::string& name, SceneBuilder builder) {
  builders_[name] = std::move(builder);
}

void SceneManager::Load(const std::string& name) {
  if (!Has(name)) throw std::invalid_argument("No scene named \"" + name + "\"");
  pending_ = name;
  pending_async_.reset();
}

std::shared_ptr<SceneLoad> SceneManager::LoadAsync(const std::string& name) {
  if (!Has(name)) throw std::invalid_argument("No scene named \"" + name + "\"");
  pending_.clear();
  pending_async_ = std::make_shared<SceneLoad>();
  pending_async_->name = name;
  return pending_async_;
}

const SceneBuilder* SceneManager::TakeDue(std::string& name_out) {
  if (!pending_.empty()) {
    name_out = std::move(pending_);
    pending_.clear();
    return &builders_.at(name_out);
  }
  if (!pending_async_) return nullptr;
  // A background load reports progress over a few frames and waits at 0.9 until it may
  // replace the current scene, as loading screens expect.
  SceneLoad& load = *pending_async_;
  if (load.progress < 0.9f) {
    load.progress = std::min(0.9f, load.progress + 0.3f);
    return nullptr;
  }
  if (!load.allow_activation) return nullptr;
  name_out = load.name;
  return &builders_.at(name_out);
}

}  // namespace tb
