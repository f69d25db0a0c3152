#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tb {

// A sound as the game ships it: a WAV file in memory (16-bit PCM).
struct AudioClip {
  std::string name;
  std::vector<uint8_t> wav;
};

// Built-in clips by name, made by the game's sound generator on first ask and kept for the
// process (they never change).
class AudioClips {
 public:
  using Source = std::function<std::shared_ptr<const AudioClip>(const std::string& name)>;
  static void SetBuiltinSource(Source source);
  static bool HasBuiltinSource();
  // nullptr for a name no source knows.
  static std::shared_ptr<const AudioClip> Find(const std::string& name);
};

// Wraps mono 16-bit samples into a WAV file.
std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, int sample_rate);

}  // namespace tb
