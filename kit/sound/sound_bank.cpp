/*
 * Turns a sound role and an entry number into a clip name and hands it to the world's sound
 * player. A fixed table holds the clips, and a per-world record of the last frame for each role
 * limits repeats.
 */
#include "kit/sound/sound_bank.h"

#include <cstdint>
#include <map>

#include "engine/audio/sound_player.h"
#include "engine/log.h"
#include "engine/world.h"

namespace tb {
namespace {

const std::map<SoundRole, std::vector<std::string>>& Table() {
  static const std::map<SoundRole, std::vector<std::string>> table = {
      {SoundRole::kClick, {"click"}},
      {SoundRole::kSwish, {"swish1", "swish2"}},
      {SoundRole::kGameOver, {"gameover1", "gameover2"}},
      {SoundRole::kTimeOut, {"timeout"}},
      {SoundRole::kMatch, {"match"}},
      {SoundRole::kSpecial, {"special"}},
      {SoundRole::kWin, {"win"}},
      {SoundRole::kSwap, {"swap"}},
      {SoundRole::kSwapBack, {"swap_back"}},
      {SoundRole::kExplosion, {"explosion"}},
      {SoundRole::kStar, {"star"}},
      {SoundRole::kCoin, {"coin"}},
  };
  return table;
}

// The frame each role last played in.
struct LastPlayed {
  std::map<SoundRole, uint64_t> frame;
};

}  // namespace

// at() throws std::out_of_range for a role without a row, so a new SoundRole needs one in the
// table.
const std::vector<std::string>& SoundBank::Clips(SoundRole role) { return Table().at(role); }

std::vector<std::string> SoundBank::AllClips() {
  std::vector<std::string> all;
  for (const auto& [role, clips] : Table()) all.insert(all.end(), clips.begin(), clips.end());
  return all;
}

bool SoundBank::Play(SoundRole role, int entry) {
  const std::vector<std::string>& clips = Clips(role);
  // Checked before the frame is recorded, so a bad entry does not use up the role's turn.
  if (entry < 0 || entry >= static_cast<int>(clips.size())) {
    LogError("sound bank: no entry " + std::to_string(entry) + " for a sound with " +
             std::to_string(clips.size()));
    return false;
  }
  World& world = World::Current();
  auto& last = world.Global<LastPlayed>().frame;
  const uint64_t frame = world.time().frame;
  // find() keeps a role that has not played apart from one played in frame 0, which operator[]
  // would confuse. The limit is per role: swish 0 followed by swish 1 in one frame plays only the
  // first.
  if (auto it = last.find(role); it != last.end() && it->second == frame) return false;
  last[role] = frame;
  return Sounds(world).Play(clips[entry]);
}

}  // namespace tb
