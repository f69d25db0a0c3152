#pragma once

#include <optional>
#include <string>

#include "assets/gen/pictures_common.h"

namespace tb::art {

// Painted pictures kept on disk, so that each is painted once per machine and version of the
// generator: one file a picture in a folder named after the generator's hash. A file is the
// picture's size, borders and premultiplied pixels as they lie in memory; one that is damaged
// or cut short is painted again and replaced. Files are written whole under a temporary name
// and then renamed, so games starting side by side never read half a picture.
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
  // Removes the folders of other versions of the generator beside this one.
  void RemoveOtherVersions() const;

 private:
  std::string PathOf(const std::string& name) const;
  std::string folder_;
};

}  // namespace tb::art
