#pragma once

#include <GLES3/gl3.h>

namespace tb {

// A texture as large as the drawable that keeps the opening draws of a frame (the background,
// the board's cells, whatever lies under the things that move), so that the frames after it
// start from a copy of it instead of drawing them again. The copy is exact (a blit between
// two 8-bit colour buffers of one size), so a frame drawn from it has the same pixels as one
// drawn whole. Needs a current GL context for its whole life.
class FrameCache {
 public:
  FrameCache() = default;
  ~FrameCache();
  FrameCache(const FrameCache&) = delete;
  FrameCache& operator=(const FrameCache&) = delete;

  // Draws from here on go into the cache, sized `width` x `height` (made or remade to fit);
  // false when the driver gives no such target (then nothing was bound).
  bool BeginFill(int width, int height);
  // Copies the cache to the framebuffer that was bound before BeginFill (or, without a fill in
  // this frame, the one bound now) and leaves that one bound.
  void CopyOut();
  // Whether it holds a picture of `width` x `height`.
  bool holds(int width, int height) const {
    return filled_ && width == width_ && height == height_;
  }
  void Forget() { filled_ = false; }

 private:
  GLuint framebuffer_ = 0, texture_ = 0;
  GLint target_ = 0;  // the framebuffer drawn to outside the cache
  int width_ = 0, height_ = 0;
  bool filled_ = false;
};

}  // namespace tb
