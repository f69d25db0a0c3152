/*
 * Turns a frame's vertices into as few GL draws as their order and state changes allow. SetState
 * picks the settings, Reserve hands out vertices and opens a new run when those settings differ
 * from the last run's, and DrawCollected later walks the runs and touches GL only where something
 * changes. End keeps the frame's runs, lights and vertices, so that Compare and StablePrefix can
 * measure the next frame against them. A frame goes Begin, collecting, then comparisons and
 * DrawRange, then End: End swaps the vertices away, so whatever reads them has to come before it.
 */
#include "engine/render/sprite_batch.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/log.h"
#include "engine/render/gl_program.h"
#include "engine/render/glyph_atlas.h"

namespace tb {

// Makes variant `index` current, building it on the first request. Even indexes have FILL 0 and
// odd ones FILL 1, so 7 builds KIND 3 with FILL 1. The scale is set on each call because the
// canvas may have changed since the program was last used.
const SpriteBatch::Program* SpriteBatch::Use(uint8_t index) {
  if (index >= kPrograms) return nullptr;
  Program& p = programs_[index];
  if (!p.tried) {
    // Set before the build, so a variant that fails is not compiled and logged again on each later
    // run that asks for it.
    p.tried = true;
    // GLSL wants #version ahead of everything else, so the defines go between it and the shared
    // source.
    const std::string fragment = "#version 300 es\n#define KIND " + std::to_string(index / 2) +
                                 "\n#define FILL " + std::to_string(index % 2) + "\n" +
                                 kUiFragmentShader;
    std::string error;
    p.id = BuildProgram(kUiVertexShader, fragment.c_str(), &error);
    if (!p.id) {
      LogError("render: UI shader variant " + std::to_string(index) + " does not build: " + error);
      // Keeps the first failure; later ones only reach the log.
      if (error_.empty()) error_ = error;
      return nullptr;
    }
    p.u_scale = glGetUniformLocation(p.id, "u_scale");
    p.u_sprite = glGetUniformLocation(p.id, "u_sprite");
    p.u_glyphs = glGetUniformLocation(p.id, "u_glyphs");
    p.u_glyph_texel = glGetUniformLocation(p.id, "u_glyph_texel");
    p.u_glyph_dist = glGetUniformLocation(p.id, "u_glyph_dist");
    p.u_flow = glGetUniformLocation(p.id, "u_flow");
    p.u_flow_rect = glGetUniformLocation(p.id, "u_flow_rect");
    p.u_flow_color = glGetUniformLocation(p.id, "u_flow_color");
    p.u_flow_params = glGetUniformLocation(p.id, "u_flow_params");
    p.u_tiling = glGetUniformLocation(p.id, "u_tiling");
  }
  if (!p.id) return nullptr;
  glUseProgram(p.id);
  // Maps canvas units to clip space, where the full canvas spans 2: on a canvas 1000 wide, x = 250
  // becomes 0.5.
  glUniform2f(p.u_scale, 2.f / canvas_.x, 2.f / canvas_.y);
  // Sampler uniforms hold texture unit numbers: 0 the run's texture, 1 the glyphs, 2 the light
  // band, 3 the glyph distances. DrawCollected binds to these same units.
  glUniform1i(p.u_sprite, 0);
  glUniform1i(p.u_glyphs, 1);
  glUniform2f(p.u_glyph_texel, 1.f / GlyphAtlas::kSize, 1.f / GlyphAtlas::kSize);
  // A location is -1 when the variant does not use the uniform.
  if (p.u_flow >= 0) glUniform1i(p.u_flow, 2);
  if (p.u_glyph_dist >= 0) glUniform1i(p.u_glyph_dist, 3);
  return &p;
}

// Builds variant 0 first, as ok() reports on it. If that fails, the buffer, vertex array and white
// texture stay 0, which the destructor checks for.
SpriteBatch::SpriteBatch() {
  if (!Use(0)) return;
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  // glVertexAttribPointer records the buffer bound at the time of the call, so vbo_ must be bound
  // before the attributes are described.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const auto stride = static_cast<GLsizei>(sizeof(BatchVertex));
  auto at = [](size_t offset) { return reinterpret_cast<const void*>(offset); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(BatchVertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(BatchVertex, u)));
  glEnableVertexAttribArray(2);
  // Normalised: bytes 0..255 reach the shader as 0..1. The fill bytes and the kind below are not,
  // so a 3 arrives as 3.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(BatchVertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(BatchVertex, local_x)));
  // amount (float) followed by method/origin/clockwise bytes: two attributes over one slot.
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(BatchVertex, fill_amount)));
  glEnableVertexAttribArray(8);
  glVertexAttribPointer(8, 3, GL_UNSIGNED_BYTE, GL_FALSE, stride,
                        at(offsetof(BatchVertex, fill_method)));
  glEnableVertexAttribArray(5);
  glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(BatchVertex, box)));
  glEnableVertexAttribArray(6);
  glVertexAttribPointer(6, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        at(offsetof(BatchVertex, outline)));
  glEnableVertexAttribArray(7);
  glVertexAttribPointer(7, 2, GL_UNSIGNED_BYTE, GL_FALSE, stride, at(offsetof(BatchVertex, kind)));
  glBindVertexArray(0);
  vertices_.reserve(6 * 4096);
}

SpriteBatch::~SpriteBatch() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (white_) glDeleteTextures(1, &white_);
  for (const Program& p : programs_)
    if (p.id) glDeleteProgram(p.id);
}

// Clears the last frame's leftovers, including the older vertices that End swapped in. The
// has_last_ state and the kept prefix survive, since the new frame is compared with them.
void SpriteBatch::Begin(Vec2 canvas, GLuint glyph_texture) {
  draw_calls_ = 0;
  fragments_ = 0;
  vertices_drawn_ = 0;
  vertices_.clear();
  runs_.clear();
  flows_.clear();
  state_ = {};
  canvas_ = canvas;
  glyph_texture_ = glyph_texture;
}

void SpriteBatch::SetState(const BatchState& state) { state_ = state; }

int16_t SpriteBatch::AddFlowLight(const FlowLight& flow) {
  // Equal lights in a row share an index, so their states stay equal and their draws can share a
  // run.
  if (!flows_.empty() && flows_.back() == flow) return static_cast<int16_t>(flows_.size() - 1);
  // The index has to fit an int16_t, so beyond 32000 entries further lights get the last entry's
  // index, 31999.
  if (flows_.size() >= 32000) return static_cast<int16_t>(flows_.size() - 1);
  flows_.push_back(flow);
  return static_cast<int16_t>(flows_.size() - 1);
}

// Extends the last run when its state equals the current one, else starts a run at the end of the
// vertices. Runs therefore cover vertices_ without gaps, in drawing order. Setting a state and
// setting it back with no Reserve between them costs no extra run.
BatchVertex* SpriteBatch::Reserve(size_t count) {
  if (runs_.empty() || !(runs_.back().state == state_))
    runs_.push_back({state_, vertices_.size(), 0});
  const size_t at = vertices_.size();
  // New vertices come zeroed, so pad bytes the caller leaves alone compare equal between frames.
  vertices_.resize(at + count);
  runs_.back().count += count;
  return &vertices_[at];
}

FrameChange SpriteBatch::Compare() const {
  // The sizes are compared here too, so the memcmp below stays inside both arrays.
  if (!has_last_ || !(canvas_ == last_canvas_) || glyph_texture_ != last_glyph_texture_ ||
      runs_ != last_runs_ || flows_ != last_flows_ || vertices_.size() != last_vertices_.size())
    return FrameChange::kChanged;
  // Plain bytes: every vertex is written whole (no padding inside it).
  if (!vertices_.empty() && std::memcmp(vertices_.data(), last_vertices_.data(),
                                        vertices_.size() * sizeof(BatchVertex)) != 0)
    return FrameChange::kChanged;
  // Time matters only when there are lights; without them a new time still gives kNone.
  if (!flows_.empty() && time_ != last_time_) return FrameChange::kLightOnly;
  return FrameChange::kNone;
}

// Records the frame before drawing it. The swap comes last because DrawCollected reads vertices_,
// and it leaves the older frame's storage to be refilled after Begin.
void SpriteBatch::End(size_t from) {
  has_last_ = true;
  last_canvas_ = canvas_;
  last_glyph_texture_ = glyph_texture_;
  last_runs_ = runs_;
  last_flows_ = flows_;
  last_time_ = time_;
  DrawCollected(from, vertices_.size());
  // The min keeps the unsigned subtraction from wrapping when `from` lies past the end.
  vertices_drawn_ = vertices_.size() - std::min(from, vertices_.size());
  vertices_.swap(last_vertices_);
  uploaded_ = false;
}

// Uploads the whole frame, not just the range, and the following End reuses that upload. All
// vertices must therefore be collected before the first DrawRange.
void SpriteBatch::DrawRange(size_t from, size_t to) { DrawCollected(from, to); }

// Walks both run lists in step and stops at the first run that differs in state, start, length or
// bytes. A partly equal run still counts up to its last whole triangle: with 8 equal vertices, 8 /
// 3 * 3 keeps 6.
size_t SpriteBatch::SamePrefix(const std::vector<Run>& runs,
                               const std::vector<BatchVertex>& vertices) const {
  size_t same = 0;
  for (size_t i = 0; i < runs.size() && i < runs_.size(); ++i) {
    const Run& mine = runs_[i];
    const Run& theirs = runs[i];
    if (!(mine.state == theirs.state) || mine.first != theirs.first || mine.state.flow >= 0 ||
        mine.state.stencil_ref != 0 || mine.state.stencil_op != kStencilTest)
      break;
    const size_t count = std::min(mine.count, theirs.count);
    size_t k = 0;
    while (k < count && std::memcmp(&vertices_[mine.first + k], &vertices[mine.first + k],
                                    sizeof(BatchVertex)) == 0)
      ++k;
    // Whole triangles only.
    same = mine.first + k / 3 * 3;
    if (k < mine.count || mine.count != theirs.count) break;
  }
  return same;
}

size_t SpriteBatch::StablePrefix() const {
  if (!has_last_ || !(canvas_ == last_canvas_) || glyph_texture_ != last_glyph_texture_) return 0;
  return SamePrefix(last_runs_, last_vertices_);
}

// Copies the prefix and cuts the run that crosses its end: with runs 0..60 and 60..150 and a count
// of 90, the second is kept with 30 vertices.
void SpriteBatch::KeepPrefix(size_t count) {
  count = std::min(count, vertices_.size());
  kept_vertices_.assign(vertices_.begin(), vertices_.begin() + static_cast<ptrdiff_t>(count));
  kept_runs_.clear();
  for (const Run& run : runs_) {
    if (run.first >= count) break;
    Run kept = run;
    kept.count = std::min(run.count, count - run.first);
    kept_runs_.push_back(kept);
  }
}

size_t SpriteBatch::KeptPrefix() const {
  // All or nothing: a frame that matches only part of the kept prefix gets 0. A longer last run
  // still matches, since SamePrefix compares up to the shorter count.
  if (kept_vertices_.empty() || vertices_.size() < kept_vertices_.size()) return 0;
  return SamePrefix(kept_runs_, kept_vertices_) == kept_vertices_.size() ? kept_vertices_.size()
                                                                         : 0;
}

double SpriteBatch::FragmentsOfRange(size_t from, size_t to) const {
  double sum = 0;
  for (const Run& run : runs_) sum += FragmentsOf(run, from, to);
  return sum;
}

// Sums the pixels of the run's triangles inside [from, to), limited to the viewport and the run's
// scissor. Triangles are read in threes from the later of the two starts, so `from` must lie on a
// triangle boundary.
double SpriteBatch::FragmentsOf(const Run& run, size_t from, size_t to) const {
  PixelRect clip = viewport_;
  if (run.state.clipped) {
    clip.x0 = std::max(clip.x0, static_cast<float>(run.state.clip[0]));
    clip.y0 = std::max(clip.y0, static_cast<float>(run.state.clip[1]));
    clip.x1 = std::min(clip.x1, static_cast<float>(run.state.clip[0] + run.state.clip[2]));
    clip.y1 = std::min(clip.y1, static_cast<float>(run.state.clip[1] + run.state.clip[3]));
  }
  const float w = viewport_.x1 - viewport_.x0, h = viewport_.y1 - viewport_.y0;
  // The canvas origin is its centre, hence the 0.5: with a canvas 1000 wide in a viewport 0..500,
  // x = 250 lands at (0.25 + 0.5) * 500 = 375.
  const auto to_window = [&](const BatchVertex& v) {
    return Vec2{viewport_.x0 + (v.x / canvas_.x + 0.5f) * w,
                viewport_.y0 + (v.y / canvas_.y + 0.5f) * h};
  };
  double sum = 0;
  const size_t end = std::min(run.first + run.count, to);
  for (size_t i = std::max(run.first, from); i + 3 <= end; i += 3)
    sum += CoveredPixels(to_window(vertices_[i]), to_window(vertices_[i + 1]),
                         to_window(vertices_[i + 2]), clip);
  return sum;
}

void SpriteBatch::DrawCollected(size_t from, size_t to) {
  to = std::min(to, vertices_.size());
  if (from >= to) return;
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, glyph_texture_);
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, glyph_distance_texture_ ? glyph_distance_texture_ : white_);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_BLEND);
  // Premultiplied colour, and alpha accumulated the same way, so an offscreen frame keeps its
  // destination alpha (screenshots stay opaque where something opaque was drawn).
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(vao_);
  // The array buffer binding is not part of the vertex array object, so glBufferData needs it
  // bound here.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // A fresh store each frame: the driver never waits for the last frame's draws to finish.
  if (!uploaded_)
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(BatchVertex)),
                 vertices_.data(), GL_STREAM_DRAW);
  uploaded_ = true;
  // Looks at all runs, not only those in range. With the test on, runs with ref 0 draw only where
  // the stencil is 0.
  bool stencil = false;
  for (const Run& run : runs_)
    stencil |= run.state.stencil_ref != 0 || run.state.stencil_op != kStencilTest;
  if (stencil) glEnable(GL_STENCIL_TEST);
  GLuint bound = 0;
  int program = -1;
  bool usable = false;
  bool scissor = false;
  for (const Run& run : runs_) {
    const size_t first = std::max(run.first, from);
    const size_t last = std::min(run.first + run.count, to);
    // Skips runs outside the range, and clips the ones that straddle its ends.
    if (first >= last) continue;
    if (run.state.program != program) {
      program = run.state.program;
      usable = Use(run.state.program) != nullptr;
    }
    if (!usable) continue;
    // Uniforms belong to the program in use, which the step above has just made current. Unit 0 is
    // made active again because the sprite texture is bound next.
    if (run.state.flow >= 0 && static_cast<size_t>(run.state.flow) < flows_.size()) {
      const Program& p = programs_[program];
      const FlowLight& f = flows_[static_cast<size_t>(run.state.flow)];
      glActiveTexture(GL_TEXTURE2);
      glBindTexture(GL_TEXTURE_2D, f.texture ? f.texture : white_);
      glActiveTexture(GL_TEXTURE0);
      glUniform4f(p.u_flow_rect, f.rect[0], f.rect[1], f.rect[2], f.rect[3]);
      glUniform4f(p.u_flow_color, f.color.r, f.color.g, f.color.b, f.color.a);
      glUniform4f(p.u_flow_params, f.speed, f.strength, f.width, time_);
      glUniform2f(p.u_tiling, f.tiling[0], f.tiling[1]);
    }
    if (run.state.texture != bound) {
      glBindTexture(GL_TEXTURE_2D, run.state.texture);
      bound = run.state.texture;
    }
    if (run.state.clipped != scissor) {
      if (run.state.clipped)
        glEnable(GL_SCISSOR_TEST);
      else
        glDisable(GL_SCISSOR_TEST);
      scissor = run.state.clipped;
    }
    if (scissor)
      glScissor(run.state.clip[0], run.state.clip[1], run.state.clip[2], run.state.clip[3]);
    if (stencil) {
      // A push raises the stencil only where it equals the ref, so nested masks intersect: ref 0
      // makes the outer shape 1, and a push with ref 1 makes 2 only inside it. Overlapping
      // triangles of one shape count once, as the first already moved the value off the ref.
      const bool writes = run.state.stencil_op != kStencilTest;
      glColorMask(!writes, !writes, !writes, !writes);
      glStencilFunc(GL_EQUAL, run.state.stencil_ref, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP,
                  run.state.stencil_op == kStencilPush  ? GL_INCR
                  : run.state.stencil_op == kStencilPop ? GL_DECR
                                                        : GL_KEEP);
    }
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(last - first));
    ++draw_calls_;
    if (count_fragments_) fragments_ += FragmentsOf(run, first, last);
  }
  if (stencil) {
    // The last run may have been a mask shape with colour writes off, which would blank whatever
    // draws next.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_STENCIL_TEST);
  }
  // The next call starts with its `scissor` flag at false, so the test must be off by then.
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
}

}  // namespace tb
