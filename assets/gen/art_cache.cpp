/*
 * Reads and writes the picture and sound files of the art cache, and treats a file that fails its
 * checks just like an absent one, so the caller simply gets nothing. Load and LoadSound check
 * sizes before they allocate and then demand an exact length. Store and StoreSound hand their
 * bytes to WriteWhole, which creates the folder and puts the file in place by a rename. The one
 * piece of state is the folder path: while it is empty, loads give nothing, stores return false
 * and the clean-up does nothing.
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
constexpr int kMaxSide = 8192;

// Goes to disk as raw memory, so the order and types of the fields and the machine's byte order
// are the file format. Eight bytes of magic, two 4-byte integers and four 4-byte floats make 32
// bytes with no padding.
struct Header {
  std::array<char, 8> magic;
  int32_t width, height;
  float border_left, border_bottom, border_right, border_top;
};

struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// Picture names become file names only when they cannot leave the folder or hide as dot files.
bool SafeName(const std::string& name) {
  // A slash is not among the allowed characters, so "a/b" fails, as do ".." and ".x" by their
  // first character, while "button_green" passes.
  if (name.empty() || name.size() > 100 || name[0] == '.') return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'))
      return false;
  return true;
}

// The longest clip, the music loop, is well under this.
constexpr size_t kMaxSoundBytes = 16u << 20;

// Little-endian whatever the machine's own order: bytes 12, 4, 0, 0 give 12 + 4 * 256 = 1036. The
// top byte is widened to unsigned first because shifting it as an int could reach the sign bit.
uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// A WAV file as MakeWav writes it (a format chunk, then the samples) whose length fields both
// say exactly how long it is.
bool WholeWav(const std::vector<uint8_t>& wav) {
  // The size test comes first, since the later ones read up to byte 43. In a file of 1044 bytes
  // the field at 4 must hold 1036 and the one at 40 must hold 1000.
  return wav.size() >= 44 && wav.size() <= kMaxSoundBytes &&
         std::memcmp(wav.data(), "RIFF", 4) == 0 && std::memcmp(wav.data() + 8, "WAVE", 4) == 0 &&
         std::memcmp(wav.data() + 36, "data", 4) == 0 && Le32(wav.data() + 4) == wav.size() - 8 &&
         Le32(wav.data() + 40) == wav.size() - 44;
}

}  // namespace

std::string PictureCache::DefaultFolder() {
  const char* setting = std::getenv("TILEBLOOM_ART_CACHE");
  if (setting && std::string(setting) == "off") return {};
  return XdgCacheDir() + "/art-" + TB_ART_HASH;
}

std::string PictureCache::PathOf(const std::string& name, const char* extension) const {
  return folder_ + "/" + name + extension;
}

std::optional<Made> PictureCache::Load(const std::string& name) const {
  if (folder_.empty() || !SafeName(name)) return std::nullopt;
  File f(std::fopen(PathOf(name).c_str(), "rb"));
  if (!f) return std::nullopt;
  Header h{};
  // The sides are checked before the bitmap is made, so a damaged header cannot ask for a negative
  // or enormous allocation.
  if (std::fread(&h, sizeof h, 1, f.get()) != 1 || h.magic != kMagic || h.width <= 0 ||
      h.height <= 0 || h.width > kMaxSide || h.height > kMaxSide)
    return std::nullopt;
  Made made;
  made.bitmap = Bitmap(h.width, h.height);
  made.border_left = h.border_left;
  made.border_bottom = h.border_bottom;
  made.border_right = h.border_right;
  made.border_top = h.border_top;
  // Both directions count: too few pixel bytes fail the read, and a single byte left over fails
  // the end-of-file test.
  if (std::fread(made.bitmap.rgba.data(), 1, made.bitmap.rgba.size(), f.get()) !=
          made.bitmap.rgba.size() ||
      std::fgetc(f.get()) != EOF)
    return std::nullopt;
  return made;
}

bool PictureCache::Store(const std::string& name, const Made& made) const {
  if (folder_.empty() || !SafeName(name) || made.bitmap.empty()) return false;
  const Header h{kMagic,           made.bitmap.width,  made.bitmap.height,
                 made.border_left, made.border_bottom, made.border_right,
                 made.border_top};
  return WriteWhole(PathOf(name),
                    {{&h, sizeof h}, {made.bitmap.rgba.data(), made.bitmap.rgba.size()}});
}

std::optional<std::vector<uint8_t>> PictureCache::LoadSound(const std::string& name) const {
  if (folder_.empty() || !SafeName(name)) return std::nullopt;
  File f(std::fopen(PathOf(name, ".wav").c_str(), "rb"));
  if (!f) return std::nullopt;
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return std::nullopt;
  const long size = std::ftell(f.get());
  // An empty file passes here with size 0 and is turned down by WholeWav below.
  if (size < 0 || static_cast<size_t>(size) > kMaxSoundBytes) return std::nullopt;
  std::rewind(f.get());
  std::vector<uint8_t> wav(static_cast<size_t>(size));
  if (std::fread(wav.data(), 1, wav.size(), f.get()) != wav.size() || !WholeWav(wav))
    return std::nullopt;
  return wav;
}

bool PictureCache::StoreSound(const std::string& name, const std::vector<uint8_t>& wav) const {
  // The same test as in LoadSound, so a clip that could not be read back is never written.
  if (folder_.empty() || !SafeName(name) || !WholeWav(wav)) return false;
  return WriteWhole(PathOf(name, ".wav"), {{wav.data(), wav.size()}});
}

bool PictureCache::WriteWhole(const std::string& path,
                              std::initializer_list<std::pair<const void*, size_t>> parts) const {
  if (!MakeDirectories(folder_)) return false;
  // The process id keeps two running games from writing into the same temporary file.
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  {
    File f(std::fopen(temporary.c_str(), "wb"));
    if (!f) return false;
    bool written = true;
    for (const auto& [data, size] : parts)
      written = written && std::fwrite(data, 1, size, f.get()) == size;
    // Buffered bytes may reach the disk only now, so a full disk can first show here; the result
    // of the later fclose is ignored.
    written = written && std::fflush(f.get()) == 0;
    if (!written) {
      // Closes the file before it is deleted.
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
  // If the parent folder cannot be opened, the iterator starts at its end and the loop does
  // nothing.
  for (const auto& entry : std::filesystem::directory_iterator(mine.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("art-", 0) == 0 && entry.path() != mine && entry.is_directory(ec))
      std::filesystem::remove_all(entry.path(), ec);
  }
}

}  // namespace tb::art
