#pragma once

#include <map>
#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace tb {

// Draws its node's graphic with a named shader and its properties instead of the default one.
// Shaders the renderer knows:
//  "UI/Default"  — pictures and texts as they are;
//  "UI/Outline"  — texts with a solid outline: "_OutlineColor" (colour) and "_OutlineWidth"
//                  (texels); expects the glyph box in uv1/uv2 (see the outline mesh effect).
// Unknown shaders draw as "UI/Default" (logged once).
class Material : public Component {
 public:
  const std::string& shader() const { return shader_; }
  void set_shader(std::string shader) { shader_ = std::move(shader); }

  void SetFloat(const std::string& name, float v) { floats_[name] = v; }
  void SetInt(const std::string& name, int v) { floats_[name] = static_cast<float>(v); }
  void SetColor(const std::string& name, Color c) { colors_[name] = c; }
  float GetFloat(const std::string& name, float fallback = 0) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? fallback : it->second;
  }
  Color GetColor(const std::string& name, Color fallback = {}) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? fallback : it->second;
  }
  bool HasProperty(const std::string& name) const {
    return floats_.contains(name) || colors_.contains(name);
  }

 private:
  std::string shader_ = "UI/Default";
  std::map<std::string, float> floats_;
  std::map<std::string, Color> colors_;
};

}  // namespace tb
