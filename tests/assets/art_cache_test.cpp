/*
 * Checks two caches: one keeps generated pictures and sounds as files in a folder, the other keeps
 * values in memory and makes each on its first request. The file tests store a small picture or
 * WAV in a temporary folder, then damage its bytes or use a bad name and expect nothing back. The
 * memory tests install a source with SetSource and count how often Find calls it, once with two
 * threads at work.
 */
#include "assets/gen/art_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_clips.h"
#include "engine/builtin_cache.h"
#include "tests/harness/temp_dir.h"

namespace tb {
namespace {

using art::Made;
using art::PictureCache;

// Gives the same picture on every call, so a loaded one can be compared with a fresh one. 3 by 2
// pixels of four bytes make 24 bytes, running 0, 9, 18 up to 207; all differ, so shifted or
// swapped bytes show.
Made Picture() {
  Made made;
  made.bitmap = Bitmap(3, 2);
  for (size_t i = 0; i < made.bitmap.rgba.size(); ++i)
    made.bitmap.rgba[i] = static_cast<uint8_t>(i * 9);
  // The two borders differ and one is a fraction, so mixing them up or rounding to whole numbers
  // would be noticed.
  made.border_left = 1;
  made.border_top = 0.5f;
  return made;
}

// Binary mode keeps line-end bytes as they are. A file that cannot be opened reads as an empty
// string.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
// Replaces the whole file. The temporary stream closes at the end of the statement, so the bytes
// are written out before the next load.
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(PictureCache, GivesBackWhatItStored) {
  testing::TempDir dir;
  const PictureCache cache(dir / "art-1");
  EXPECT_FALSE(cache.Load("panel")) << "nothing stored yet";
  ASSERT_TRUE(cache.Store("panel", Picture()));
  const auto loaded = cache.Load("panel");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->bitmap.width, 3);
  EXPECT_EQ(loaded->bitmap.height, 2);
  EXPECT_EQ(loaded->bitmap.rgba, Picture().bitmap.rgba);
  EXPECT_EQ(loaded->border_left, 1);
  EXPECT_EQ(loaded->border_top, 0.5f);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cache.folder()), {}), 1)
      << "no temporary file left behind";
}

// A damaged file is never trusted: the picture is painted again (and stored over it).
TEST(PictureCache, RefusesDamagedFiles) {
  testing::TempDir dir;
  const PictureCache cache(dir / "art-1");
  ASSERT_TRUE(cache.Store("good", Picture()));
  const std::string good = Read(cache.folder() + "/good.pic");
  std::string huge = good;
  huge[8] = '\x7f';  // width far beyond any picture
  // With both end bytes of the width at 0x7f it reads as 0x7f00007f in either byte order, about
  // 2.1 billion. Memory must not be set aside for such a size before it is checked.
  huge[11] = '\x7f';
  std::string wrong_magic = good;
  wrong_magic[0] = 'X';
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"header cut short", good.substr(0, 10)},
      {"pixels cut short", good.substr(0, good.size() - 1)},
      {"bytes after the pixels", good + "x"},
      {"another format", wrong_magic},
      {"absurd size", huge},
  };
  for (const auto& c : cases) {
    // Written straight to the file, past Store, because Store takes a picture and not raw bytes.
    Write(cache.folder() + "/bad.pic", c.bytes);
    EXPECT_FALSE(cache.Load("bad")) << c.name;
  }
  // The file of the last damaged case still lies under this name, so Store has to overwrite it.
  EXPECT_TRUE(cache.Store("bad", Picture()));
  EXPECT_TRUE(cache.Load("bad")) << "replaced by a good one";
}

// Sounds are kept beside the pictures, as their WAV files, and trusted only when whole.
TEST(PictureCache, GivesBackWholeSoundsOnly) {
  testing::TempDir dir;
  const PictureCache cache(dir / "art-1");
  const std::vector<uint8_t> wav = MakeWav({0, 1200, -1200, 32000, -32000}, 22050);
  EXPECT_FALSE(cache.LoadSound("click")) << "nothing stored yet";
  ASSERT_TRUE(cache.StoreSound("click", wav));
  EXPECT_EQ(cache.LoadSound("click"), wav);
  // Both kinds share a folder and differ by their endings, .pic and .wav, so a sound's name must
  // not answer for a picture.
  EXPECT_FALSE(cache.Load("click")) << "a sound is no picture";
  const std::string good = Read(cache.folder() + "/click.wav");
  std::string not_wave = good;
  // Bytes 8 to 11 of a RIFF file name its kind, WAVE for sounds, so this is still RIFF but no
  // longer a WAV.
  not_wave[8] = 'X';
  const struct {
    const char* name;
    std::string bytes;
  } damaged[] = {
      {"empty", ""},
      {"header cut short", good.substr(0, 20)},
      {"samples cut short", good.substr(0, good.size() - 1)},
      {"bytes after the samples", good + "xx"},
      {"another format", not_wave},
  };
  for (const auto& c : damaged) {
    Write(cache.folder() + "/bad.wav", c.bytes);
    EXPECT_FALSE(cache.LoadSound("bad")) << c.name;
  }
  EXPECT_FALSE(cache.StoreSound("bad", {1, 2, 3})) << "only a whole WAV is stored";
  EXPECT_FALSE(cache.StoreSound("../escape", wav));
  EXPECT_FALSE(PictureCache("").StoreSound("click", wav)) << "the cache can be off";
}

// A name becomes part of a path, so slashes, a leading dot, spaces and the empty name are refused
// for storing and loading alike. An empty folder turns the cache off.
TEST(PictureCache, KeepsNamesInsideItsFolderAndCanBeOff) {
  testing::TempDir dir;
  const PictureCache cache(dir / "art-1");
  for (const char* name : {"../escape", "a/b", ".hidden", "", "name with spaces"}) {
    EXPECT_FALSE(cache.Store(name, Picture())) << name;
    EXPECT_FALSE(cache.Load(name)) << name;
  }
  // From art-1 the name ../escape would land one level up, so that is where the test looks.
  EXPECT_FALSE(std::filesystem::exists(dir / "escape.pic"));
  const PictureCache off("");
  EXPECT_FALSE(off.Store("panel", Picture()));
  EXPECT_FALSE(off.Load("panel"));
}

// The cleanup works on the neighbours of its own folder: art-old goes, art-new stays, and settings
// stays because it is not a generator folder.
TEST(PictureCache, RemovesOtherVersionsOfTheGeneratorOnly) {
  testing::TempDir dir;
  const PictureCache old_one(dir / "art-old"), mine(dir / "art-new");
  ASSERT_TRUE(old_one.Store("panel", Picture()));
  ASSERT_TRUE(mine.Store("panel", Picture()));
  std::filesystem::create_directories(dir / "settings");
  mine.RemoveOtherVersions();
  EXPECT_FALSE(std::filesystem::exists(old_one.folder()));
  EXPECT_TRUE(mine.Load("panel"));
  EXPECT_TRUE(std::filesystem::exists(dir / "settings")) << "only the generator's folders go";
}

// Threads that prepare pictures must not wait for each other's painting.
TEST(BuiltinCache, MakesDifferentNamesSideBySideAndEachNameOnce) {
  BuiltinCache<int> cache;
  // Kept when the making of "b" begins, which "a" waits for. If the cache held one lock while
  // making, "b" could not begin and "a" would give up after 20 seconds with null.
  std::promise<void> b_started;
  std::shared_future<void> b_started_seen = b_started.get_future().share();
  // Atomic because the source runs on two threads at once.
  std::atomic<int> calls{0};
  cache.SetSource([&](const std::string& name) -> std::shared_ptr<const int> {
    ++calls;
    if (name == "a") {
      // Made while "b" is being made on the other thread, or never.
      if (b_started_seen.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
        return nullptr;
      return std::make_shared<int>(1);
    }
    if (name == "b") {
      // A promise can be set only once, so making "b" a second time would throw here.
      b_started.set_value();
      return std::make_shared<int>(2);
    }
    return nullptr;
  });
  // The async policy forces a second thread. A deferred call would run only at get(), after "b"
  // was done, and the test would prove nothing.
  auto a = std::async(std::launch::async, [&] { return cache.Find("a"); });
  const auto b = cache.Find("b");
  const auto a_made = a.get();
  ASSERT_TRUE(a_made) << "painting \"a\" held up \"b\"";
  EXPECT_EQ(*a_made, 1);
  EXPECT_EQ(*b, 2);
  EXPECT_EQ(cache.Find("a"), a_made) << "kept";
  EXPECT_EQ(cache.Find("unknown"), nullptr);
  EXPECT_EQ(cache.Find("unknown"), nullptr);
  EXPECT_EQ(calls.load(), 3) << "each name made once, unknown ones included";
}

// A null answer is kept, but an exception is not: the first Find passes it on, and the second
// calls the source again and gets 7.
TEST(BuiltinCache, AFailedMakingIsTriedAgain) {
  BuiltinCache<int> cache;
  int calls = 0;
  cache.SetSource([&](const std::string&) -> std::shared_ptr<const int> {
    if (++calls == 1) throw std::runtime_error("out of memory");
    return std::make_shared<int>(7);
  });
  EXPECT_THROW(cache.Find("x"), std::runtime_error);
  const auto made = cache.Find("x");
  ASSERT_TRUE(made);
  EXPECT_EQ(*made, 7);
}

}  // namespace
}  // namespace tb
