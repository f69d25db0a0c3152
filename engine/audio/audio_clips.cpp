/*
 * Serves built-in clips by name from one process-wide cache, and packs 16-bit mono samples into a
 * WAV file in memory.
 */
#include "engine/audio/audio_clips.h"

#include "engine/builtin_cache.h"

namespace tb {
namespace {

BuiltinCache<AudioClip>& Cache() {
  // Built on first use, so a caller in another file's static initialisation still finds it ready.
  static BuiltinCache<AudioClip> cache;
  return cache;
}

// Lowest byte first whatever the host's byte order, as WAV needs: 44100 (0xAC44) becomes 44 AC 00
// 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
// Byte by byte: GCC 12 misreads a 4-byte range insert here as an overflow (-Wstringop-overflow).
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

void AudioClips::SetBuiltinSource(Source source) { Cache().SetSource(std::move(source)); }

bool AudioClips::HasBuiltinSource() { return Cache().HasSource(); }

std::shared_ptr<const AudioClip> AudioClips::Find(const std::string& name) {
  return Cache().Find(name);
}

std::vector<uint8_t> MakeWav(const std::vector<int16_t>& samples, int sample_rate) {
  std::vector<uint8_t> out;
  const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
  out.reserve(44 + data_bytes);
  PutTag(out, "RIFF");
  // Counts the bytes after this field: the 44-byte header less its first 8, plus the samples. 100
  // samples give 200 data bytes and 236 here.
  Put32(out, 36 + data_bytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, static_cast<uint32_t>(sample_rate));
  // Bytes per second, at two bytes a sample: 44100 gives 88200.
  Put32(out, static_cast<uint32_t>(sample_rate * 2));
  Put16(out, 2);
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, data_bytes);
  for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
  return out;
}

}  // namespace tb
