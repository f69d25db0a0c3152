#pragma once

#include <map>
#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace tb {

struct MaterialVector {
  float x = 0, y = 0, z = 0, w = 0;
  friend bool operator==(MaterialVector, MaterialVector) = default;
};

// Draws its node's graphic with a named shader and its properties instead of the default one.
// Shaders the renderer knows:
//  "UI/Default"    pictures and texts as they are;
//  "UI/Outline"    texts with a solid outline: "_OutlineColor" (colour) and "_OutlineWidth"
//                  (texels); expects the glyph box in uv1/uv2 (OutlineEx2 in ui/ sets both up);
//  "UI/FlowLight"  pictures with a band of light sweeping across them: "_FlowTex" (a sprite
//                  name; its alpha shapes the band, none: a soft band), "_FlowlightColor",
//                  "_MoveSpeed" (sweeps per four seconds of game time), "_Tiling" (x, y),
//                  "_AmScale" (strength; 0.05 is full), "_Width" (band width, 1 = a quarter of the
//                  picture).
//                  "_WidthRate", "_HeightRate", "_XOffset", "_YOffset", "_ClipSoftX" and
//                  "_ClipSoftY" are accepted; sprites here always know their own 0..1 range.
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
  void SetVector(const std::string& name, MaterialVector v) { vectors_[name] = v; }
  MaterialVector GetVector(const std::string& name, MaterialVector fallback = {}) const {
    auto it = vectors_.find(name);
    return it == vectors_.end() ? fallback : it->second;
  }
  // Texture properties name sprites.
  void SetTexture(const std::string& name, std::string sprite) {
    textures_[name] = std::move(sprite);
  }
  std::string GetTexture(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? std::string() : it->second;
  }
  bool HasProperty(const std::string& name) const {
    return floats_.contains(name) || colors_.contains(name) || vectors_.contains(name) ||
           textures_.contains(name);
  }

 private:
  std::string shader_ = "UI/Default";
  std::map<std::string, float> floats_;
  std::map<std::string, Color> colors_;
  std::map<std::string, MaterialVector> vectors_;
  std::map<std::string, std::string> textures_;
};

}  // namespace tb
