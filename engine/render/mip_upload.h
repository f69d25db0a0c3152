#pragma once

#include <GLES3/gl3.h>

#include <cstdint>

namespace tb {

// Texel uploads that bring their own smaller levels: glGenerateMipmap on a software rasteriser
// redoes every level of a whole 2048² page for each new glyph or picture (tens of milliseconds
// on llvmpipe); these reduce only what was uploaded, on the CPU, with the same 2×2 box filter.

// Defines levels 0..`levels` of the bound GL_TEXTURE_2D from `texels` (`channels` bytes a texel:
// 1 for GL_R8, 4 for GL_RGBA8; rows of `width` texels). A null `texels` leaves them undefined.
void DefineLevels(int width, int height, const uint8_t* texels, int channels, int levels);

// Replaces a block of level 0 of the bound texture and the matching texels of levels
// 1..`levels`. x, y, width and height must be multiples of 2^levels, so that every smaller texel
// comes from this block alone. Rows of `texels` are `stride` texels apart.
void UploadBlock(int x, int y, int width, int height, const uint8_t* texels, int stride,
                 int channels, int levels);

}  // namespace tb
