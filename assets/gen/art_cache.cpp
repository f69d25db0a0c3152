/*
 * Keeps painted pictures as files, one header followed by raw pixels, in a folder whose name
 * carries the generator's hash. Load checks a file fully and reports every problem as a miss, so
 * the caller simply paints again. Store writes beside the target and renames into place. An empty
 * folder name switches off loading, storing and clean-up alike.
 */
#include "assets/gen/art_cache.h"

#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "assets/gen/art_hash.h"
#include "common/xdg.h"

namespace tb::art {
namespace {

constexpr std::array<char, 8> kMagic = {'T', 'B', 'P', 'I', 'C', '1', '\n', '\0'};
// Bounds the sides read from a file before a bitmap of that size is allocated, so a damaged header
// cannot ask for a huge one.
constexpr int kMaxSide = 8192;

// Written and read as it lies in memory: 8 + 2*4 + 4*4 = 32 bytes, in the machine's own byte
// order. Changing a field changes the file format.
struct Header {
  std::array<char, 8> magic;
  int32_t width, height;
  float border_left, border_bottom, border_right, border_top;
};

// unique_ptr calls this only for a non-null pointer, so a failed fopen never reaches fclose.
struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// Picture names become file names only when they cannot leave the folder or hide as dot files.
bool SafeName(const std::string& name) {
  // The leading-dot test also refuses "." and "..", and the character test below refuses the
  // slash.
  if (name.empty() || name.size() > 100 || name[0] == '.') return false;
  // The cast matters: isalnum is undefined for a negative char, which bytes above 127 can be.
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'))
      return false;
  return true;
}

}  // namespace

std::string PictureCache::DefaultFolder() {
  const char* setting = std::getenv("TILEBLOOM_ART_CACHE");
  if (setting && std::string(setting) == "off") return {};
  return XdgCacheDir() + "/art-" + TB_ART_HASH;
}

std::string PictureCache::PathOf(const std::string& name) const {
  return folder_ + "/" + name + ".pic";
}

std::optional<Made> PictureCache::Load(const std::string& name) const {
  if (folder_.empty() || !SafeName(name)) return std::nullopt;
  File f(std::fopen(PathOf(name).c_str(), "rb"));
  if (!f) return std::nullopt;
  Header h{};
  if (std::fread(&h, sizeof h, 1, f.get()) != 1 || h.magic != kMagic || h.width <= 0 ||
      h.height <= 0 || h.width > kMaxSide || h.height > kMaxSide)
    return std::nullopt;
  Made made;
  made.bitmap = Bitmap(h.width, h.height);
  made.border_left = h.border_left;
  made.border_bottom = h.border_bottom;
  made.border_right = h.border_right;
  made.border_top = h.border_top;
  // The pixel count must match exactly: a short read fails here, and one byte too many fails the
  // end-of-file test.
  if (std::fread(made.bitmap.rgba.data(), 1, made.bitmap.rgba.size(), f.get()) !=
          made.bitmap.rgba.size() ||
      std::fgetc(f.get()) != EOF)
    return std::nullopt;
  return made;
}

bool PictureCache::Store(const std::string& name, const Made& made) const {
  if (folder_.empty() || !SafeName(name) || made.bitmap.empty()) return false;
  if (!MakeDirectories(folder_)) return false;
  const std::string path = PathOf(name);
  // The process id keeps two running games from writing the same temporary file.
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  {
    File f(std::fopen(temporary.c_str(), "wb"));
    if (!f) return false;
    const Header h{kMagic,           made.bitmap.width,  made.bitmap.height,
                   made.border_left, made.border_bottom, made.border_right,
                   made.border_top};
    // fwrite may only fill the buffer, so the flush is part of the test: a full disk can show up
    // there first.
    const bool written = std::fwrite(&h, sizeof h, 1, f.get()) == 1 &&
                         std::fwrite(made.bitmap.rgba.data(), 1, made.bitmap.rgba.size(),
                                     f.get()) == made.bitmap.rgba.size() &&
                         std::fflush(f.get()) == 0;
    if (!written) {
      f.reset();
      std::remove(temporary.c_str());
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) std::filesystem::remove(temporary, ec);
  return !ec;
}

void PictureCache::RemoveOtherVersions() const {
  if (folder_.empty()) return;
  const std::filesystem::path mine(folder_);
  std::error_code ec;
  // With ec given, a parent folder that cannot be opened yields an empty range instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(mine.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("art-", 0) == 0 && entry.path() != mine && entry.is_directory(ec))
      std::filesystem::remove_all(entry.path(), ec);
  }
}

}  // namespace tb::art
