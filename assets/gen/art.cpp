#include "assets/gen/art.h"

#include <map>

#include "assets/gen/pictures_common.h"
#include "assets/gen/sounds.h"
#include "engine/audio/audio_clips.h"
#include "engine/render/sprite_registry.h"

namespace tb {
namespace {

const std::map<std::string, art::Maker>& Table() {
  static const std::map<std::string, art::Maker> table = [] {
    std::map<std::string, art::Maker> t;
    art::AddUiPictures(t);
    art::AddPiecePictures(t);
    art::AddItemPictures(t);
    return t;
  }();
  return table;
}

}  // namespace

art::Made art::MakeNamed(const std::string& name) {
  const auto& table = Table();
  auto it = table.find(name);
  return it == table.end() ? Made{} : it->second();
}

std::shared_ptr<const Sprite> GenerateSprite(const std::string& name) {
  const auto& table = Table();
  auto it = table.find(name);
  if (it == table.end()) return nullptr;
  art::Made made = it->second();
  return MakeSprite(name, std::move(made.bitmap), made.border_left, made.border_bottom,
                    made.border_right, made.border_top);
}

const std::vector<std::string>& GeneratedSpriteNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& [name, maker] : Table()) out.push_back(name);
    return out;
  }();
  return names;
}

void InstallGeneratedArt() {
  if (!SpriteRegistry::HasBuiltinSource()) SpriteRegistry::SetBuiltinSource(GenerateSprite);
  if (!AudioClips::HasBuiltinSource()) AudioClips::SetBuiltinSource(GenerateSound);
}

}  // namespace tb
