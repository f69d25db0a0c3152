/*
 * Checks that sound roles map to the expected number of clips, that the listed clips can be
 * generated and heard, and that Play refuses bad entries and repeats. The first test inspects the
 * generated WAV bytes directly and needs no sound device. The second plays through the real output
 * and skips its later part where there is none.
 */
#include "kit/sound/sound_bank.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "assets/gen/art.h"
#include "assets/gen/sounds.h"
#include "engine/audio/audio_clips.h"
#include "engine/log.h"
#include "tests/harness/game_fixture.h"

namespace tb::testing {
namespace {

class Bank : public GameTest {
 protected:
  void SetUp() override { InstallGeneratedArt(); }
};

TEST_F(Bank, EveryRoleHasItsEntriesAndEveryClipIsAnAudibleGeneratedSound) {
  struct Case {
    SoundRole role;
    size_t entries;
  };
  const Case cases[] = {
      {SoundRole::kClick, 1},     {SoundRole::kSwish, 2}, {SoundRole::kGameOver, 2},
      {SoundRole::kTimeOut, 1},   {SoundRole::kMatch, 1}, {SoundRole::kSpecial, 1},
      {SoundRole::kWin, 1},       {SoundRole::kSwap, 1},  {SoundRole::kSwapBack, 1},
      {SoundRole::kExplosion, 1}, {SoundRole::kStar, 1},  {SoundRole::kCoin, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SoundBank::Clips(c.role).size(), c.entries) << static_cast<int>(c.role);
  for (const std::string& name : SoundBank::AllClips()) {
    SCOPED_TRACE(name);
    const auto clip = GenerateSound(name);
    ASSERT_TRUE(clip);
    // The usual WAV header takes 44 bytes, so this asks for more than 1000 bytes of actual sound.
    ASSERT_GT(clip->wav.size(), 44u + 1000);
    int peak = 0;
    // Samples are 16 bits with the low byte first: bytes 0x40 and 0x1F make 0x1F40, which is 8000
    // and just fails the limit below. The cast to int16_t restores the sign of negative samples.
    for (size_t i = 44; i + 1 < clip->wav.size(); i += 2)
      peak = std::max(peak, std::abs(static_cast<int16_t>(clip->wav[i] | (clip->wav[i + 1] << 8))));
    EXPECT_GT(peak, 8000) << "audible";
  }
  EXPECT_EQ(SoundBank::Clips(SoundRole::kSwish)[1], "swish2");
  EXPECT_EQ(SoundBank::Clips(SoundRole::kGameOver)[1], "gameover2");
}

TEST_F(Bank, AMissingEntryIsRefusedAndARolePlaysOncePerFrame) {
  LogCapture log;
  // Swish has two entries, numbered 0 and 1, so 2 is the first index past the end.
  EXPECT_FALSE(SoundBank::Play(SoundRole::kSwish, 2));
  EXPECT_FALSE(SoundBank::Play(SoundRole::kClick, -1));
  // This first real call also finds out whether sound works at all. The refusals above are checked
  // on either kind of machine.
  if (!SoundBank::Play(SoundRole::kMatch)) GTEST_SKIP() << "no sound output on this machine";
  EXPECT_FALSE(SoundBank::Play(SoundRole::kMatch)) << "the same frame";
  EXPECT_TRUE(SoundBank::Play(SoundRole::kSpecial)) << "another role";
  Frame();
  EXPECT_TRUE(SoundBank::Play(SoundRole::kMatch)) << "the next frame";
}

}  // namespace
}  // namespace tb::testing
