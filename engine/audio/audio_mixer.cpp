/*
 * Keeps named decibel values and converts decibels to the volumes SDL_mixer takes. Setting a value
 * stores it first and then runs the parameter's callback, which is where an owner applies the
 * volume.
 */
#include "engine/audio/audio_mixer.h"

#include <cmath>

#include "engine/log.h"

namespace tb {

namespace {
constexpr float kSilenceDecibels = -80.f;
}

float DecibelsToGain(float decibels) {
  if (!std::isfinite(decibels) || decibels <= kSilenceDecibels) return 0.f;
  // For example -20 dB gives 0.1, while 1 dB gives about 1.12 and is held at 1.
  const float gain = std::pow(10.f, decibels / 20.f);
  return gain > 1.f ? 1.f : gain;
}

int GainToMixerVolume(float gain) {
  // Written as a negation so that NaN also ends up as 0.
  if (!(gain > 0)) return 0;
  if (gain >= 1) return 128;
  return static_cast<int>(std::lround(gain * 128.f));
}

void AudioMixer::Expose(const std::string& name, float initial,
                        std::function<void(float)> on_change) {
  parameters_[name] = {initial, std::move(on_change)};
  // Uses the stored callback because the argument has been moved from; the owner gets the initial
  // value during this call.
  if (parameters_[name].on_change) parameters_[name].on_change(initial);
}

bool AudioMixer::SetFloat(const std::string& name, float value) {
  auto it = parameters_.find(name);
  if (it == parameters_.end()) {
    LogWarn("audio mixer: no exposed parameter \"" + name + "\"");
    return false;
  }
  it->second.value = value;
  if (it->second.on_change) it->second.on_change(value);
  return true;
}

bool AudioMixer::GetFloat(const std::string& name, float& value) const {
  auto it = parameters_.find(name);
  if (it == parameters_.end()) return false;
  value = it->second.value;
  return true;
}

std::optional<float> AudioMixer::Get(const std::string& name) const {
  float v;
  if (!GetFloat(name, v)) return std::nullopt;
  return v;
}

}  // namespace tb
