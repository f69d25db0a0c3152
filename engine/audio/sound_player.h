#pragma once

#include <string>

#include "engine/audio/audio_mixer.h"

namespace tb {

class World;

// Plays short sound effects. Its mixer exposes "SoundVolume" (decibels; 1 = on, -80 = off).
class SoundPlayer {
 public:
  SoundPlayer();
  AudioMixer& mixer() { return mixer_; }
  // False when the clip is unknown, the volume is off, or there is no output.
  bool Play(const std::string& clip);

 private:
  AudioMixer mixer_;
  int volume_ = 128;
};

// Plays one looping music track at a time. Its mixer exposes "MusicVolume".
class MusicPlayer {
 public:
  MusicPlayer();
  ~MusicPlayer();
  AudioMixer& mixer() { return mixer_; }
  bool Play(const std::string& clip, bool loop = true);
  void Stop();
  const std::string& current() const { return current_; }

 private:
  AudioMixer mixer_;
  std::string current_;
};

// The players of `world` (one each per world).
SoundPlayer& Sounds(World& world);
MusicPlayer& Music(World& world);

}  // namespace tb
