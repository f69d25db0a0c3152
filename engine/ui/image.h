#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace tb {

// A picture: a sprite by name drawn over the node's rectangle, tinted by the colour, optionally
// only partly filled (timers, bulbs, progress bars).
class Image : public Graphic {
 public:
  enum class FillMethod { kNone, kHorizontal, kVertical, kRadial360 };
  // Where filling starts: kLeft/kRight for horizontal, kBottom/kTop for vertical, any of the four
  // for radial (the edge the sweep starts from).
  enum class FillOrigin { kLeft, kRight, kBottom, kTop };

  Image() : Graphic(true) {}

  const std::string& sprite() const { return sprite_; }
  void set_sprite(std::string sprite) { sprite_ = std::move(sprite); }

  // Always within 0..1; values outside (or not a number) are clamped.
  float fill_amount() const { return fill_amount_; }
  void set_fill_amount(float amount);
  FillMethod fill_method() const { return fill_method_; }
  void set_fill_method(FillMethod method) { fill_method_ = method; }
  FillOrigin fill_origin() const { return fill_origin_; }
  void set_fill_origin(FillOrigin origin) { fill_origin_ = origin; }
  bool fill_clockwise() const { return fill_clockwise_; }
  void set_fill_clockwise(bool clockwise) { fill_clockwise_ = clockwise; }

  bool preserve_aspect() const { return preserve_aspect_; }
  void set_preserve_aspect(bool preserve) { preserve_aspect_ = preserve; }

  // Sets the node's size to the sprite's native size. False (size unchanged, a warning logged)
  // when there is no sprite or its size is unknown.
  bool SetNativeSize();

 private:
  std::string sprite_;
  float fill_amount_ = 1;
  FillMethod fill_method_ = FillMethod::kNone;
  FillOrigin fill_origin_ = FillOrigin::kLeft;
  bool fill_clockwise_ = true;
  bool preserve_aspect_ = false;
};

}  // namespace tb
