/*
 * Plays effects and music through the shared AudioDevice, with the volume coming from each
 * player's own mixer. Effects keep the volume in volume_ and apply it per channel; music passes it
 * straight to SDL_mixer's global music volume.
 */
#include "engine/audio/sound_player.h"

#include <SDL_mixer.h>

#include "engine/audio/audio_device.h"
#include "engine/world.h"

namespace tb {

SoundPlayer::SoundPlayer() {
  // Expose runs the callback at once: 1 dB becomes gain 1 and then volume 128.
  mixer_.Expose("SoundVolume", 1,
                [this](float db) { volume_ = GainToMixerVolume(DecibelsToGain(db)); });
}

bool SoundPlayer::Play(const std::string& clip) {
  // Checked first, so a muted player neither looks up the clip nor opens the device.
  if (volume_ == 0) return false;
  auto& device = AudioDevice::Get();
  Mix_Chunk* chunk = device.Chunk(clip);
  if (!chunk) return false;
  const int channel = Mix_PlayChannel(-1, chunk, 0);
  if (channel < 0) return false;  // every channel busy: drop the effect, as phones do
  Mix_Volume(channel, volume_);
  return true;
}

MusicPlayer::MusicPlayer() {
  mixer_.Expose("MusicVolume", 1, [](float db) {
    if (AudioDevice::Get().open()) Mix_VolumeMusic(GainToMixerVolume(DecibelsToGain(db)));
  });
}

MusicPlayer::~MusicPlayer() { Stop(); }

bool MusicPlayer::Play(const std::string& clip, bool loop) {
  auto& device = AudioDevice::Get();
  _Mix_Music* music = device.Music(clip);
  if (!music) return false;
  if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) return false;
  current_ = clip;
  return true;
}

void MusicPlayer::Stop() {
  // A player that started no track leaves SDL_mixer's single music stream alone, even when
  // destroyed.
  if (current_.empty()) return;
  if (AudioDevice::Get().open()) Mix_HaltMusic();
  current_.clear();
}

SoundPlayer& Sounds(World& world) { return world.Global<SoundPlayer>(); }
MusicPlayer& Music(World& world) { return world.Global<MusicPlayer>(); }

}  // namespace tb
