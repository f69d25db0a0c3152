#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/math.h"
#include "engine/render/sprite.h"

namespace tb {

class World;

// Where Image sprite names resolve. Two layers:
//  - built-in pictures, made by the game's generator on first ask and kept for the whole process
//    (they never change, so every world shares them);
//  - pictures added while a world runs (downloaded icons), which live and die with that world.
// A world's own picture hides a built-in one of the same name.
class SpriteRegistry {
 public:
  using BuiltinSource = std::function<std::shared_ptr<const Sprite>(const std::string& name)>;

  // Installed once by the art library at start-up; replacing it drops the built-in cache.
  static void SetBuiltinSource(BuiltinSource source);
  static bool HasBuiltinSource();
  // The built-in picture of that name (made now if it was not yet), nullptr when none.
  static std::shared_ptr<const Sprite> FindBuiltin(const std::string& name);

  void Add(std::shared_ptr<const Sprite> sprite);
  void Add(const std::string& name, Bitmap bitmap);
  // A picture of this world, which returns its name: how a downloaded icon becomes an Image's
  // sprite. Kept by its address when it has one ("picture:" + address, replacing the address's
  // earlier picture, so screens showing one address share one picture), else under a fresh name
  // ("picture#1", ...). Pictures are let go oldest first once they hold more than
  // kMaxPictureBytes together, so memory stays bounded however many screens open.
  std::string AddPicture(Bitmap bitmap, const std::string& address = "");
  // The name of the picture kept for `address`, or "" when there is none.
  std::string PictureOf(const std::string& address) const;
  static constexpr size_t kMaxPictureBytes = size_t{48} << 20;
  void Remove(const std::string& name);

  // nullptr when no layer knows the name.
  std::shared_ptr<const Sprite> Find(const std::string& name) const;
  // Size in canvas units at scale 1 (one pixel of the picture per unit), for SetNativeSize.
  std::optional<Vec2> NativeSize(const std::string& name) const;

 private:
  std::map<std::string, std::shared_ptr<const Sprite>> own_;
  int next_picture_ = 1;
  // The pictures' names, oldest first, and their bytes together.
  std::deque<std::string> pictures_;
  size_t picture_bytes_ = 0;
};

// The registry of `world` (one per world, made on first use).
SpriteRegistry& Sprites(World& world);

// Makes Image::SetNativeSize in `world` answer from the world's sprite registry.
void InstallSpriteSizes(World& world);

struct DecodedImage;
class Image;
// Shows a decoded picture (a download) in `image`, registered in the image's world (by its
// address when given). Returns the sprite name it got.
std::string ShowPicture(Image& image, const DecodedImage& picture, const std::string& address = "");

}  // namespace tb
