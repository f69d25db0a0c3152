#pragma once

#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace tb {

class Image;

// A band of light sweeping across a picture (a shining button), drawn by the renderer's
// "UI/FlowLight" shader. From its start the picture's node carries a Material with that shader
// (added, or switched from the default one); every frame the fields below are written onto it,
// so a change to them shows at the next frame. The band moves with game time: it stands still
// while the game is paused, and a screen whose only mover is the band is drawn at the frame
// pacer's decoration rate.
class SetFlowTexMaterial : public Component {
 public:
  static constexpr const char* kShader = "UI/FlowLight";

  // The sprite whose alpha shapes the band; empty: a soft band.
  std::string flowTex;
  Color tintCol{1, 1, 1, 1};
  // Sweeps per four seconds of game time.
  float speed = 2;
  Vec2 tiling{1, 1};
  // Strength of the light; 0.05 is full.
  float amScale = 0.05f;
  // Width of the band; 1 is a quarter of the picture.
  float width = 1;
  // Where the picture's sprite lies in its texture, as fractions of the texture's size (lower
  // left corner and size); worked out at the start.
  float widthRate = 1, heightRate = 1;
  float xOffsetRate = 0, yOffsetRate = 0;
  // The picture drawn with the shader; the node's own Image when left unset.
  Ref<Image> maskableGraphic;

  // A rectangle of a texture in texels, from its lower-left corner.
  struct TextureRect {
    float left = 0, bottom = 0, width = 0, height = 0;
  };
  struct Rates {
    float width = 1, height = 1, x_offset = 0, y_offset = 0;
    friend bool operator==(const Rates&, const Rates&) = default;
  };
  // The rectangle as fractions of a texture of `texture_size`; none for a texture without size.
  static std::optional<Rates> RatesOf(TextureRect rect, Vec2 texture_size);

  // Writes every field onto the picture's material.
  void SetShader();

 protected:
  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace tb
