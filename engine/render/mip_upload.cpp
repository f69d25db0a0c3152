/*
 * Builds each smaller level on the CPU from the level just above it, so only the texels passed in
 * are processed. DefineLevels gives the bound texture its storage and must come before
 * UploadBlock, which replaces parts of existing levels. Both leave the unpack alignment at 1 and
 * the row length at 0.
 */
#include "engine/render/mip_upload.h"

#include <algorithm>
#include <vector>

namespace tb {
namespace {

// Any count other than 1 is uploaded as RGBA, so such texels must be 4 bytes each.
GLenum Format(int channels) { return channels == 1 ? GL_RED : GL_RGBA; }
GLint InternalFormat(int channels) { return channels == 1 ? GL_R8 : GL_RGBA8; }

// The next smaller level of a w×h image: each texel the rounded mean of a 2×2 block (the last
// row or column repeated where the size is odd).
std::vector<uint8_t> Half(const uint8_t* in, int w, int h, int stride, int channels, int& out_w,
                          int& out_h) {
  out_w = std::max(1, w / 2);
  out_h = std::max(1, h / 2);
  std::vector<uint8_t> out(static_cast<size_t>(out_w) * out_h * channels);
  for (int y = 0; y < out_h; ++y) {
    // The clamp matters when h is 1: both indices become row 0, which is averaged with itself.
    // Columns work the same way.
    const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
    const uint8_t* r0 = in + static_cast<size_t>(y0) * stride * channels;
    const uint8_t* r1 = in + static_cast<size_t>(y1) * stride * channels;
    uint8_t* o = &out[static_cast<size_t>(y) * out_w * channels];
    for (int x = 0; x < out_w; ++x) {
      const int x0 = std::min(2 * x, w - 1) * channels, x1 = std::min(2 * x + 1, w - 1) * channels;
      // Adding 2 before dividing by 4 rounds to nearest: 10, 11, 11, 11 sum to 43, and 45 / 4
      // gives 11. The sum is an int, so four 255s do not overflow.
      for (int c = 0; c < channels; ++c)
        *o++ = static_cast<uint8_t>((r0[x0 + c] + r0[x1 + c] + r1[x0 + c] + r1[x1 + c] + 2) / 4);
    }
  }
  return out;
}

}  // namespace

void DefineLevels(int width, int height, const uint8_t* texels, int channels, int levels) {
  // GL assumes rows padded to 4 bytes by default, which would skew one-channel rows whose width is
  // no multiple of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, InternalFormat(channels), width, height, 0, Format(channels),
               GL_UNSIGNED_BYTE, texels);
  std::vector<uint8_t> level;
  const uint8_t* from = texels;
  int w = width, h = height;
  for (int l = 1; l <= levels; ++l) {
    int hw = std::max(1, w / 2), hh = std::max(1, h / 2);
    // With null texels the loop still halves the sizes, so each level gets storage but no
    // contents.
    if (from) {
      // Half reads the old buffer through `from` and returns a new one, so `from` must be pointed
      // at the new data after the assignment.
      level = Half(from, w, h, w, channels, hw, hh);
      from = level.data();
    }
    glTexImage2D(GL_TEXTURE_2D, l, InternalFormat(channels), hw, hh, 0, Format(channels),
                 GL_UNSIGNED_BYTE, from);
    w = hw;
    h = hh;
  }
}

void UploadBlock(int x, int y, int width, int height, const uint8_t* texels, int stride,
                 int channels, int levels) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, stride);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, Format(channels), GL_UNSIGNED_BYTE,
                  texels);
  // The smaller levels are tightly packed, unlike the source rows, so the stride must not apply to
  // them.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  std::vector<uint8_t> level;
  const uint8_t* from = texels;
  int w = width, h = height, from_stride = stride;
  // Offsets shrink along with sizes: a block at x = 8, 8 wide, lands at x = 4, 4 wide, on level 1
  // and at x = 2, 2 wide, on level 2.
  for (int l = 1; l <= levels && w > 1 && h > 1; ++l) {
    int hw = 0, hh = 0;
    level = Half(from, w, h, from_stride, channels, hw, hh);
    glTexSubImage2D(GL_TEXTURE_2D, l, x >> l, y >> l, hw, hh, Format(channels), GL_UNSIGNED_BYTE,
                    level.data());
    from = level.data();
    from_stride = w = hw;
    h = hh;
  }
}

}  // namespace tb
