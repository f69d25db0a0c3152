/*
 * Opens one audio output for the process and turns clip names into decoded SDL_mixer objects. The
 * constructor tries the real device first and SDL's dummy driver second, and its outcome in open_
 * decides whether the lookups do anything. Each lookup goes through a map, then AudioClips, then
 * the decoder. The maps own what they hold until the destructor frees it.
 */
#include "engine/audio/audio_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/audio_clips.h"
#include "engine/log.h"
#include "engine/sdl_start.h"

namespace tb {

AudioDevice& AudioDevice::Get() {
  static AudioDevice device;
  return device;
}

bool AudioDevice::TryOpen() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    // Undoes the successful init above, so a failed try leaves the audio subsystem as it was and
    // the second try can start it with another driver.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  const char* name = SDL_GetCurrentAudioDriver();
  driver_ = name ? name : "?";
  Mix_AllocateChannels(16);
  return true;
}

AudioDevice::AudioDevice() {
  RouteSdlLogToLog();
  RouteAlsaErrorsToLog();
  open_ = TryOpen();
  if (!open_) {
    LogInfo(std::string("audio: no sound device (") + Mix_GetError() +
            "); using SDL's dummy driver, the game runs silently");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    open_ = TryOpen();
    if (!open_) LogWarn(std::string("audio: even the dummy driver failed: ") + Mix_GetError());
  }
  if (open_) LogDebug("audio: output on driver " + driver_);
}

AudioDevice::~AudioDevice() {
  if (!open_) return;
  // Playback stops before the chunks and music it reads are freed, and both are freed before the
  // mixer closes.
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  for (auto& [name, chunk] : chunks_)
    if (chunk) Mix_FreeChunk(chunk);
  for (auto& [name, music] : music_)
    if (music) Mix_FreeMusic(music);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* AudioDevice::Chunk(const std::string& clip) {
  if (!open_) return nullptr;
  if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
  Mix_Chunk* chunk = nullptr;
  if (auto data = AudioClips::Find(clip)) {
    chunk =
        Mix_LoadWAV_RW(SDL_RWFromConstMem(data->wav.data(), static_cast<int>(data->wav.size())), 1);
    if (!chunk) LogWarn("audio: cannot decode clip \"" + clip + "\": " + Mix_GetError());
  } else {
    LogWarn("audio: no sound clip named \"" + clip + "\"");
  }
  // A failure is stored as null too, so later asks for that name return at once without another
  // warning.
  chunks_[clip] = chunk;
  return chunk;
}

_Mix_Music* AudioDevice::Music(const std::string& clip) {
  if (!open_) return nullptr;
  if (auto it = music_.find(clip); it != music_.end()) return it->second;
  _Mix_Music* music = nullptr;
  // The clip stays cached for the process, so its bytes outlive the stream reading them.
  if (auto data = AudioClips::Find(clip)) {
    music =
        Mix_LoadMUS_RW(SDL_RWFromConstMem(data->wav.data(), static_cast<int>(data->wav.size())), 1);
    if (!music) LogWarn("audio: cannot decode music \"" + clip + "\": " + Mix_GetError());
  } else {
    LogWarn("audio: no music clip named \"" + clip + "\"");
  }
  music_[clip] = music;
  return music;
}

}  // namespace tb
