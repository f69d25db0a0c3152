#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "assets/gen/pictures_common.h"

namespace tb::art {

// Painted pictures and synthesised sounds kept on disk, so that each is made once per machine
// and version of the generator: one file each in a folder named after the generator's hash. A
// picture's file is its size, borders and premultiplied pixels as they lie in memory; a
// sound's is its WAV file. One that is damaged or cut short is made again and replaced. Files are
// written whole under a temporary name and then renamed, so games starting side by side never read
// half a picture.
class PictureCache {
 public:
  // `folder`: where this generator's pictures live (created on the first store).
  explicit PictureCache(std::string folder) : folder_(std::move(folder)) {}

  // $XDG_CACHE_HOME/tilebloom/art-<generator hash> (default ~/.cache/...); TILEBLOOM_ART_CACHE
  // set to "off" turns the cache off (an empty folder).
  static std::string DefaultFolder();

  const std::string& folder() const { return folder_; }
  std::optional<Made> Load(const std::string& name) const;
  // False when the picture could not be written (the game goes on painting it).
  bool Store(const std::string& name, const Made& made) const;
  // A sound's WAV bytes, whole and well formed, or nothing.
  std::optional<std::vector<uint8_t>> LoadSound(const std::string& name) const;
  bool StoreSound(const std::string& name, const std::vector<uint8_t>& wav) const;
  // Removes the folders of other versions of the generator beside this one.
  void RemoveOtherVersions() const;

 private:
  std::string PathOf(const std::string& name, const char* extension = ".pic") const;
  // Writes the parts one after the other under a temporary name, then renames it to `path`.
  bool WriteWhole(const std::string& path,
                  std::initializer_list<std::pair<const void*, size_t>> parts) const;
  std::string folder_;
};

}  // namespace tb::art
