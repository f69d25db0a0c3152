#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "engine/render/canvas_mapping.h"
#include "engine/render/frame_cache.h"
#include "engine/render/sprite_batch.h"
#include "engine/render/sprite_textures.h"
#include "engine/render/text_layout.h"

namespace tb {

class Canvas;
class Image;
class Material;
class Node;
class Text;
class World;

// Draws a world's UI: canvases by layer, each canvas's nodes in hierarchy order (a
// parent before its children, siblings in order), images and texts batched together, RectMask
// subtrees clipped by scissor. Needs a current GL context for its whole life.
class UiRenderer {
 public:
  struct Stats {
    int canvases = 0;
    int draw_calls = 0;
    size_t vertices = 0;
    // Pixels shaded by the draws (not the clears), while counting is on.
    double fragments = 0;
  };

  UiRenderer();
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  bool ok() const { return batch_.ok(); }
  const std::string& error() const { return batch_.error(); }

  // Clears the drawable to `letterbox`, the canvas area to `clear`, and draws the world, unless
  // the picture would be the one drawn last (and `force` is off): then nothing is drawn and the
  // answer is kNone. Uploads of new pictures and glyphs happen either way.
  FrameChange Render(World& world, const CanvasMapping& mapping, Color clear, Color letterbox,
                     bool force = false);
  // The drawable lost its picture (a window exposed or resized): the next Render draws.
  void Invalidate() { batch_.Forget(); }
  const Stats& stats() const { return stats_; }
  // Off: every frame is drawn whole, never from the cached opening draws (FrameCache); the
  // pictures are the same either way.
  void set_frame_cache(bool on) {
    frame_cache_on_ = on;
    if (!on) frame_cache_.Forget();
  }
  // Counts Stats::fragments from the next frame on (benchmarks).
  void set_count_fragments(bool on) { batch_.set_count_fragments(on); }
  // Real seconds until the last frame's caret blinks (infinity when no field is being edited).
  double seconds_to_blink() const { return blink_in_; }

 private:
  // The node model's world transform: p ↦ position + rotate(p * scale).
  struct Xform {
    Vec2 position{};
    float rotation = 0;
    Vec2 scale{1, 1};
    float cos_r = 1, sin_r = 0;
    Vec2 Apply(Vec2 p) const {
      const float x = p.x * scale.x, y = p.y * scale.y;
      return {position.x + x * cos_r - y * sin_r, position.y + x * sin_r + y * cos_r};
    }
    Xform Child(const Node& child) const;
    static Xform Of(const Node& node);
  };
  struct Clip {
    bool on = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // canvas units
    int stencil = 0;                       // turned masks around this point of the walk
  };
  struct CachedText {
    std::string text;
    TextStyle style;
    Vec2 rect;
    uint64_t generation = 0;
    uint64_t modifiers = 0;
    uint64_t frame = 0;
    std::vector<UiVertex> triangles;
    Vec2 caret{};
    float caret_height = 0;
  };

  void DrawCanvas(World& world, Canvas& canvas);
  void Walk(World& world, Node& node, const Xform& xf, Clip clip, bool canvas_root);
  void DrawImage(World& world, const Image& image, const Xform& xf);
  void DrawText(World& world, const Text& text, const Xform& xf);
  void DrawCaret(const Text& text, const Xform& xf, Vec2 at, float height);
  // Two triangles of one colour between the corners `low` and `high` of the local frame.
  void SolidQuad(Vec2 low, Vec2 high, const Xform& xf, Color color);
  void UseState(GLuint texture, uint8_t program, int16_t flow = -1);
  // Draws a turned mask's rectangle into the stencil (push) or takes it out again (pop).
  void MaskShape(const Node& node, const Xform& xf, uint8_t op);
  // The node's material when it asks for a shader other than the default one.
  const Material* ActiveMaterial(const Node& node);
  FlowLight FlowLightOf(World& world, const Material& material);
  Clip MaskOf(const Node& node, const Xform& xf, Clip clip) const;
  // Whether anything was uploaded.
  bool UploadGlyphs();

  SpriteBatch batch_;
  FrameCache frame_cache_;
  size_t last_stable_ = 0;  // the last frame's StablePrefix
  bool frame_cache_on_ = true;
  size_t sprite_uploads_ = 0;  // SpriteTextures::uploads() when the frame cache was checked
  SpriteTextures textures_;
  GLuint glyph_texture_ = 0;
  GLuint glyph_distance_texture_ = 0;
  bool outlines_drawn_ = false;
  uint64_t glyph_generation_ = 0;
  CanvasMapping mapping_;
  Clip clip_;
  std::unordered_map<uint64_t, CachedText> texts_;
  std::set<std::string> missing_sprites_;
  std::set<std::string> unknown_shaders_;
  uint64_t frame_ = 0;
  bool has_stencil_ = false;
  double blink_in_ = 0;
  bool drawn_once_ = false;
  CanvasMapping last_mapping_;
  Color last_clear_, last_letterbox_;
  Stats stats_;
};

}  // namespace tb
