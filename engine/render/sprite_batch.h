#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/presenter.h"
#include "engine/render/fragment_count.h"

namespace tb {

// What the fragment shader does with a vertex.
enum class DrawKind : uint8_t {
  kSprite = 0,
  kGlyph = 1,
  kSolid = 2,
  kOutlinedGlyph = 3,
  kFlowLight = 4,  // a picture with a sweeping band of light (uniforms of a FlowLight)
};

// The light band of one picture drawn with kFlowLight.
struct FlowLight {
  GLuint texture = 0;            // shapes the band by its alpha; 0: a soft band
  float rect[4] = {0, 0, 1, 1};  // the band picture's uv rectangle in its texture
  Color color{1, 1, 1, 1};
  float speed = 2, strength = 0.05f, width = 1;
  float tiling[2] = {1, 1};
  friend bool operator==(const FlowLight&, const FlowLight&) = default;
};

// One vertex as the UI program reads it.
struct BatchVertex {
  float x, y;  // canvas units
  float u, v;
  uint8_t color[4];        // straight alpha; the shader premultiplies
  float local_x, local_y;  // 0..1 across the image's rectangle, for fills
  float fill_amount;
  uint8_t fill_method, fill_origin, fill_clockwise, pad;
  float box[4];  // glyph texture box (outlines)
  uint8_t outline[4];
  uint8_t kind, outline_width, pad2[2];
};

// Frames are compared byte for byte: a vertex has no padding, and every field is written.
static_assert(sizeof(BatchVertex) == 60);

inline constexpr uint8_t kStencilTest = 0, kStencilPush = 1, kStencilPop = 2;

// Which compiled variant of the UI shader draws a run.
inline uint8_t ProgramIndex(DrawKind kind, bool filled) {
  return static_cast<uint8_t>(static_cast<int>(kind) * 2 + (filled ? 1 : 0));
}

// Per-draw settings of a run of vertices; a change ends the batch.
struct BatchState {
  GLuint texture = 0;
  uint8_t program = 0;  // ProgramIndex(kind, filled)
  int16_t flow = -1;    // index of the run's FlowLight, for kFlowLight
  // Rotated masks clip by stencil: a run is drawn where the stencil equals `stencil_ref`;
  // kStencilPush / kStencilPop runs draw a mask's shape into it (colour untouched).
  uint8_t stencil_ref = 0;
  uint8_t stencil_op = 0;
  bool clipped = false;
  int clip[4] = {0, 0, 0, 0};  // scissor x, y (GL: from the bottom), w, h
  friend bool operator==(const BatchState&, const BatchState&) = default;
};

// Collects a frame's triangles in runs of equal state and draws them all at End(), in order, with
// one upload of the vertices: textures that change while the frame is being collected (glyphs
// added by its texts) are uploaded before anything is drawn. Needs a current GL context for its
// whole life.
class SpriteBatch {
 public:
  SpriteBatch();
  ~SpriteBatch();
  SpriteBatch(const SpriteBatch&) = delete;
  SpriteBatch& operator=(const SpriteBatch&) = delete;

  bool ok() const { return programs_[0].id != 0; }
  const std::string& error() const { return error_; }

  // Starts a frame drawn into a viewport showing `canvas` units across.
  void Begin(Vec2 canvas, GLuint glyph_texture);
  // The glyphs' distance field, for outlines (see GlyphAtlas::distances); before End.
  void set_glyph_distance_texture(GLuint texture) { glyph_distance_texture_ = texture; }
  void SetState(const BatchState& state);
  // Registers a light band for this frame; the index goes into BatchState::flow.
  int16_t AddFlowLight(const FlowLight& flow);
  // Seconds that move the light bands.
  void set_time(float seconds) { time_ = seconds; }
  const BatchState& state() const { return state_; }
  // Room for `count` more vertices in the current run; valid until the next Reserve.
  BatchVertex* Reserve(size_t count);
  // What drawing the frame collected since Begin would change on screen.
  FrameChange Compare() const;
  // Draws everything collected since Begin from vertex `from` on (the ones before it are on
  // the target already: a cached prefix), and keeps it all to compare the next frame with.
  void End(size_t from = 0);
  // Draws the vertices [from, to) collected since Begin (a prefix into the frame cache).
  void DrawRange(size_t from, size_t to);

  // The frame's opening draws that stayed the same since the last frame, in vertices: they may
  // be kept in a texture (FrameCache) and not drawn again while they stay the same. It ends at
  // the first light band (it moves with time) and at the first stencil work (the texture keeps
  // no stencil).
  size_t StablePrefix() const;
  // Remembers the first `count` vertices of this frame as those the frame cache holds.
  void KeepPrefix(size_t count);
  // The kept prefix's length when this frame begins with it, else 0.
  size_t KeptPrefix() const;
  void ForgetPrefix() {
    kept_vertices_.clear();
    kept_runs_.clear();
  }
  // Pixels the draws of [from, to) cover (counted whether counting is on or not).
  double FragmentsOfRange(size_t from, size_t to) const;
  // The next Compare says kChanged (the surface lost its picture).
  void Forget() { has_last_ = false; }

  int draw_calls() const { return draw_calls_; }
  size_t vertices_drawn() const { return vertices_drawn_; }
  // Window pixels the last End shaded (stencil shapes included), counted only while on: a
  // measure for benchmarks, not free enough for every frame.
  void set_count_fragments(bool on) { count_fragments_ = on; }
  double fragments() const { return fragments_; }
  void add_fragments(double pixels) {
    if (count_fragments_) fragments_ += pixels;
  }
  // Where the canvas lies in the window's pixels (GL: y from the bottom), for the count.
  void set_viewport(int x, int y, int width, int height) {
    viewport_ = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + width),
                 static_cast<float>(y + height)};
  }

 private:
  struct Run {
    BatchState state;
    size_t first = 0, count = 0;
    friend bool operator==(const Run&, const Run&) = default;
  };

  struct Program {
    GLuint id = 0;
    bool tried = false;
    GLint u_scale = -1, u_sprite = -1, u_glyphs = -1, u_glyph_texel = -1, u_glyph_dist = -1;
    GLint u_flow = -1, u_flow_rect = -1, u_flow_color = -1, u_flow_params = -1, u_tiling = -1;
  };
  static constexpr int kPrograms = 10;
  void DrawCollected(size_t from, size_t to);
  double FragmentsOf(const Run& run, size_t from, size_t to) const;
  // Vertices at the start of `runs`/`vertices` that equal the current frame's, run states too.
  size_t SamePrefix(const std::vector<Run>& runs, const std::vector<BatchVertex>& vertices) const;
  // Built on first use; nullptr (logged once) when the variant does not build.
  const Program* Use(uint8_t index);

  Program programs_[kPrograms];
  GLuint vao_ = 0, vbo_ = 0;
  std::string error_;
  std::vector<BatchVertex> vertices_;
  std::vector<Run> runs_;
  BatchState state_;
  Vec2 canvas_{1, 1};
  GLuint glyph_texture_ = 0;
  GLuint glyph_distance_texture_ = 0;
  GLuint white_ = 0;
  std::vector<FlowLight> flows_;
  float time_ = 0;
  // The last frame drawn.
  bool has_last_ = false;
  std::vector<BatchVertex> last_vertices_;
  std::vector<Run> last_runs_;
  std::vector<FlowLight> last_flows_;
  // The prefix the frame cache holds.
  std::vector<BatchVertex> kept_vertices_;
  std::vector<Run> kept_runs_;
  bool uploaded_ = false;  // this frame's vertices are in vbo_
  Vec2 last_canvas_{};
  GLuint last_glyph_texture_ = 0;
  float last_time_ = 0;
  int draw_calls_ = 0;
  size_t vertices_drawn_ = 0;
  bool count_fragments_ = false;
  double fragments_ = 0;
  PixelRect viewport_;
};

}  // namespace tb
