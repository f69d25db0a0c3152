#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace tb {

// Volume in decibels → linear gain 0..1. The game uses 1 dB for "on" and -80 dB for "off":
// gains above 1 are held at full volume, and -80 dB or below is silence.
float DecibelsToGain(float decibels);
// Linear gain → SDL_mixer's volume scale (0..128).
int GainToMixerVolume(float gain);

// A mixer with named float parameters (volumes in decibels), like the engine's audio mixer
// assets. Only parameters the mixer exposes can be set or read.
class AudioMixer {
 public:
  // `on_change` runs with the parameter's new value whenever one is set.
  void Expose(const std::string& name, float initial,
              std::function<void(float)> on_change = nullptr);
  // False (and nothing changes) for a parameter the mixer does not expose.
  bool SetFloat(const std::string& name, float value);
  bool GetFloat(const std::string& name, float& value) const;
  std::optional<float> Get(const std::string& name) const;

 private:
  struct Parameter {
    float value = 0;
    std::function<void(float)> on_change;
  };
  std::map<std::string, Parameter> parameters_;
};

}  // namespace tb
