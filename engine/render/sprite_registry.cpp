/*
 * Resolves sprite names to shared, immutable sprites, looking first in the world's own map and
 * then in a process-wide built-in cache. MakeSprite stamps each sprite with a fresh serial, which
 * the texture store uses as its key. Pictures from AddPicture live in the same map but are also
 * listed by age and counted in bytes, and Remove keeps the three in step.
 */
#include "engine/render/sprite_registry.h"

#include <algorithm>
#include <atomic>

#include "engine/builtin_cache.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite_sizes.h"
#include "engine/world.h"

namespace tb {
namespace {

BuiltinCache<Sprite>& Cache() {
  static BuiltinCache<Sprite> cache;
  return cache;
}

// Atomic, so sprites made on different threads never share a serial. A replacement under an old
// name gets a new one, and so its own upload.
std::atomic<uint64_t> next_serial{1};

}  // namespace

std::shared_ptr<const Sprite> MakeSprite(std::string name, Bitmap bitmap, float border_left,
                                         float border_bottom, float border_right,
                                         float border_top) {
  auto sprite = std::make_shared<Sprite>();
  sprite->name = std::move(name);
  sprite->bitmap = std::make_shared<const Bitmap>(std::move(bitmap));
  sprite->border_left = border_left;
  sprite->border_bottom = border_bottom;
  sprite->border_right = border_right;
  sprite->border_top = border_top;
  sprite->serial = next_serial++;
  return sprite;
}

void SpriteRegistry::SetBuiltinSource(BuiltinSource source) {
  Cache().SetSource(std::move(source));
}

bool SpriteRegistry::HasBuiltinSource() { return Cache().HasSource(); }

std::shared_ptr<const Sprite> SpriteRegistry::FindBuiltin(const std::string& name) {
  return Cache().Find(name);
}

void SpriteRegistry::Add(std::shared_ptr<const Sprite> sprite) {
  if (!sprite) return;
  // std::move is only a cast here; the pointer is taken by the assignment itself, after
  // sprite->name has served as the key.
  own_[sprite->name] = std::move(sprite);
}

void SpriteRegistry::Add(const std::string& name, Bitmap bitmap) {
  Add(MakeSprite(name, std::move(bitmap)));
}

namespace {
size_t BytesOf(const Sprite& sprite) { return sprite.bitmap ? sprite.bitmap->rgba.size() : 0; }
}  // namespace

// Files the picture, then drops the oldest while the total is over the cap: with three of 20 MiB,
// 60 exceeds 48, so the first goes and 40 remain.
std::string SpriteRegistry::AddPicture(Bitmap bitmap, const std::string& address) {
  std::string name = std::string(kPicturePrefix) +
                     (address.empty() ? "#" + std::to_string(next_picture_++) : ":" + address);
  // Takes the earlier picture's bytes and list entry out first; replacing 10 bytes by 20 must
  // leave a total of 20, not 30.
  Remove(name);
  Add(name, std::move(bitmap));
  picture_bytes_ += BytesOf(*own_.at(name));
  pictures_.push_back(name);
  // The newest stays even alone past the cap: it is the one about to be shown.
  while (picture_bytes_ > kMaxPictureBytes && pictures_.size() > 1) Remove(pictures_.front());
  return name;
}

std::string SpriteRegistry::PictureOf(const std::string& address) const {
  const std::string name = std::string(kPicturePrefix) + ":" + address;
  return own_.contains(name) ? name : std::string();
}

// Does nothing for an unknown name. Holders of the sprite's shared_ptr keep it alive; its own
// texture goes at the first upload after the last of them lets go.
void SpriteRegistry::Remove(const std::string& name) {
  const auto found = own_.find(name);
  if (found == own_.end()) return;
  if (const auto at = std::find(pictures_.begin(), pictures_.end(), name); at != pictures_.end()) {
    picture_bytes_ -= BytesOf(*found->second);
    pictures_.erase(at);
  }
  // Erases by iterator, not by name: AddPicture passes pictures_.front(), so `name` may refer to
  // the string just erased above.
  own_.erase(found);
}

std::shared_ptr<const Sprite> SpriteRegistry::Find(const std::string& name) const {
  if (auto it = own_.find(name); it != own_.end()) return it->second;
  return Cache().Find(name);
}

// May make a built-in picture just to measure it, as Find falls through to the cache.
std::optional<Vec2> SpriteRegistry::NativeSize(const std::string& name) const {
  auto sprite = Find(name);
  if (!sprite) return std::nullopt;
  return sprite->native_size();
}

SpriteRegistry& Sprites(World& world) { return world.Global<SpriteRegistry>(); }

std::string ShowPicture(Image& image, const DecodedImage& picture, const std::string& address) {
  std::string name = Sprites(image.node().world()).AddPicture(ToBitmap(picture), address);
  image.set_sprite(name);
  return name;
}

void InstallSpriteSizes(World& world) {
  // The lookup holds the world by reference, so it must not be called after the world is gone. It
  // asks the registry each time, so pictures added later are found.
  SpriteSizesOf(world).set_lookup(
      [&world](const std::string& sprite) { return Sprites(world).NativeSize(sprite); });
}

}  // namespace tb
