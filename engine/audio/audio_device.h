#pragma once

#include <map>
#include <memory>
#include <string>

struct Mix_Chunk;
struct _Mix_Music;

namespace tb {

// The process's one SDL_mixer output. Opened on first use; where the machine has no sound device
// it falls back to SDL's dummy driver and everything runs silently. Clips are decoded once.
class AudioDevice {
 public:
  static AudioDevice& Get();
  ~AudioDevice();

  bool open() const { return open_; }
  const std::string& driver() const { return driver_; }

  // nullptr (with one log line per name) for an unknown clip or when no output could be opened.
  Mix_Chunk* Chunk(const std::string& clip);
  _Mix_Music* Music(const std::string& clip);

 private:
  AudioDevice();
  bool TryOpen();

  bool open_ = false;
  std::string driver_;
  std::map<std::string, Mix_Chunk*> chunks_;
  std::map<std::string, _Mix_Music*> music_;
};

}  // namespace tb
