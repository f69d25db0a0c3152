/*
 * Turns code points into coverage bitmaps and metrics through FreeType. Each Font owns a FreeType
 * library and one face, and the shared default font is found by trying fontconfig patterns in
 * turn. The face holds a single current size, which Metrics and Render set before they read
 * anything, so calls on one Font change shared state and must not overlap between threads.
 */
#include "engine/render/font.h"

#include <SDL.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstring>
#include <mutex>

#include "engine/log.h"

namespace tb {
namespace {
FT_Face Face(void* f) { return static_cast<FT_Face>(f); }
}  // namespace

// The face belongs to the library, so it goes first. Either may be null when Open gave up halfway.
Font::~Font() {
  if (face_) FT_Done_Face(Face(face_));
  if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

std::unique_ptr<Font> Font::Open(const std::string& path, std::string* error) {
  std::unique_ptr<Font> font(new Font());
  font->path_ = path;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    if (error) *error = "FreeType cannot start";
    return nullptr;
  }
  font->library_ = library;
  FT_Face face = nullptr;
  if (path.empty() || FT_New_Face(library, path.c_str(), 0, &face) != 0) {
    if (error) *error = "cannot read font file \"" + path + "\"";
    return nullptr;
  }
  font->face_ = face;
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  return font;
}

Font* Font::Default() {
  static std::once_flag once;
  static std::unique_ptr<Font> font;
  std::call_once(once, [] {
    // A font without Chinese still draws the English texts: better than none at all.
    std::string error;
    // From the most to the least specific; ":" names no property, so any font will do. The first
    // file that opens ends the search. If none does, `font` stays null and later calls return that
    // without searching again.
    for (const char* pattern : {"sans-serif:lang=zh-cn", "sans-serif", ":"}) {
      const std::string path = Find(pattern);
      font = Open(path, &error);
      if (!font) continue;
      if (std::strcmp(pattern, "sans-serif:lang=zh-cn") == 0) {
        LogDebug("text: font " + path);
      } else {
        LogWarn(
            "text: no CJK-capable font (sans-serif:lang=zh-cn); Chinese texts are drawn as "
            "blanks with " +
            path);
      }
      return;
    }
    const std::string why =
        "No font was found on this computer (fontconfig knows none), so the game cannot draw its "
        "texts. Install a font package, such as fonts-noto-cjk, and start the game again.";
    LogError("text: " + why + " (" + error + ")");
    // Every text of the game is blank now: a window of the system's own says why, when there is
    // a display to show it on.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Tile Bloom", why.c_str(), nullptr);
  });
  return font.get();
}

void Font::SetSize(int pixel_size) {
  if (pixel_size == current_size_) return;
  FT_Set_Pixel_Sizes(Face(face_), 0, static_cast<FT_UInt>(pixel_size));
  current_size_ = pixel_size;
}

FontMetrics Font::Metrics(int pixel_size) {
  SetSize(pixel_size);
  const FT_Size_Metrics& m = Face(face_)->size->metrics;
  // FreeType counts in 1/64 pixel, so 1216 reads as 19 pixels. Its descender is negative below the
  // baseline, hence the sign change.
  FontMetrics out;
  out.ascender = m.ascender / 64.f;
  out.descender = -m.descender / 64.f;
  out.line_height = m.height / 64.f;
  // Some fonts state a height smaller than their own extent; lines set that close would overlap.
  if (out.line_height < out.ascender + out.descender)
    out.line_height = out.ascender + out.descender;
  return out;
}

bool Font::HasGlyph(uint32_t code_point) const {
  return FT_Get_Char_Index(Face(face_), code_point) != 0;
}

bool Font::Render(uint32_t code_point, int pixel_size, bool bold, GlyphImage& out) {
  SetSize(pixel_size);
  FT_Face face = Face(face_);
  out = {};
  if (FT_Load_Char(face, code_point, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
  // Emboldening works on the outline, so it has to come before FT_Render_Glyph. At 42 pixels the
  // strength is 126/64, about 2 pixels, and the advance below grows by the same amount.
  if (bold && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
    FT_Outline_Embolden(&face->glyph->outline, pixel_size * 3);  // 26.6: ~pixel_size/21 px
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& bm = face->glyph->bitmap;
  out.width = static_cast<int>(bm.width);
  out.height = static_cast<int>(bm.rows);
  out.bearing_x = face->glyph->bitmap_left;
  out.bearing_y = face->glyph->bitmap_top;
  out.advance = face->glyph->advance.x / 64.f + (bold ? pixel_size * 3 / 64.f : 0.f);
  out.coverage.resize(static_cast<size_t>(out.width) * out.height);
  // Rows in FreeType's buffer are `pitch` bytes apart, which may exceed the width, so they are
  // packed one by one. A space has no rows: its coverage stays empty and only the advance counts.
  for (int y = 0; y < out.height; ++y)
    std::memcpy(&out.coverage[static_cast<size_t>(y) * out.width], bm.buffer + y * bm.pitch,
                static_cast<size_t>(out.width));
  return true;
}

}  // namespace tb
