#pragma once

namespace tb {

// Where content sits inside a rectangle (texts, layout groups).
enum class Alignment {
  kUpperLeft,
  kUpperCenter,
  kUpperRight,
  kMiddleLeft,
  kMiddleCenter,
  kMiddleRight,
  kLowerLeft,
  kLowerCenter,
  kLowerRight,
};

// 0 left, 0.5 centre, 1 right.
inline float HorizontalFraction(Alignment a) { return static_cast<int>(a) % 3 * 0.5f; }
// 0 top, 0.5 middle, 1 bottom.
inline float VerticalFraction(Alignment a) { return static_cast<int>(a) / 3 * 0.5f; }

}  // namespace tb
