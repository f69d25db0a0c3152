/*
 * Turns downloaded bytes into sprites for the activity pop-up, one slot per activity. Arrived()
 * sizes the list, drops slots whose download is gone, decodes the new bytes and works out
 * readiness afresh; Clear() undoes it all. A slot holds its sprite's name, so the sprite leaves
 * the registry whenever its slot is emptied or refilled.
 */
#include "data/activity_pictures.h"

#include "engine/image.h"
#include "engine/log.h"
#include "engine/render/bitmap.h"
#include "engine/render/sprite_registry.h"
#include "engine/world.h"

namespace tb {

ActivityPictures& ActivityPictures::Current() {
  return World::Current().Global<ActivityPictures>();
}

void ActivityPictures::Reset(size_t count) {
  Clear();
  images_.resize(count);
}

void ActivityPictures::Clear() {
  SpriteRegistry& sprites = Sprites(World::Current());
  // The names are read from images_, so the sprites must go before the list is emptied.
  for (const auto& picture : images_)
    if (picture) sprites.Remove(picture->sprite);
  images_.clear();
  isreday_ = false;
}

void ActivityPictures::Arrived(int index, const std::vector<std::string>& downloads) {
  const size_t count = downloads.size();
  if (index < 0 || static_cast<size_t>(index) >= count) return;
  // A changed count starts an empty list; with the same count the slots are kept and replaced one
  // at a time.
  if (images_.size() != count) Reset(count);
  SpriteRegistry& sprites = Sprites(World::Current());
  for (size_t i = 0; i < count; ++i) {
    if (images_[i] && downloads[i].empty()) {
      sprites.Remove(images_[i]->sprite);
      images_[i].reset();
    }
  }
  const std::string& bytes = downloads[static_cast<size_t>(index)];
  std::string error;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  std::optional<DecodedImage> decoded = DecodeImage(data, bytes.size(), &error);
  if (!decoded) {
    LogWarn("activity picture " + std::to_string(index) + " is not a picture: " + error);
    isreday_ = false;
    return;
  }
  auto& slot = images_[static_cast<size_t>(index)];
  if (slot) sprites.Remove(slot->sprite);
  ActivityPicture picture;
  picture.width = decoded->width;
  picture.height = decoded->height;
  picture.sprite = sprites.AddPicture(ToBitmap(*decoded));
  slot = std::move(picture);
  bool all = true;
  // With three activities and pictures 0 and 2 in, this stays false until 1 arrives.
  for (const auto& image : images_) all = all && image.has_value();
  isreday_ = all;
}

}  // namespace tb
