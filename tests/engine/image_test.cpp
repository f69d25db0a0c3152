/*
 * Checks picture decoding and PNG encoding on real bytes: pictures are written to a temporary
 * folder, read back whole and given to the decoder, while broken inputs are made by editing those
 * bytes or assembling headers by hand. Failing inputs sit in tables that pair the bytes with a
 * piece of the expected error, so the wording of those messages is held fixed here too. A known
 * six-pixel picture and a PNG header claiming a chosen size are the shared building blocks.
 */
#include "engine/image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/harness/temp_dir.h"

namespace tb {
namespace {

// A file that cannot be opened yields an empty vector, so a failed write shows up later as a
// decode error.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Three by two, every pixel different, with see-through and half-transparent ones.
std::vector<uint8_t> Pattern() {
  // The half-transparent green and the blue with alpha 0 would change if colours were multiplied
  // by alpha on the way.
  return {
      255, 0,  0,  255, /**/ 0,   255, 0,  128, /**/ 0,  0,  255, 0,
      10,  20, 30, 255, /**/ 200, 100, 50, 255, /**/ 12, 34, 56,  78,
  };
}

TEST(Image, PngRoundTripKeepsEveryPixelAndItsAlpha) {
  testing::TempDir dir;
  const std::string path = dir / "shot.png";
  std::string error;
  ASSERT_TRUE(EncodePng(3, 2, Pattern(), path, &error)) << error;

  const auto image = DecodeImage(ReadBytes(path), &error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->width, 3);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(image->rgba, Pattern());
}

TEST(Image, DecodesJpeg) {
  // A flat orange picture, written by the same library family a server would use.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(surface, nullptr);
  SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 240, 120, 20, 255));
  testing::TempDir dir;
  const std::string path = dir / "a.jpg";
  ASSERT_EQ(IMG_SaveJPG(surface, path.c_str(), 95), 0) << IMG_GetError();
  SDL_FreeSurface(surface);

  std::string error;
  const auto image = DecodeImage(ReadBytes(path), &error);
  ASSERT_TRUE(image) << error;
  EXPECT_EQ(image->width, 16);
  EXPECT_EQ(image->height, 8);
  // JPEG stores no alpha, yet the result has four bytes per pixel, 512 in all, with alpha filled
  // in as 255.
  ASSERT_EQ(image->rgba.size(), 16u * 8 * 4);
  // JPEG is lossy, so the colours may drift by up to 8.
  EXPECT_NEAR(image->rgba[0], 240, 8);
  EXPECT_NEAR(image->rgba[1], 120, 8);
  EXPECT_NEAR(image->rgba[2], 20, 8);
  EXPECT_EQ(image->rgba[3], 255);
}

// Gives 33 bytes: the 8-byte signature, then IHDR with its length, type, 13 data bytes and CRC
// field. No chunk follows.
std::vector<uint8_t> PngHeaderClaiming(uint32_t width, uint32_t height) {
  std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  for (uint32_t v : {width, height}) {
    // PNG numbers are big-endian: 100000 is pushed as 00 01 86 a0.
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(v >> shift));
  }
  for (uint8_t b : {8, 6, 0, 0, 0, 0, 0, 0, 0}) bytes.push_back(b);  // depth, colour, ..., crc
  return bytes;
}

TEST(Image, BadBytesGiveAClearErrorAndNoPicture) {
  testing::TempDir dir;
  ASSERT_TRUE(EncodePng(3, 2, Pattern(), dir / "ok.png"));
  std::vector<uint8_t> truncated = ReadBytes(dir / "ok.png");
  truncated.resize(truncated.size() / 2);
  std::vector<uint8_t> flipped = ReadBytes(dir / "ok.png");
  // Signature, IHDR, the next chunk's length and the closing 12-byte IEND stay intact, so the size
  // still reads well and the failure must come from the data between.
  for (size_t i = 40; i < flipped.size() - 12; ++i) flipped[i] ^= 0x5a;

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  const std::string html = "<html>404 Not Found</html>";
  // "tall" is one pixel wide, so it tests the limit on a side and not on the area. The last JPEG
  // has a full 4x4 frame header, which gets it past the size check.
  const Case cases[] = {
      {"empty", {}, "no picture bytes"},
      {"html page", std::vector<uint8_t>(html.begin(), html.end()), "not a PNG or JPEG"},
      {"gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}, "not a PNG or JPEG"},
      {"signature only", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, "no valid size"},
      {"zero width", PngHeaderClaiming(0, 10), "no valid size"},
      {"huge", PngHeaderClaiming(100000, 100000), "too large"},
      {"tall", PngHeaderClaiming(1, kMaxImageSide + 1), "too large"},
      {"header without data", PngHeaderClaiming(4, 4), "damaged picture"},
      {"truncated", truncated, "damaged picture"},
      {"corrupted data", flipped, "damaged picture"},
      {"jpeg start only", {0xff, 0xd8, 0xff, 0xe0, 0, 16}, "no valid size"},
      {"jpeg frame without data",
       {0xff, 0xd8, 0xff, 0xc0, 0, 11, 8, 0, 4, 0, 4, 1, 1, 0x11, 0},
       "damaged picture"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(DecodeImage(c.bytes, &error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
  }
}

// Sizes a picture announces that the bytes cannot hold are refused from the headers alone,
// before any decoder reads (or allocates for) them.
TEST(Image, SizesThePictureCannotHoldAreRefusedBeforeDecoding) {
  testing::TempDir dir;
  ASSERT_TRUE(EncodePng(3, 2, Pattern(), dir / "ok.png"));
  const std::vector<uint8_t> png = ReadBytes(dir / "ok.png");
  // The chunk after IHDR (at byte 33) claims about 2 GB.
  std::vector<uint8_t> huge_chunk = png;
  // Bytes 33 to 36 are the big-endian length field; 7f ff ff f0 is the 2147483632 expected in the
  // message.
  for (int i = 0; i < 4; ++i) huge_chunk[33 + i] = std::vector<uint8_t>{0x7f, 0xff, 0xff, 0xf0}[i];
  std::vector<uint8_t> past_end = png;  // one byte more than is left
  // A chunk spends 12 bytes on length, type and CRC, so this is the longest data the chunk after
  // IHDR could hold if it ran to the end of the file.
  const size_t left = png.size() - 33 - 12;
  for (int i = 0; i < 4; ++i) past_end[33 + i] = static_cast<uint8_t>((left + 1) >> (24 - 8 * i));
  std::vector<uint8_t> no_data = PngHeaderClaiming(4, 4);
  // A proper empty end chunk makes the chain complete, leaving the absence of IDAT as the reason
  // to refuse.
  const std::vector<uint8_t> iend = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
  no_data.insert(no_data.end(), iend.begin(), iend.end());

  // A JPEG frame header, then a segment that claims more than the file has; and one with more
  // scans than any encoder writes.
  const std::vector<uint8_t> frame = {0xff, 0xd8, 0xff, 0xc0, 0, 11, 8, 0, 4, 0, 4, 1, 1, 0x11, 0};
  std::vector<uint8_t> jpeg_past_end = frame;
  // The segment length ff f0 is 65520, but a single byte follows it.
  for (uint8_t b : {0xff, 0xe1, 0xff, 0xf0, 0x78}) jpeg_past_end.push_back(b);
  std::vector<uint8_t> many_scans = frame;
  // 101 is one over the limit. Each round adds a marker, an 8-byte scan header and one data byte.
  for (int scan = 0; scan < 101; ++scan) {
    for (uint8_t b : {0xff, 0xda, 0, 8, 1, 1, 0, 0, 0x3f, 0, 0x55}) many_scans.push_back(b);
  }

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  const Case cases[] = {
      {"png chunk of 2 GB", huge_chunk, "chunk of 2147483632 bytes"},
      {"png chunk one byte past the end", past_end, "past the end"},
      {"png without picture data", no_data, "no picture data"},
      {"jpeg segment past the end", jpeg_past_end, "a segment of 65520 bytes runs past the end"},
      {"jpeg of 101 scans", many_scans, "more than 100 scans"},
      {"jpeg without scan", frame, "no picture data"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(DecodeImage(c.bytes, &error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
  }
  // What the walk passes still decodes.
  EXPECT_TRUE(DecodeImage(png));
}

TEST(Image, EncodeRefusesWrongInputAndReportsUnwritablePaths) {
  testing::TempDir dir;
  std::string error;
  // 3 x 3 pixels of four bytes need 36, and the pattern has 24.
  EXPECT_FALSE(EncodePng(3, 3, Pattern(), dir / "a.png", &error));
  EXPECT_NE(error.find("needs 36"), std::string::npos) << error;
  // Zero bytes do match 0 x 2 pixels, so a length check alone would let this through.
  EXPECT_FALSE(EncodePng(0, 2, {}, dir / "b.png", &error));
  EXPECT_NE(error.find("invalid size"), std::string::npos) << error;
  // The encoder does not create missing folders.
  EXPECT_FALSE(EncodePng(3, 2, Pattern(), dir / "missing/folder/c.png", &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

}  // namespace
}  // namespace tb
