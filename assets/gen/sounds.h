#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clips.h"

namespace tb {

// Synthesises one of the game's sound clips ("click", "swish1", "swish2", "gameover1",
// "gameover2", "timeout", "match", "win", "special", "swap", "swap_back", "explosion", "star",
// "coin", and the music loop "music_map"); nullptr otherwise.
std::shared_ptr<const AudioClip> GenerateSound(const std::string& name);
const std::vector<std::string>& GeneratedSoundNames();

}  // namespace tb
