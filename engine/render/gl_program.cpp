/*
 * Builds GL programs from source text and holds the two UI shader sources. BuildProgram runs both
 * stages through Compile, links them and hands the caller a program to own. The vertex shader
 * premultiplies colours, and the fragment shader keeps them premultiplied, which blending has to
 * match. The fragment source has no version line, so the text put in front must start with one,
 * followed by the KIND and FILL defines. KIND 4, a picture with a moving light band, needs the
 * u_flow uniforms and u_tiling besides the sprite.
 */
#include "engine/render/gl_program.h"

#include <vector>

namespace tb {
namespace {

// Returns a shader the caller must delete, or 0, which GL never uses as a shader name. On failure
// the shader is deleted here, so the caller has nothing to clean up for that stage.
GLuint Compile(GLenum kind, const char* source, std::string* error) {
  GLuint shader = glCreateShader(kind);
  // With null lengths GL reads the source up to its terminating zero.
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  // glCompileShader returns nothing; the outcome has to be asked for.
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
    // The reported length includes the terminating zero and is 0 when the driver has no log. The
    // buffer holds at least one zeroed char, so log.data() is a valid, possibly empty, string in
    // either case.
    std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
    glGetShaderInfoLog(shader, len, nullptr, log.data());
    // The stage's name goes in front because both stages report through the same string, as in
    // "fragment shader: ..." and the driver's text. Callers may pass null to skip the text.
    if (error)
      *error =
          std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

// Stops at the first stage that fails, so `error` describes that stage alone, and deletes whatever
// was made before it. On success `error` is left untouched, so test the returned program and not
// the string.
GLuint BuildProgram(const char* vs, const char* fs, std::string* error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, v);
  glAttachShader(program, f);
  glLinkProgram(program);
  // Deleting an attached shader only marks it; GL frees it when the program goes. From here on,
  // deleting the program is all the cleanup needed, on the failure path below as well.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  // Two stages that compile can still fail to link, for instance when an output and the matching
  // input differ in type or in `flat`. Any change to the v_ variables must therefore be made in
  // both sources.
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
    glGetProgramInfoLog(program, len, nullptr, log.data());
    if (error) *error = std::string("link: ") + log.data();
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// Positions are only scaled, never shifted, so a_pos is measured from the viewport's centre: with
// u_scale.x at 1/270, x = 270 lands on the right edge. Colours come in straight and leave
// premultiplied: (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0, 0.5). Flat outputs take their value from
// one vertex of the triangle, so its vertices should carry equal fill, box, outline and kind.
// v_fill packs amount, method, origin and clockwise in that order, which CutByFill reads as x, y,
// z and w. Attributes are bound by location number, not by their order here.
const char* const kUiVertexShader = R"(#version 300 es
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_local;
layout(location = 4) in float a_fill_amount;
layout(location = 8) in vec3 a_fill_mode;  // method, origin, clockwise
layout(location = 5) in vec4 a_box;      // glyph texture box: min uv, max uv
layout(location = 6) in vec4 a_outline;  // outline colour
layout(location = 7) in vec2 a_kind;     // kind, outline width in texels
uniform vec2 u_scale;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_local;
flat out vec4 v_fill;
flat out vec4 v_box;
flat out vec4 v_outline;
flat out vec2 v_kind;
void main() {
  gl_Position = vec4(a_pos * u_scale, 0.0, 1.0);
  v_uv = a_uv;
  v_color = vec4(a_color.rgb * a_color.a, a_color.a);
  v_local = a_local;
  v_fill = vec4(a_fill_amount, a_fill_mode);
  v_box = a_box;
  v_outline = vec4(a_outline.rgb * a_outline.a, a_outline.a);
  v_kind = a_kind;
}
)";

// Compiled once per variant with KIND (0 picture, 1 glyph, 2 solid colour, 3 outlined glyph)
// and FILL (0 or 1) defined in front: one general shader costs llvmpipe about four times the
// fill rate of these specialised ones.
const char* const kUiFragmentShader = R"(
precision highp float;
uniform sampler2D u_sprite;
uniform sampler2D u_glyphs;
uniform vec2 u_glyph_texel;
#if KIND == 3
uniform sampler2D u_glyph_dist;  // see GlyphAtlas::distances
#endif
#if KIND == 4
uniform sampler2D u_flow;
uniform vec4 u_flow_rect;
uniform vec4 u_flow_color;
uniform vec4 u_flow_params;  // speed, strength, width, time in seconds
uniform vec2 u_tiling;
#endif
in vec2 v_uv;
in vec4 v_color;
in vec2 v_local;
flat in vec4 v_fill;
flat in vec4 v_box;
flat in vec4 v_outline;
flat in vec2 v_kind;
out vec4 o_color;

const float kTau = 6.28318530718;

#if FILL
// Fill amount: parts past the amount are not drawn. Origins: 0 left, 1 right, 2 bottom, 3 top.
bool CutByFill() {
  int method = int(v_fill.y + 0.5);
  float amount = v_fill.x;
  int origin = int(v_fill.z + 0.5);
  if (method == 1) return (origin == 1 ? 1.0 - v_local.x : v_local.x) > amount;
  if (method == 2) return (origin == 3 ? 1.0 - v_local.y : v_local.y) > amount;
  vec2 p = v_local - 0.5;
  if (dot(p, p) < 1e-8) return amount <= 0.0;
  vec2 start = origin == 0 ? vec2(-1.0, 0.0) : origin == 1 ? vec2(1.0, 0.0)
             : origin == 2 ? vec2(0.0, -1.0) : vec2(0.0, 1.0);
  float a = atan(p.y, p.x) - atan(start.y, start.x);
  if (v_fill.w > 0.5) a = -a;  // clockwise
  a = mod(a, kTau);
  return a / kTau > amount;
}
#endif

#if KIND == 3
// Sampled before the box test, so every texture read is in uniform control flow (mipmap levels
// come from derivatives).
float GlyphIn(vec2 uv) {
  float c = texture(u_glyphs, uv).r;
  bool inside = all(greaterThanEqual(uv, v_box.xy)) && all(lessThanEqual(uv, v_box.zw));
  return inside ? c : 0.0;
}
#endif

void main() {
#if KIND == 0
  o_color = texture(u_sprite, v_uv) * v_color;
#elif KIND == 1
  o_color = v_color * texture(u_glyphs, v_uv).r;
#elif KIND == 2
  o_color = v_color;
#elif KIND == 4
  // A slanted band crosses the picture from left to right, then waits off-picture a moment.
  vec4 base = texture(u_sprite, v_uv) * v_color;
  float half_width = max(u_flow_params.z, 0.05) * 0.125;
  float t = fract(u_flow_params.w * u_flow_params.x * 0.25);
  float centre = mix(-half_width, 1.5 + half_width, t);
  float d = v_local.x + v_local.y * 0.5 - centre;
  vec2 band = clamp(vec2(d / (2.0 * half_width) + 0.5, v_local.y) * u_tiling, 0.0, 1.0);
  float shape = texture(u_flow, mix(u_flow_rect.xy, u_flow_rect.zw, band)).a;
  float light = shape * (1.0 - smoothstep(0.0, half_width, abs(d)));
  float strength = clamp(u_flow_params.y * 20.0, 0.0, 1.0);
  o_color = base + vec4(u_flow_color.rgb * u_flow_color.a, 0.0) * light * strength * base.a;
#else
  // Outlined glyph: the glyph over its outline, the texels within the width of it. Off the
  // glyph's box the distance goes on from the nearest point of the box.
  float inner = GlyphIn(v_uv);
  float w = min(v_kind.y, 62.0);
  vec2 at = clamp(v_uv, v_box.xy + 0.5 * u_glyph_texel, v_box.zw - 0.5 * u_glyph_texel);
  float d = texture(u_glyph_dist, at).r * (255.0 / 4.0) + length((v_uv - at) / u_glyph_texel);
  float outer = w > 0.0 ? max(inner, clamp(w + 1.0 - d, 0.0, 1.0)) : inner;
  o_color = v_color * inner + v_outline * outer * (1.0 - inner);
#endif
#if FILL
  if (CutByFill()) discard;
#endif
}
)";

}  // namespace tb
