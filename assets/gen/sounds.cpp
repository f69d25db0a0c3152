/*
 * Synthesises sounds in code: a table maps each name to a recipe, the recipe builds a Track and
 * adds tones and noise into its float buffer, and Finish scales the sum and packs it as 16-bit
 * samples in a WAV. Voices add up, so they may overlap, and one that runs past the end of its
 * Track is cut off there. The table is built once, but each GenerateSound call with a known name
 * runs its recipe afresh. Times are in seconds.
 */
#include "assets/gen/sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>

#include "engine/math.h"

namespace tb {
namespace {

constexpr int kRate = 22050;

// A clip being mixed, in floats -1..1.
class Track {
 public:
  explicit Track(float seconds) : samples_(static_cast<size_t>(seconds * kRate), 0.f) {}

  // A tone with a pitch glide, a waveform mix and an attack/decay envelope.
  void Tone(float start, float length, float f0, float f1, float volume, float attack = 0.005f,
            float square = 0.f) {
    double phase = 0;
    const size_t s0 = static_cast<size_t>(start * kRate), n = static_cast<size_t>(length * kRate);
    for (size_t i = 0; i < n && s0 + i < samples_.size(); ++i) {
      const float t = static_cast<float>(i) / kRate;
      // The glide is exponential, so equal times give equal musical steps: from Note(3) to
      // Note(27), two octaves, the halfway pitch is one octave up. f0 must not be zero.
      const float f = f0 * std::pow(f1 / f0, t / length);
      // Phase is summed in cycles, sample by sample; using f * t instead would bend the pitch
      // wrongly while f changes.
      phase += f / kRate;
      const float sine = static_cast<float>(std::sin(2 * kPi * phase));
      const float sq = sine >= 0 ? 1.f : -1.f;
      // A linear rise, an exponential decay and a last factor that brings the level to zero at the
      // end, as the decay alone would stop at exp(-4), about 0.018, and could click.
      const float env = std::min(1.f, t / attack) * std::exp(-4.f * t / length) * (1 - t / length);
      samples_[s0 + i] += volume * env * ((1 - square) * sine + square * sq * 0.6f);
    }
  }

  // Noise through a moving low-pass filter: swishes and the click's tick.
  void Noise(float start, float length, float cutoff0, float cutoff1, float volume, bool swell) {
    // The fixed seed makes a clip come out the same on every run.
    uint32_t seed = 0x9e3779b9u;
    float low = 0;
    const size_t s0 = static_cast<size_t>(start * kRate), n = static_cast<size_t>(length * kRate);
    for (size_t i = 0; i < n && s0 + i < samples_.size(); ++i) {
      seed = seed * 1664525u + 1013904223u;
      // The top 24 bits fit a float exactly and map to -1 up to just below 1; the low bits of such
      // a generator repeat too soon to be useful.
      const float white = static_cast<float>(seed >> 8) / static_cast<float>(1 << 24) * 2 - 1;
      const float t = static_cast<float>(i) / n;
      const float cutoff = cutoff0 + (cutoff1 - cutoff0) * t;
      // Smoothing factor of a one-pole filter: a cutoff of 400 gives about 0.11, so low follows
      // slowly, and 8000 gives about 0.90, so much more of the noise passes.
      const float k = 1 - std::exp(-2 * kPi * cutoff / kRate);
      low += k * (white - low);
      const float env = swell ? std::sin(kPi * t) : std::exp(-8 * t);
      samples_[s0 + i] += volume * env * low;
    }
  }

  std::shared_ptr<const AudioClip> Finish(const std::string& name) const {
    std::vector<int16_t> pcm(samples_.size());
    float peak = 0.f;
    for (float s : samples_) peak = std::max(peak, std::abs(s));
    // Only loud mixes are scaled: a peak of 1.8 gives 0.5, while a mix peaking at 0.6 stays as it
    // is, so quiet clips keep their level next to others.
    const float scale = peak > 0.9f ? 0.9f / peak : 1.f;
    for (size_t i = 0; i < samples_.size(); ++i)
      pcm[i] = static_cast<int16_t>(std::clamp(samples_[i] * scale, -1.f, 1.f) * 32000.f);
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->wav = MakeWav(pcm, kRate);
    return clip;
  }

 private:
  std::vector<float> samples_;
};

// Twelve semitones double the pitch: 0 is 440 Hz, 12 is 880 and -12 is 220.
float Note(int semitones_from_a4) { return 440.f * std::pow(2.f, semitones_from_a4 / 12.f); }

const std::map<std::string, std::function<Track()>>& Recipes() {
  static const std::map<std::string, std::function<Track()>> recipes = {
      {"click",
       [] {
         Track t(0.08f);
         t.Noise(0, 0.012f, 6000, 3000, 0.5f, false);
         t.Tone(0, 0.06f, 1800, 1500, 0.6f, 0.001f);
         return t;
       }},
      {"swish1",
       [] {
         Track t(0.35f);
         t.Noise(0, 0.34f, 400, 3500, 1.4f, true);
         return t;
       }},
      {"swish2",
       [] {
         Track t(0.25f);
         t.Noise(0, 0.24f, 3000, 600, 1.4f, true);
         return t;
       }},
      {"gameover1",
       [] {
         Track t(1.3f);
         t.Tone(0.00f, 0.3f, Note(-2), Note(-2), 0.5f, 0.01f, 0.3f);
         t.Tone(0.28f, 0.3f, Note(-5), Note(-5), 0.5f, 0.01f, 0.3f);
         t.Tone(0.56f, 0.7f, Note(-9), Note(-10), 0.55f, 0.01f, 0.3f);
         return t;
       }},
      {"gameover2",
       [] {
         Track t(1.2f);
         t.Tone(0.0f, 0.45f, Note(-4), Note(-6), 0.5f, 0.02f, 0.5f);
         t.Tone(0.45f, 0.7f, Note(-7), Note(-14), 0.5f, 0.02f, 0.5f);
         return t;
       }},
      {"timeout",
       [] {
         Track t(1.0f);
         for (int i = 0; i < 3; ++i) t.Tone(i * 0.2f, 0.08f, 2000, 2000, 0.5f, 0.001f);
         t.Tone(0.6f, 0.38f, 220, 180, 0.6f, 0.005f, 0.8f);
         return t;
       }},
      {"match",
       [] {
         Track t(0.3f);
         t.Tone(0.00f, 0.12f, Note(15), Note(15), 0.45f);
         t.Tone(0.05f, 0.12f, Note(19), Note(19), 0.45f);
         t.Tone(0.10f, 0.18f, Note(22), Note(24), 0.45f);
         return t;
       }},
      {"win",
       [] {
         Track t(1.6f);
         const int melody[] = {3, 7, 10, 15};
         for (int i = 0; i < 4; ++i)
           t.Tone(i * 0.12f, 0.25f, Note(melody[i]), Note(melody[i]), 0.4f, 0.005f, 0.25f);
         // The chord enters at 0.5 while the last melody note, started at 0.36, still rings until
         // 0.61.
         for (int n : {3, 7, 10, 15}) t.Tone(0.5f, 1.05f, Note(n), Note(n), 0.22f, 0.01f, 0.15f);
         return t;
       }},
      {"special",
       [] {
         // A rising sparkle: a fast upward glide with a bell on top.
         Track t(0.55f);
         t.Tone(0.00f, 0.30f, Note(3), Note(27), 0.4f, 0.003f, 0.2f);
         t.Tone(0.18f, 0.35f, Note(27), Note(27), 0.35f, 0.002f);
         t.Tone(0.24f, 0.30f, Note(34), Note(34), 0.2f, 0.002f);
         t.Noise(0.0f, 0.2f, 2000, 8000, 0.25f, true);
         return t;
       }},
      {"swap",
       [] {
         Track t(0.16f);
         t.Tone(0, 0.14f, Note(7), Note(12), 0.35f, 0.002f);
         t.Noise(0, 0.1f, 1500, 4000, 0.3f, true);
         return t;
       }},
      {"swap_back",
       [] {
         // A refused swap: the pieces slide back with a lower, falling note.
         Track t(0.22f);
         t.Tone(0, 0.2f, Note(2), Note(-5), 0.4f, 0.003f, 0.3f);
         return t;
       }},
      {"explosion",
       [] {
         Track t(0.8f);
         t.Noise(0, 0.75f, 1800, 120, 1.6f, false);
         t.Tone(0, 0.5f, 110, 40, 0.7f, 0.002f);
         return t;
       }},
      {"star",
       [] {
         Track t(0.5f);
         t.Tone(0.00f, 0.45f, Note(22), Note(22), 0.35f, 0.002f);
         t.Tone(0.04f, 0.40f, Note(29), Note(29), 0.25f, 0.002f);
         return t;
       }},
      {"coin",
       [] {
         Track t(0.35f);
         t.Tone(0.00f, 0.08f, Note(26), Note(26), 0.35f, 0.001f, 0.4f);
         t.Tone(0.07f, 0.26f, Note(31), Note(31), 0.35f, 0.001f, 0.4f);
         return t;
       }},
      {"music_map",
       [] {
         // Eight bars of a gentle arpeggio over four chords; loops seamlessly at 100 bpm.
         const float beat = 0.6f;
         // 8 bars of 4 beats at 0.6 s make 19.2 s.
         Track t(beat * 32);
         const int chords[4][3] = {{3, 7, 10}, {-2, 3, 7}, {0, 3, 8}, {-2, 2, 5}};
         for (int bar = 0; bar < 8; ++bar) {
           const auto& ch = chords[bar % 4];
           // The bass holds the chord's first note two octaves down for the whole bar.
           t.Tone(bar * 4 * beat, 4 * beat, Note(ch[0] - 24), Note(ch[0] - 24), 0.28f, 0.02f);
           for (int i = 0; i < 8; ++i) {
             // Steps 0 to 2 play the chord, 3 to 5 repeat it an octave higher, and 6 and 7 return
             // to its first two notes.
             const int n = ch[i % 3] + (i >= 3 && i < 6 ? 12 : 0);
             t.Tone((bar * 4 + i * 0.5f) * beat, beat * 0.9f, Note(n), Note(n), 0.16f, 0.01f);
           }
         }
         return t;
       }},
  };
  return recipes;
}

}  // namespace

std::shared_ptr<const AudioClip> GenerateSound(const std::string& name) {
  auto it = Recipes().find(name);
  if (it == Recipes().end()) return nullptr;
  return it->second().Finish(name);
}

const std::vector<std::string>& GeneratedSoundNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    // The map is sorted, so the names come out in sorted order too; no recipe is run.
    for (const auto& [name, recipe] : Recipes()) out.push_back(name);
    return out;
  }();
  return names;
}

}  // namespace tb
