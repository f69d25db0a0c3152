/*
 * Keeps a picture in a texture behind its own framebuffer: BeginFill redirects drawing into it,
 * and CopyOut blits it to the outer target and leaves that bound for the rest of the frame.
 */
#include "engine/render/frame_cache.h"

namespace tb {

FrameCache::~FrameCache() {
  if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
  if (texture_) glDeleteTextures(1, &texture_);
}

bool FrameCache::BeginFill(int width, int height) {
  filled_ = false;
  if (width <= 0 || height <= 0) return false;
  // Remembered before the cache is bound, for CopyOut to return to and for the failure path to
  // restore.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target_);
  if (!framebuffer_) glGenFramebuffers(1, &framebuffer_);
  if (!texture_ || width != width_ || height != height_) {
    if (!texture_) glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    width_ = width;
    height_ = height;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target_));
    return false;
  }
  filled_ = true;
  return true;
}

void FrameCache::CopyOut() {
  if (!filled_) return;
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  // If the cache is still bound, a fill has just ended and the remembered target applies;
  // otherwise the picture goes to whatever is bound now.
  const GLuint target =
      static_cast<GLuint>(bound == static_cast<GLint>(framebuffer_) ? target_ : bound);
  // The scissor would crop the blit as well. It stays off afterwards, so a caller that needs it
  // must enable it again.
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, target);
}

}  // namespace tb
