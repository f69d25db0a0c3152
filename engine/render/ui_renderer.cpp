/*
 * Collects a world's canvases into one vertex batch per frame and draws it with OpenGL ES, or
 * draws nothing when the picture would be the same. Render starts the batch and sends each canvas
 * through Walk, which carries a transform and a clip down the node tree while the image and text
 * methods append vertices. Collecting comes before the glyph upload because laying out texts can
 * bring new glyphs, and the comparison and GL draws come last. Walk hands the current clip to the
 * drawing methods through clip_, and UseState must run before vertices are reserved so that they
 * fall under the right state.
 */
#include "engine/render/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/material.h"
#include "engine/render/mesh_modifier.h"
#include "engine/render/mip_upload.h"
#include "engine/render/sprite_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_input.h"
#include "engine/world.h"

namespace tb {
namespace {

// Clamping comes before the cast, so out-of-range colours saturate instead of wrapping: 1.2 gives
// 255, and 0.5 becomes 127.5 and rounds to 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

void SetColor(uint8_t out[4], Color c) {
  out[0] = Byte(c.r);
  out[1] = Byte(c.g);
  out[2] = Byte(c.b);
  out[3] = Byte(c.a);
}

// Highest mip level of the glyph texture, so it has levels 0, 1 and 2. One texel of level 2 covers
// 4 by 4 texels of level 0, which is why UploadGlyphs works in blocks of 4 rows.
constexpr int kGlyphLevels = 2;

// Index in the upper 32 bits, generation below: two objects that share an index but differ in
// generation do not share a cached text.
uint64_t Key(ObjectId id) { return (static_cast<uint64_t>(id.index) << 32) | id.generation; }

}  // namespace

// One step down the tree without asking for the child's world transform. The position goes through
// the parent's scale and rotation, while rotations add and scales multiply per axis. With a parent
// at (100, 0), turned 90 degrees and scaled by 2, a child at (10, 0) lands at (100, 20).
UiRenderer::Xform UiRenderer::Xform::Child(const Node& child) const {
  Xform out;
  const Vec3 p = child.local_position();
  out.position = Apply({p.x, p.y});
  out.rotation = rotation + child.local_rotation();
  const Vec3 s = child.local_scale();
  out.scale = {scale.x * s.x, scale.y * s.y};
  out.cos_r = std::cos(Radians(out.rotation));
  out.sin_r = std::sin(Radians(out.rotation));
  return out;
}

// Starting point where no parent Xform is at hand: a canvas root, or a masked ancestor above it.
// Below the root, Child takes over.
UiRenderer::Xform UiRenderer::Xform::Of(const Node& node) {
  Xform out;
  const Vec3 p = node.world_position();
  const Vec3 s = node.world_scale();
  out.position = {p.x, p.y};
  out.rotation = node.world_rotation();
  out.scale = {s.x, s.y};
  out.cos_r = std::cos(Radians(out.rotation));
  out.sin_r = std::sin(Radians(out.rotation));
  return out;
}

UiRenderer::UiRenderer() {
  GLint stencil_bits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencil_bits);
  // The stencil reference travels in one byte of BatchState, so fewer than 8 bits could not hold
  // its range. Without them turned masks clip by their bounding box alone.
  has_stencil_ = stencil_bits >= 8;
  glGetError();  // a context that does not know the query leaves scissor-only clipping
  glGenTextures(1, &glyph_texture_);
  glBindTexture(GL_TEXTURE_2D, glyph_texture_);
  // Texts are laid out in canvas units and drawn smaller in small windows: mipmapped glyphs
  // stay smooth there.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // A mipmapped texture is complete only when every level up to the maximum exists; capping it
  // here makes these few levels enough.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kGlyphLevels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  DefineLevels(GlyphAtlas::kSize, GlyphAtlas::kSize, DefaultGlyphAtlas().pixels().data(), 1,
               kGlyphLevels);
  // Levels 1 and 2 are made with the first glyphs (every text drawn brings its glyphs).
}

UiRenderer::~UiRenderer() {
  if (glyph_texture_) glDeleteTextures(1, &glyph_texture_);
  if (glyph_distance_texture_) glDeleteTextures(1, &glyph_distance_texture_);
}

// Sends the atlas rows changed since the last call, and makes the distance texture once an outline
// has been collected. Render must call it after collecting and before drawing. A true result makes
// a frame that is drawn drop its cached picture.
bool UiRenderer::UploadGlyphs() {
  GlyphAtlas& atlas = DefaultGlyphAtlas();
  // All binding here happens on texture unit 1, leaving the picture bound on unit 0 alone; unit 0
  // is made active again before returning.
  glActiveTexture(GL_TEXTURE1);
  int first, last;
  const bool dirty = atlas.TakeDirtyRows(first, last);
  if (dirty) {
    // Whole rows, on whole texels of the smallest level.
    constexpr int kAlign = 1 << kGlyphLevels;
    // Widens the dirty range to multiples of 4: rows 5 to 9 become 4 to 11, which is 8 rows at
    // level 0 and exactly 2 at level 2.
    first = first / kAlign * kAlign;
    last = std::min(GlyphAtlas::kSize, (last / kAlign + 1) * kAlign) - 1;
    glBindTexture(GL_TEXTURE_2D, glyph_texture_);
    UploadBlock(0, first, GlyphAtlas::kSize, last - first + 1,
                &atlas.pixels()[static_cast<size_t>(first) * GlyphAtlas::kSize], GlyphAtlas::kSize,
                1, kGlyphLevels);
  }
  // Takes the same widened rows as the coverage texture. It stands before the creation below,
  // since a new distance texture is filled whole and needs no partial update.
  if (glyph_distance_texture_ && dirty) {
    glBindTexture(GL_TEXTURE_2D, glyph_distance_texture_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, GlyphAtlas::kSize, last - first + 1, GL_RED,
                    GL_UNSIGNED_BYTE,
                    &atlas.distances()[static_cast<size_t>(first) * GlyphAtlas::kSize]);
  }
  // DrawText sets outlines_drawn_ during collecting, so the texture already exists when the first
  // outlined text is drawn in this same frame.
  const bool created_distances = !glyph_distance_texture_ && outlines_drawn_;
  if (created_distances) {
    // Made when the first outline is drawn: most screens have none.
    atlas.EnableDistances();
    glGenTextures(1, &glyph_distance_texture_);
    glBindTexture(GL_TEXTURE_2D, glyph_distance_texture_);
    // Filtered but never mipmapped: an average of distances is no distance.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows are tightly packed single bytes; with GL's default alignment of 4, rows of other
    // lengths would be read with padding that is not there.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::kSize, GlyphAtlas::kSize, 0, GL_RED,
                 GL_UNSIGNED_BYTE, atlas.distances().data());
  }
  batch_.set_glyph_distance_texture(glyph_distance_texture_);
  glActiveTexture(GL_TEXTURE0);
  return dirty || created_distances;
}

FrameChange UiRenderer::Render(World& world, const CanvasMapping& mapping, Color clear,
                               Color letterbox, bool force) {
  // Counted up before anything is collected, so the first frame is 1 and a CachedText whose frame
  // is 0 has never been filled.
  ++frame_;
  mapping_ = mapping;
  stats_ = {};
  // DrawText lowers this while it meets the text being edited; with no such text it stays
  // infinite.
  blink_in_ = std::numeric_limits<double>::infinity();

  // Everything is collected first, so the glyphs new in this frame are uploaded once, before
  // the first draw, and a frame that would draw the picture already shown is not drawn at all.
  batch_.Begin(CanvasMapping::kReference, glyph_texture_);
  // Light bands are part of the game's picture: they stand still while the game is paused.
  batch_.set_time(static_cast<float>(world.time().game_time));
  for (Canvas* canvas : CanvasesInDrawOrder(world)) DrawCanvas(world, *canvas);
  // A cached picture drawn with texels that change since is stale (new glyphs, a new sprite on
  // a shared page): the frame is drawn whole again.
  const bool uploaded = UploadGlyphs() || textures_.uploads() != sprite_uploads_;
  sprite_uploads_ = textures_.uploads();

  // Texts not drawn for a while give their meshes back.
  if (frame_ % 120 == 0)
    std::erase_if(texts_, [this](const auto& entry) { return entry.second.frame + 120 < frame_; });

  // Window size, canvas view and both clear colours shape the picture besides the collected draws,
  // so a change in one of them counts as a changed frame without asking the batch. Until the first
  // drawn frame the last_ values mean nothing, hence drawn_once_.
  const bool surface_same = drawn_once_ && mapping.drawable_width == last_mapping_.drawable_width &&
                            mapping.drawable_height == last_mapping_.drawable_height &&
                            mapping.view_x == last_mapping_.view_x &&
                            mapping.view_y == last_mapping_.view_y &&
                            mapping.view_width == last_mapping_.view_width &&
                            mapping.view_height == last_mapping_.view_height &&
                            clear == last_clear_ && letterbox == last_letterbox_;
  const FrameChange change = surface_same ? batch_.Compare() : FrameChange::kChanged;
  // Leaves before touching the drawable. The stats then hold the canvas count but zero draw calls,
  // vertices and fragments.
  if (change == FrameChange::kNone && !force) return FrameChange::kNone;
  drawn_once_ = true;
  last_mapping_ = mapping;
  last_clear_ = clear;
  last_letterbox_ = letterbox;

  // The cached picture belongs to one surface and one set of texels. Resetting last_stable_ as
  // well means the opening draws must prove themselves still again before they are cached.
  if (!surface_same || uploaded) {
    frame_cache_.Forget();
    batch_.ForgetPrefix();
    last_stable_ = 0;
  }
  const int dw = mapping.drawable_width, dh = mapping.drawable_height;
  const int vx = static_cast<int>(std::lround(mapping.view_x));
  const int vw = static_cast<int>(std::lround(mapping.view_width));
  const int vh = static_cast<int>(std::lround(mapping.view_height));
  // GL counts from the bottom edge, the mapping from the top: with a height of 1080, a view at y
  // 100 that is 900 tall starts at 1080 - 100 - 900 = 80.
  const int vy = dh - static_cast<int>(std::lround(mapping.view_y)) - vh;
  batch_.set_viewport(vx, vy, vw, vh);
  const double window = static_cast<double>(dw) * dh;
  // The frame starts from the cached opening draws when it begins with them; else it is drawn
  // whole, and its opening draws are cached once they stood still for a frame and cover at
  // least the window (a copy of the window then costs less than drawing them).
  size_t from = frame_cache_.holds(dw, dh) ? batch_.KeptPrefix() : 0;
  const size_t stable = from > 0 ? 0 : batch_.StablePrefix();
  // BeginFill stands last so that it runs only when all other conditions hold. If it returns
  // false, the frame is simply drawn whole.
  const bool fill = frame_cache_on_ && stable > 0 && stable == last_stable_ && vw > 0 && vh > 0 &&
                    batch_.FragmentsOfRange(0, stable) >= window && frame_cache_.BeginFill(dw, dh);
  last_stable_ = stable;
  if (from == 0) {
    // glClear ignores the viewport but obeys the scissor box. The scissor test therefore has to be
    // off to clear the whole drawable, and on to keep the canvas colour inside the view.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, dw, dh);
    // Colours are multiplied by their alpha before they are stored: white at alpha 0.5 clears to
    // 0.5 in all four channels.
    glClearColor(letterbox.r * letterbox.a, letterbox.g * letterbox.a, letterbox.b * letterbox.a,
                 letterbox.a);
    glClear(GL_COLOR_BUFFER_BIT);
    // With no canvas area the letterbox is the whole picture. Forgetting the batch makes the next
    // Render draw again instead of comparing with draws that never ran.
    if (vw <= 0 || vh <= 0) {
      batch_.Forget();
      return change;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    glClearColor(clear.r * clear.a, clear.g * clear.a, clear.b * clear.a, clear.a);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }
  // The opening draws go into the cache here, and CopyOut below brings them to the window. Setting
  // from to their count keeps End from drawing them a second time.
  if (fill) {
    glViewport(vx, vy, vw, vh);
    batch_.DrawRange(0, stable);
    batch_.KeepPrefix(stable);
    from = stable;
  }
  if (from > 0) {
    frame_cache_.CopyOut();
    // The copy shades each window pixel once, so it is counted like a draw of that size.
    batch_.add_fragments(window);
  }
  // Mask shapes count up from 0, so what an earlier frame left in the stencil must go before End
  // draws.
  if (has_stencil_) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }
  glViewport(vx, vy, vw, vh);
  // End draws what follows the first `from` draws; the stats are read afterwards, when the counts
  // are complete.
  batch_.End(from);
  stats_.draw_calls = batch_.draw_calls();
  stats_.vertices = batch_.vertices_drawn();
  stats_.fragments = batch_.fragments();
  return change;
}

// Returns the axis-aligned box around the node's transformed rectangle, cut by the incoming box. A
// 100 by 100 mask turned 45 degrees gives a box about 141 wide.
UiRenderer::Clip UiRenderer::MaskOf(const Node& node, const Xform& xf, Clip clip) const {
  const Vec2 h = node.size() * 0.5f;
  const Vec2 corners[4] = {xf.Apply({-h.x, -h.y}), xf.Apply({-h.x, h.y}), xf.Apply({h.x, h.y}),
                           xf.Apply({h.x, -h.y})};
  // Starts inside out, so the first corner sets all four sides.
  Clip mine{true, 1e30f, 1e30f, -1e30f, -1e30f};
  for (Vec2 c : corners) {
    mine.x0 = std::min(mine.x0, c.x);
    mine.y0 = std::min(mine.y0, c.y);
    mine.x1 = std::max(mine.x1, c.x);
    mine.y1 = std::max(mine.y1, c.y);
  }
  // Boxes that do not overlap leave x1 <= x0 or y1 <= y0. Callers must take that as empty; Walk
  // stops there, and UseState turns it into a zero-sized scissor.
  if (clip.on) {
    mine.x0 = std::max(mine.x0, clip.x0);
    mine.y0 = std::max(mine.y0, clip.y0);
    mine.x1 = std::min(mine.x1, clip.x1);
    mine.y1 = std::min(mine.y1, clip.y1);
  }
  return mine;
}

// Collects enabled masks from the parent upward, then applies them outermost first. The canvas's
// own mask is not among them, as Walk handles it.
void UiRenderer::DrawCanvas(World& world, Canvas& canvas) {
  ++stats_.canvases;
  Node& root = canvas.node();
  // A nested canvas is its own layer but still sits inside its ancestors' masks.
  Clip clip;
  std::vector<const Node*> masked;
  for (const Node* n = root.parent(); n; n = n->parent())
    if (auto* mask = n->GetComponent<RectMask>(); mask && mask->enabled()) masked.push_back(n);
  for (auto it = masked.rbegin(); it != masked.rend(); ++it)
    clip = MaskOf(**it, Xform::Of(**it), clip);
  // The final true tells Walk that this node is the canvas being drawn; otherwise its own Canvas
  // component would end the walk at once.
  Walk(world, root, Xform::Of(root), clip, true);
}

// Null means ordinary drawing: no material, a disabled one, the default shader, or an unknown
// name. The insert succeeds once per name, so an unknown shader is logged once and not every
// frame.
const Material* UiRenderer::ActiveMaterial(const Node& node) {
  const auto* material = node.GetComponent<Material>();
  if (!material || !material->enabled() || material->shader() == "UI/Default") return nullptr;
  const std::string& shader = material->shader();
  if (shader != "UI/Outline" && shader != "UI/FlowLight") {
    if (unknown_shaders_.insert(shader).second)
      LogWarn("render: no shader named \"" + shader + "\" (" + node.Path() +
              "); drawn with UI/Default");
    return nullptr;
  }
  return material;
}

// Gathers the shader's values, with a fallback for each. When the band sprite is missing or has no
// pixels, texture and rect keep the defaults of FlowLight.
FlowLight UiRenderer::FlowLightOf(World& world, const Material& material) {
  FlowLight flow;
  const std::string band = material.GetTexture("_FlowTex");
  if (!band.empty()) {
    if (auto sprite = Sprites(world).Find(band);
        sprite && sprite->bitmap && !sprite->bitmap->empty()) {
      const SpriteTexture t = textures_.Get(sprite);
      flow.texture = t.texture;
      flow.rect[0] = t.u0;
      flow.rect[1] = t.v0;
      flow.rect[2] = t.u1;
      flow.rect[3] = t.v1;
    }
  }
  flow.color = material.GetColor("_FlowlightColor", {1, 1, 1, 1});
  flow.speed = material.GetFloat("_MoveSpeed", 2);
  flow.strength = material.GetFloat("_AmScale", 0.05f);
  flow.width = material.GetFloat("_Width", 1);
  const MaterialVector tiling = material.GetVector("_Tiling", {1, 1, 0, 0});
  flow.tiling[0] = tiling.x;
  flow.tiling[1] = tiling.y;
  return flow;
}

// Builds the state for the next vertices from its arguments and clip_, so clip_ must be set first.
void UiRenderer::UseState(GLuint texture, uint8_t program, int16_t flow) {
  BatchState state;
  state.program = program;
  state.flow = flow;
  state.stencil_ref = static_cast<uint8_t>(clip_.stencil);
  // A texture of 0 means "does not matter": keeping the current one avoids a needless state change
  // between an image and a text. Before any texture was set, the white one stands in.
  state.texture = texture                  ? texture
                  : batch_.state().texture ? batch_.state().texture
                                           : textures_.white();
  if (clip_.on) {
    const Vec2 a = mapping_.CanvasToPixel({clip_.x0, clip_.y1});  // top-left
    const Vec2 b = mapping_.CanvasToPixel({clip_.x1, clip_.y0});  // bottom-right
    // Rounds outward so partly covered pixels stay visible: 10.3 to 20.2 becomes 10 to 21, a width
    // of 11.
    const int x0 = static_cast<int>(std::floor(a.x)), x1 = static_cast<int>(std::ceil(b.x));
    const int top = static_cast<int>(std::floor(a.y)), bottom = static_cast<int>(std::ceil(b.y));
    state.clipped = true;
    state.clip[0] = x0;
    // Pixel rows count from the top, GL's scissor from the bottom: with a height of 1080, a bottom
    // edge at 300 gives 780.
    state.clip[1] = mapping_.drawable_height - bottom;
    // GL rejects a negative scissor size, which an empty clip could otherwise produce.
    state.clip[2] = std::max(0, x1 - x0);
    state.clip[3] = std::max(0, bottom - top);
  }
  batch_.SetState(state);
}

// Draws a node's own components, then its children, so children lie on top. The clip is passed by
// value: what one subtree adds does not reach its siblings.
void UiRenderer::Walk(World& world, Node& node, const Xform& xf, Clip clip, bool canvas_root) {
  if (!node.active_in_hierarchy()) return;
  // An enabled nested canvas is left out with its whole subtree, as it is a layer of its own. A
  // disabled one is walked like a plain node.
  if (!canvas_root)
    if (auto* canvas = node.GetComponent<Canvas>(); canvas && canvas->enabled()) return;
  // Set before the node's mask is looked at, so a mask clips the node's children but not the
  // node's own images and texts.
  clip_ = clip;
  for (const auto& component : node.components()) {
    if (!component->enabled()) continue;
    if (auto* image = dynamic_cast<const Image*>(component.get()))
      DrawImage(world, *image, xf);
    else if (auto* text = dynamic_cast<const Text*>(component.get()))
      DrawText(world, *text, xf);
  }
  bool stenciled = false;
  if (auto* mask = node.GetComponent<RectMask>(); mask && mask->enabled()) {
    clip = MaskOf(node, xf, clip);
    if (clip.x1 <= clip.x0 || clip.y1 <= clip.y0) return;  // nothing of the subtree shows
    // Scissor clips to the mask's bounding box; a turned mask also needs its exact shape.
    const float turn = std::fmod(std::abs(xf.rotation), 90.f);
    // A rectangle turned by a multiple of 90 degrees fills its bounding box, so the scissor is
    // enough: 180 leaves 0 and 359.995 leaves 89.995, both skipped, while 45 takes the stencil
    // path.
    if (has_stencil_ && turn > 0.01f && turn < 89.99f && clip.stencil < 255) {
      // The shape is pushed before the count goes up: from a count of 0, the push carries
      // reference 0 and the children carry 1.
      clip_ = clip;
      MaskShape(node, xf, kStencilPush);
      ++clip.stencil;
      stenciled = true;
    }
  }
  for (size_t i = 0; i < node.child_count(); ++i) {
    Node& child = *node.child(i);
    Walk(world, child, xf.Child(child), clip, false);
  }
  if (stenciled) {
    // The children left their own clip in clip_. Putting this one back gives the pop the same
    // scissor box as the push, with the raised count.
    clip_ = clip;
    MaskShape(node, xf, kStencilPop);
  }
}

// UseState sets up clip and program, then the state is read back to add the stencil operation.
// Push and pop must draw the same rectangle, or counts would stay behind.
void UiRenderer::MaskShape(const Node& node, const Xform& xf, uint8_t op) {
  UseState(textures_.white(), ProgramIndex(DrawKind::kSolid, false));
  BatchState state = batch_.state();
  state.stencil_op = op;
  batch_.SetState(state);
  const Vec2 h = node.size() * 0.5f;
  SolidQuad({-h.x, -h.y}, {h.x, h.y}, xf, {0, 0, 0, 1});  // only the stencil sees it
}

void UiRenderer::DrawCaret(const Text& text, const Xform& xf, Vec2 at, float height) {
  UseState(textures_.white(), ProgramIndex(DrawKind::kSolid, false));
  // The caret is 6% of the font size wide, but at least 2 units: size 40 gives 2.4, size 30 gives
  // 2. Both values are halved because the quad is built around its centre.
  const float w = std::max(2.f, text.font_size() * 0.06f) / 2, h = height / 2;
  SolidQuad({at.x - w, at.y - h}, {at.x + w, at.y + h}, xf, text.color());
}

void UiRenderer::SolidQuad(Vec2 low, Vec2 high, const Xform& xf, Color color) {
  const Vec2 corners[4] = {low, {low.x, high.y}, high, {high.x, low.y}};
  BatchVertex* out = batch_.Reserve(6);
  // Two triangles sharing the diagonal, in the corner order QuadsToTriangles also uses.
  for (int k : {0, 1, 2, 2, 3, 0}) {
    BatchVertex& v = *out++;
    v = {};
    const Vec2 p = xf.Apply(corners[k]);
    v.x = p.x;
    v.y = p.y;
    SetColor(v.color, color);
    v.kind = static_cast<uint8_t>(DrawKind::kSolid);
  }
}

// Settles colour, size and texture first, then cuts the rectangle into cells and writes six
// vertices for each. A negative width or height is kept as a mirrored picture.
void UiRenderer::DrawImage(World& world, const Image& image, const Xform& xf) {
  const Node& node = image.node();
  Vec2 size = node.size();
  Color color = image.color();
  // A widget's state shows on its picture: darker while held down, greyed when not usable.
  if (auto* selectable = node.GetComponent<Selectable>()) {
    if (selectable->pressed()) {
      color = {color.r * 0.8f, color.g * 0.8f, color.b * 0.8f, color.a};
    } else if (!selectable->interactable()) {
      // The mean of the channels, darkened to 70%: (1, 0.5, 0) becomes 0.35 in all three, with
      // alpha kept. A pressed widget never gets here, as that case is tested first.
      const float grey = (color.r + color.g + color.b) / 3 * 0.7f;
      color = {grey, grey, grey, color.a};
    }
  }
  const bool filled = image.fill_method() != Image::FillMethod::kNone;
  // Besides saving work, this keeps the divisions by size further down from dividing by zero.
  if (size.x == 0 || size.y == 0 || color.a <= 0) return;
  if (filled && image.fill_amount() <= 0) return;

  std::shared_ptr<const Sprite> sprite;
  if (!image.sprite().empty()) {
    sprite = Sprites(world).Find(image.sprite());
    if (!sprite && missing_sprites_.insert(image.sprite()).second)
      LogWarn("render: no sprite named \"" + image.sprite() + "\" (" + node.Path() +
              "); drawn as a plain rectangle");
  }
  if (sprite && image.preserve_aspect()) {
    const Vec2 native = sprite->native_size();
    if (native.x > 0 && native.y > 0) {
      // The smaller ratio fits the whole picture inside: a 50 by 50 sprite in a 200 by 100 node
      // gets k = 2 and is drawn 100 by 100. copysign keeps the mirroring.
      const float k = std::min(std::abs(size.x) / native.x, std::abs(size.y) / native.y);
      size = {std::copysign(native.x * k, size.x), std::copysign(native.y * k, size.y)};
    }
  }

  SpriteTexture tex;
  DrawKind kind = DrawKind::kSolid;
  if (sprite && sprite->bitmap && !sprite->bitmap->empty()) {
    tex = textures_.Get(sprite);
    kind = DrawKind::kSprite;
  } else {
    tex.texture = textures_.white();
  }

  // Columns and rows of the picture: three each when sliced, one otherwise.
  const float hw = size.x / 2, hh = size.y / 2;
  float xs[4], ys[4], us[4], vs[4];
  int cols = 1, rows = 1;
  xs[0] = -hw;
  ys[0] = -hh;
  us[0] = tex.u0;
  vs[0] = tex.v1;  // bottom row of the picture
  if (kind == DrawKind::kSprite && sprite->sliced()) {
    const Vec2 native = sprite->native_size();
    float l = sprite->border_left, r = sprite->border_right;
    float b = sprite->border_bottom, t = sprite->border_top;
    // Borders shrink together when the rectangle is smaller than they are.
    const float kx = std::min(1.f, std::abs(size.x) / std::max(l + r, 1e-3f));
    const float ky = std::min(1.f, std::abs(size.y) / std::max(b + t, 1e-3f));
    const float du = tex.u1 - tex.u0, dv = tex.v1 - tex.v0;
    cols = rows = 3;
    xs[1] = -hw + l * kx;
    xs[2] = hw - r * kx;
    xs[3] = hw;
    ys[1] = -hh + b * ky;
    ys[2] = hh - t * ky;
    ys[3] = hh;
    // Texture cuts use the full border widths, without kx: a shrunken border still shows all of
    // its picture, squeezed.
    us[1] = tex.u0 + du * (l / native.x);
    us[2] = tex.u1 - du * (r / native.x);
    us[3] = tex.u1;
    vs[1] = tex.v1 - dv * (b / native.y);
    vs[2] = tex.v0 + dv * (t / native.y);
    vs[3] = tex.v0;
  } else {
    xs[1] = hw;
    ys[1] = hh;
    us[1] = tex.u1;
    vs[1] = tex.v0;
  }

  // A completely filled image is treated as unfilled, so it can use the program without the fill
  // test.
  const auto method = static_cast<uint8_t>(
      !filled || image.fill_amount() >= 1 ? 0 : static_cast<int>(image.fill_method()));
  int16_t flow = -1;
  if (const Material* material = ActiveMaterial(node)) {
    // The effect needs a picture to run over; a plain rectangle with this material stays solid and
    // flow stays -1.
    if (material->shader() == "UI/FlowLight" && kind == DrawKind::kSprite) {
      flow = batch_.AddFlowLight(FlowLightOf(world, *material));
      kind = DrawKind::kFlowLight;
    }
  }
  UseState(tex.texture, ProgramIndex(kind, method != 0), flow);
  const uint8_t origin = static_cast<uint8_t>(image.fill_origin());
  const uint8_t clockwise = image.fill_clockwise() ? 1 : 0;
  BatchVertex proto{};
  SetColor(proto.color, color);
  proto.fill_amount = image.fill_amount();
  proto.fill_method = method;
  proto.fill_origin = origin;
  proto.fill_clockwise = clockwise;
  proto.kind = static_cast<uint8_t>(kind);

  // 54 vertices when sliced (9 cells of 6), otherwise 6.
  BatchVertex* out = batch_.Reserve(static_cast<size_t>(cols * rows * 6));
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < cols; ++col) {
      const float x0 = xs[col], x1 = xs[col + 1], y0 = ys[row], y1 = ys[row + 1];
      const float u0 = us[col], u1 = us[col + 1], v0 = vs[row], v1 = vs[row + 1];
      const struct {
        float x, y, u, v;
      } c[4] = {{x0, y0, u0, v0}, {x0, y1, u0, v1}, {x1, y1, u1, v1}, {x1, y0, u1, v0}};
      for (int k : {0, 1, 2, 2, 3, 0}) {
        BatchVertex& v = *out++;
        v = proto;
        const Vec2 p = xf.Apply({c[k].x, c[k].y});
        v.x = p.x;
        v.y = p.y;
        v.u = c[k].u;
        v.v = c[k].v;
        // Runs from 0 to 1 across the whole rectangle and not per cell, so a partial fill cuts a
        // sliced image as one piece.
        v.local_x = (c[k].x + hw) / size.x;
        v.local_y = (c[k].y + hh) / size.y;
      }
    }
}

// Reuses the text's triangles while nothing they depend on has changed, and only transforms them.
// Moving or turning a node therefore needs no new layout.
void UiRenderer::DrawText(World& world, const Text& text, const Xform& xf) {
  if (text.color().a <= 0) return;
  const Node& node = text.node();
  // The focused field's caret blinks at the end of its text, twice a second or so.
  const InputField* field = world.Global<UiInput>().focused();
  const bool editing = field && field->text_component() == &text;
  const double phase = std::fmod(world.time().real_time, 1.06);
  const bool caret = editing && phase < 0.53;
  // Time left until the caret changes: at phase 0.2 it hides in 0.33 seconds, at 0.8 it returns in
  // 0.26.
  if (editing) blink_in_ = std::min(blink_in_, (phase < 0.53 ? 0.53 : 1.06) - phase);
  // An empty text goes on when its caret shows, because the caret's place comes from the layout.
  if (text.text().empty() && !caret) return;
  const TextStyle style = StyleOf(text);

  // Folds the mesh effects into one number that depends on their order, state and version. One
  // enabled effect at version 3 gives 14, a disabled one 7, none 0.
  uint64_t modifiers = 0;
  for (const auto& component : node.components())
    if (auto* m = dynamic_cast<const MeshModifier*>(component.get()))
      modifiers = modifiers * 1000003u + (m->enabled() ? m->version() * 2 + 1 : 0) + 7;

  CachedText& cached = texts_[Key(text.id())];
  const uint64_t generation = DefaultGlyphAtlas().generation();
  if (cached.frame == 0 || !(cached.style == style) || cached.text != text.text() ||
      !(cached.rect == node.size()) || cached.generation != generation ||
      cached.modifiers != modifiers) {
    const TextLayout layout = LayoutText(text.text(), style, node.size(), DefaultGlyphAtlas());
    cached.triangles = QuadsToTriangles(layout.quads);
    ApplyMeshModifiers(node, cached.triangles);
    cached.caret = layout.caret;
    cached.caret_height = layout.caret_height;
    cached.text = text.text();
    cached.style = style;
    cached.rect = node.size();
    // Read again after the layout, so that a generation moved by this very layout does not force
    // another one next frame.
    cached.generation = DefaultGlyphAtlas().generation();
    cached.modifiers = modifiers;
  }
  // Stamped on reuse too, which keeps the entry alive. A text last drawn in frame 100 is dropped
  // at the cleanup of frame 240.
  cached.frame = frame_;
  if (caret) DrawCaret(text, xf, cached.caret, cached.caret_height);
  if (cached.triangles.empty()) return;

  DrawKind kind = DrawKind::kGlyph;
  uint8_t outline[4] = {0, 0, 0, 0};
  uint8_t width = 0;
  if (auto* material = node.GetComponent<Material>();
      material && material->enabled() && material->shader() == "UI/Outline") {
    kind = DrawKind::kOutlinedGlyph;
    outlines_drawn_ = true;
    SetColor(outline, material->GetColor("_OutlineColor", {1, 1, 1, 1}));
    // The upper bound keeps the width within a byte; the fraction is dropped, so 2.7 becomes 2.
    width = static_cast<uint8_t>(std::clamp(material->GetFloat("_OutlineWidth"), 0.f, 64.f));
  }
  UseState(0, ProgramIndex(kind, false));  // glyphs do not read the picture texture: keep it
  // Mesh effects may change the vertex count, so an incomplete last triangle is left out: 10
  // vertices draw 9.
  const size_t count = cached.triangles.size() / 3 * 3;
  BatchVertex* out = batch_.Reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const UiVertex& in = cached.triangles[i];
    BatchVertex& v = out[i];
    v = {};
    const Vec2 p = xf.Apply(in.position);
    v.x = p.x;
    v.y = p.y;
    v.u = in.uv0.x;
    v.v = in.uv0.y;
    SetColor(v.color, in.color);
    // The spare channels travel as the glyph's texture box, in the order uv1 then uv2.
    v.box[0] = in.uv1.x;
    v.box[1] = in.uv1.y;
    v.box[2] = in.uv2.x;
    v.box[3] = in.uv2.y;
    std::copy(outline, outline + 4, v.outline);
    v.kind = static_cast<uint8_t>(kind);
    v.outline_width = width;
  }
}

}  // namespace tb
