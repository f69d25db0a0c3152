/*
 * Covers sound from the volume setting down to the samples. Decibels become a gain and then a step
 * on the mixer's scale, exposed mixer parameters pass their values on to a callback, and the
 * players obey those parameters. The generated clips are checked as raw WAV bytes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "assets/gen/art.h"
#include "assets/gen/sounds.h"
#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/sound_player.h"
#include "tests/harness/world_fixture.h"

namespace tb {
namespace {

TEST(AudioMixer, DecibelsMapToGainAndMixerVolume) {
  struct Case {
    float db;
    float gain;
    int volume;
  };
  // Gain is 10^(dB/20), limited to 1, and volume is the gain times 128, rounded: -20 dB gives 0.1,
  // then 12.8, then 13. From -80 down the gain is exactly 0, and NaN counts as silence too.
  const Case cases[] = {
      {1, 1, 128},  // the game's "on": full volume, never louder
      {0, 1, 128},     {-6.0206f, 0.5f, 64},
      {-20, 0.1f, 13}, {-79, 0.000112f, 0},  // below one step of the mixer's scale
      {-80, 0, 0},                           // the game's "off"
      {-200, 0, 0},    {NAN, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(DecibelsToGain(c.db), c.gain, 1e-4) << c.db;
    EXPECT_EQ(GainToMixerVolume(DecibelsToGain(c.db)), c.volume) << c.db;
  }
}

TEST(AudioMixer, OnlyExposedParametersCanBeSetAndRead) {
  AudioMixer mixer;
  float seen = 0;
  // The callback runs once while the parameter is exposed and again on each successful set.
  mixer.Expose("SoundVolume", 1, [&seen](float v) { seen = v; });
  EXPECT_EQ(seen, 1) << "the initial value is applied";
  EXPECT_TRUE(mixer.SetFloat("SoundVolume", -80));
  EXPECT_EQ(seen, -80);
  float read = 0;
  ASSERT_TRUE(mixer.GetFloat("SoundVolume", read));
  EXPECT_EQ(read, -80);

  EXPECT_FALSE(mixer.SetFloat("MusicVolume", 1));
  EXPECT_FALSE(mixer.GetFloat("MusicVolume", read));
  EXPECT_EQ(read, -80) << "a failed read leaves the value alone";
}

class AudioPlayers : public testing::WorldTest {
 protected:
  // Runs before each test body, so the generated assets are installed before a player looks for a
  // clip.
  void SetUp() override { InstallGeneratedArt(); }
};

TEST_F(AudioPlayers, PlayersExposeTheGamesParametersAndRunWithoutADevice) {
  SoundPlayer& sounds = Sounds(world_);
  MusicPlayer& music = Music(world_);
  EXPECT_EQ(sounds.mixer().Get("SoundVolume"), 1.f);
  EXPECT_EQ(music.mixer().Get("MusicVolume"), 1.f);
  // Tests run on SDL's dummy driver (or fall back to it): output is open, and silent.
  ASSERT_TRUE(AudioDevice::Get().open());

  EXPECT_TRUE(sounds.Play("click"));
  EXPECT_FALSE(sounds.Play("no such clip"));
  sounds.mixer().SetFloat("SoundVolume", -80);
  EXPECT_FALSE(sounds.Play("click")) << "switched off: nothing plays";
  sounds.mixer().SetFloat("SoundVolume", 1);
  EXPECT_TRUE(sounds.Play("click"));

  EXPECT_TRUE(music.Play("music_map"));
  EXPECT_EQ(music.current(), "music_map");
  music.Stop();
  EXPECT_EQ(music.current(), "");
}

TEST(GeneratedSounds, EveryClipIsAPlayableWav) {
  for (const char* name : {"click", "swish1", "swish2", "gameover1", "gameover2", "timeout",
                           "match", "win", "music_map"}) {
    auto clip = GenerateSound(name);
    ASSERT_TRUE(clip) << name;
    // A plain PCM WAV header takes 44 bytes; the rest is sample data.
    ASSERT_GT(clip->wav.size(), 44u + 1000) << name;
    EXPECT_EQ(std::string(clip->wav.begin(), clip->wav.begin() + 4), "RIFF") << name;
    // Not silence: some sample reaches a clearly audible level.
    int peak = 0;
    // Samples are 16-bit, low byte first. The cast restores the sign: bytes 00 80 form 0x8000,
    // which becomes -32768.
    for (size_t i = 44; i + 1 < clip->wav.size(); i += 2)
      peak = std::max(peak, std::abs(static_cast<int16_t>(clip->wav[i] | (clip->wav[i + 1] << 8))));
    EXPECT_GT(peak, 8000) << name;
  }
  EXPECT_EQ(GenerateSound("nope"), nullptr);
}

}  // namespace
}  // namespace tb
