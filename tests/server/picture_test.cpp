// The pictures the development server draws for the names its replies point to.
#include "server/picture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "server/server_config.h"

namespace tb::server::testing {
namespace {

uint32_t BigEndian(const std::string& s, size_t at) {
  return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
         (uint32_t(uint8_t(s[at + 2])) << 8) | uint32_t(uint8_t(s[at + 3]));
}

// The decoded picture, or an empty `rgba` with the reason in `error`. Reads what EncodePng
// writes (8-bit RGBA, unfiltered rows) and checks every chunk's CRC on the way.
struct Decoded {
  int width = 0, height = 0;
  std::string rgba, error;
  uint8_t Alpha(int x, int y) const {
    return static_cast<uint8_t>(rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]);
  }
};

Decoded Failed(std::string why) {
  Decoded out;
  out.error = std::move(why);
  return out;
}

Decoded Decode(const std::string& png) {
  Decoded out;
  if (png.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0) return Failed("signature");
  std::string packed;
  bool ended = false;
  for (size_t at = 8; at + 12 <= png.size() && !ended; at += 12 + BigEndian(png, at)) {
    const uint32_t size = BigEndian(png, at);
    if (at + 12 + size > png.size()) return Failed("chunk runs past the end");
    const std::string type = png.substr(at + 4, 4), body = png.substr(at + 8, size);
    const std::string typed = type + body;
    if (crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size()) !=
        BigEndian(png, at + 8 + size)) {
      return Failed("crc of " + type);
    }
    if (type == "IHDR") {
      out.width = static_cast<int>(BigEndian(body, 0));
      out.height = static_cast<int>(BigEndian(body, 4));
      if (body.substr(8, 5) != std::string("\x08\x06\x00\x00\x00", 5)) return Failed("format");
    }
    if (type == "IDAT") packed += body;
    ended = type == "IEND";
  }
  if (!ended || out.width <= 0 || out.height <= 0) return Failed("no IHDR or IEND");
  const size_t row = static_cast<size_t>(out.width) * 4 + 1;
  std::string raw(row * out.height + 1, '\0');
  uLongf raw_size = raw.size();
  if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &raw_size,
                 reinterpret_cast<const Bytef*>(packed.data()), packed.size()) != Z_OK ||
      raw_size != row * out.height) {
    return Failed("pixels do not inflate to the size");
  }
  for (int y = 0; y < out.height; ++y) out.rgba += raw.substr(y * row + 1, row - 1);
  return out;
}

// Every picture the shipped configuration points to, read from it so a new one is covered.
std::set<std::string> ConfiguredPictureNames() {
  std::ifstream in(ServerConfig::DefaultPath());
  std::stringstream text;
  text << in.rdbuf();
  std::set<std::string> names;
  const std::string json = text.str();
  const std::regex link("/img/([A-Za-z0-9_]+)\\.png");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), link); it != std::sregex_iterator();
       ++it) {
    names.insert((*it)[1]);
  }
  return names;
}

TEST(PictureTest, EveryConfiguredNameIsDrawnAsItsOwnPicture) {
  const std::set<std::string> names = ConfiguredPictureNames();
  ASSERT_FALSE(names.empty()) << "no picture links found in " << ServerConfig::DefaultPath();
  std::set<std::string> seen;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string png = PictureFor(name);
    const Decoded picture = Decode(png);
    ASSERT_EQ(picture.error, "");
    const bool poster = name.rfind("activity_", 0) == 0;
    EXPECT_EQ(picture.width, poster ? 600 : 128);
    EXPECT_EQ(picture.height, poster ? 800 : 128);
    // Icons sit on whatever row or sector shows them; posters fill the pop-up.
    EXPECT_EQ(picture.Alpha(0, 0), poster ? 255 : 0);
    EXPECT_EQ(picture.Alpha(picture.width - 1, picture.height - 1), poster ? 255 : 0);
    EXPECT_GT(picture.Alpha(picture.width / 2, picture.height / 2), 0);
    EXPECT_NE(png, FallbackPictureFor(name)) << "drawn as the unknown-name tile";
    EXPECT_EQ(png, PictureFor(name)) << "the same name must give the same bytes";
    seen.insert(png);
  }
  // Names that mean the same thing (the task and the wheel coin) may share a drawing; the
  // kinds must not all collapse into one.
  EXPECT_GE(seen.size(), names.size() - 2);
}

TEST(PictureTest, UnknownNamesGetTintedTilesThatTellApart) {
  const std::string a = PictureFor("no_such_picture"), b = PictureFor("another_one");
  EXPECT_EQ(a, FallbackPictureFor("no_such_picture"));
  EXPECT_NE(a, b);
  const Decoded tile = Decode(a);
  ASSERT_EQ(tile.error, "");
  EXPECT_EQ(tile.width, 128);
  EXPECT_EQ(tile.height, 128);
}

TEST(PictureTest, InviteCodesAreSquareBlackAndWhitePatternsOfTheirText) {
  const std::string code = PictureFor("invite_QWER1234");
  const Decoded picture = Decode(code);
  ASSERT_EQ(picture.error, "");
  EXPECT_EQ(picture.width, 264);
  EXPECT_EQ(picture.height, 264);
  for (size_t i = 0; i < picture.rgba.size(); i += 4) {
    const auto r = static_cast<uint8_t>(picture.rgba[i]);
    ASSERT_TRUE(r == 255 || r == 20) << "pixel " << i / 4;
    ASSERT_EQ(static_cast<uint8_t>(picture.rgba[i + 3]), 255);
  }
  EXPECT_EQ(code, PictureFor("invite_QWER1234"));
  EXPECT_NE(code, PictureFor("invite_QWER1235"));
  // With no text after the prefix there is nothing to encode.
  EXPECT_EQ(PictureFor("invite_"), FallbackPictureFor("invite_"));
}

}  // namespace
}  // namespace tb::server::testing
