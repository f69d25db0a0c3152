#include <filesystem>
#include <system_error>

#include "engine/render/font.h"

// The page has no fontconfig: its one font, CJK-capable like the desktop's, is packed into the
// page's file system at a fixed place (cmake/WebPage.cmake). The pattern is not read.
namespace tb {

std::string Font::Find(const std::string& /*pattern_text*/) {
  constexpr char kPackedFont[] = "/fonts/wqy-microhei.ttc";
  std::error_code ec;
  return std::filesystem::is_regular_file(kPackedFont, ec) ? kPackedFont : std::string();
}

}  // namespace tb
