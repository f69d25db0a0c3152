#include <fontconfig/fontconfig.h>

#include <string>

#include "engine/render/font.h"

// The desktop asks fontconfig; the page has its font packed beside it
// (engine/web/font_find_web.cpp).
namespace tb {

std::string Font::Find(const std::string& pattern_text) {
  // A configuration of our own, released after the look-up: the font is found once per run.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return {};
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(pattern_text.c_str()));
  if (!pattern) {
    FcConfigDestroy(config);
    return {};
  }
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  std::string path;
  if (match) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      path = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return path;
}

}  // namespace tb
