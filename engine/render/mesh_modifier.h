#pragma once

#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/render/ui_vertex.h"

namespace tb {

// A mesh effect on a text's node: each time the text's mesh is rebuilt, every enabled modifier
// on the node gets the triangle list, in the order the components were added, and may change,
// add or remove vertices.
class MeshModifier : public Component {
 public:
  virtual void ModifyMesh(std::vector<UiVertex>& triangles) = 0;

  // Asks for the mesh to be rebuilt (the effect's parameters changed).
  void SetVerticesDirty() { ++version_; }
  uint64_t version() const { return version_; }

 private:
  uint64_t version_ = 0;
};

}  // namespace tb
