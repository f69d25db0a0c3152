/*
 * Supplies sprites and sounds by name, painting or synthesising them in code and keeping the
 * results in a disk cache. InstallGeneratedArt hooks GenerateSprite and LoadOrSynthesise into the
 * engine's registries, which then call them for a name. PrepareGeneratedArt requests every known
 * name through those registries from several threads, so the source functions here must tolerate
 * concurrent calls. The maker table and the cache object are shared by them and built on first
 * use.
 */
#include "assets/gen/art.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "assets/gen/art_cache.h"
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
    art::AddBlockerPictures(t);
    return t;
  }();
  return table;
}

const art::PictureCache& Cache() {
  static const art::PictureCache cache(art::PictureCache::DefaultFolder());
  return cache;
}

// The picture from the cache folder, else painted and stored there for the next start.
art::Made LoadOrPaint(const std::string& name, const art::Maker& maker) {
  if (auto cached = Cache().Load(name)) return std::move(*cached);
  art::Made made = maker();
  if (Cache().Store(name, made)) {
    static std::once_flag tidy;
    // Runs at most once per process, and only after a picture was stored; a start that finds every
    // picture cached skips it.
    std::call_once(tidy, [] { Cache().RemoveOtherVersions(); });
  }
  return made;
}

// The sound from the cache folder, else synthesised and stored there for the next start.
std::shared_ptr<const AudioClip> LoadOrSynthesise(const std::string& name) {
  const auto& names = GeneratedSoundNames();
  // Checked before the cache, so an unknown name never leads to a file lookup.
  if (std::find(names.begin(), names.end(), name) == names.end()) return nullptr;
  if (auto wav = Cache().LoadSound(name)) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->wav = std::move(*wav);
    return clip;
  }
  auto clip = GenerateSound(name);
  if (clip) Cache().StoreSound(name, clip->wav);
  return clip;
}

}  // namespace

// Bypasses the cache: each call paints afresh, and an unknown name gives an empty Made.
art::Made art::MakeNamed(const std::string& name) {
  const auto& table = Table();
  auto it = table.find(name);
  return it == table.end() ? Made{} : it->second();
}

std::shared_ptr<const Sprite> GenerateSprite(const std::string& name) {
  const auto& table = Table();
  auto it = table.find(name);
  if (it == table.end()) return nullptr;
  art::Made made = LoadOrPaint(name, it->second);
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

// A source already set is kept, so a repeated call changes nothing.
void InstallGeneratedArt() {
  if (!SpriteRegistry::HasBuiltinSource()) SpriteRegistry::SetBuiltinSource(GenerateSprite);
  if (!AudioClips::HasBuiltinSource()) AudioClips::SetBuiltinSource(LoadOrSynthesise);
}

void PrepareGeneratedArt() {
  InstallGeneratedArt();
  // Sounds first: the music loop is the longest single piece of work.
  std::vector<std::function<void()>> jobs;
  for (const std::string& name : GeneratedSoundNames())
    jobs.emplace_back([name] { AudioClips::Find(name); });
  for (const std::string& name : GeneratedSpriteNames())
    jobs.emplace_back([name] { SpriteRegistry::FindBuiltin(name); });
  // Each increment hands one index to one thread, so no job runs twice; `jobs` must not change
  // once helpers start.
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < jobs.size(); i = next++) jobs[i]();
  };
  const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  std::vector<std::thread> helpers;
  // The calling thread works too, hence the start at 1: 2 cores give no helper, 4 give two, 8 give
  // three. An unknown core count reads as 0 and is raised to 2, which keeps `cores - 1` from
  // wrapping.
  for (unsigned i = 1; i < std::min(4u, cores - 1); ++i) helpers.emplace_back(work);
  work();
  // The helpers use this function's locals by reference, so they must end before it returns.
  for (auto& helper : helpers) helper.join();
}

}  // namespace tb
