/*
 * Small value types for positions and colours, with the interpolation and rotation helpers that
 * work on them. Angles are passed in degrees and converted to radians only for the trigonometry.
 */
#pragma once

#include <cmath>

namespace tb {

struct Vec2 {
  float x = 0, y = 0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  // Exact comparison of the floats, with no tolerance, so results of different calculations may
  // differ by rounding.
  friend bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend bool operator==(Vec3, Vec3) = default;
};

// Straight (not premultiplied) RGBA, each 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(Color, Color) = default;
  // Maps 0..255 to 0..1 without clamping: 51 gives 0.2, 510 gives 2.
  static constexpr Color Rgba(int r, int g, int b, int a = 255) {
    return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
  }
};

// t is not clamped: from 0 to 10, 0.25 gives 2.5 and 1.5 gives 15.
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
  return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}
inline Color Lerp(Color a, Color b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

constexpr float kPi = 3.14159265358979323846f;
inline float Radians(float degrees) { return degrees * kPi / 180.f; }

// Rotates v counter-clockwise by `degrees` around the axis facing the viewer.
inline Vec2 Rotate(Vec2 v, float degrees) {
  // For (1, 0) and 90 degrees, c is about 0 and s is 1, giving about (0, 1).
  const float c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace tb
