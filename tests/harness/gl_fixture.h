/*
 * Sets up a canvas and an offscreen presenter, lets a test place coloured rectangles and draw
 * them, and then reads single pixels of the captured frame. The checks look at the frame of the
 * last Draw, so a change to a node shows up after the next Draw and not before.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/render/gl_presenter.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "tests/harness/world_fixture.h"

namespace tb::testing {

// A world drawn headless into a small offscreen surface (216x384 pixels: 0.2 pixel per canvas
// unit), cleared to transparent. Skips, saying so, on a machine without GL.
class GlRenderTest : public WorldTest {
 protected:
  void SetUp() override {
    PresenterOptions options;
    options.headless = true;
    options.width = 216;
    options.height = 384;
    options.clear_color = {0, 0, 0, 0};
    presenter_ = GlPresenter::Open(options);
    // Skipping in SetUp keeps the test body from running, so the helpers below can use presenter_
    // without a null check.
    if (!presenter_) GTEST_SKIP() << "no GL context on this machine: drawing is not tested";
    canvas_ = world_.CreateNode("Canvas");
    canvas_->set_size({1080, 1920});
    canvas_->AddComponent<Canvas>();
  }

  Image* Rect(Node* parent, const std::string& name, Vec2 at, Vec2 size, Color color,
              const std::string& sprite = "") {
    Node* node = parent->AddChild(name);
    node->set_local_position({at.x, at.y, 0});
    node->set_size(size);
    auto* image = node->AddComponent<Image>();
    image->set_color(color);
    image->set_sprite(sprite);
    return image;
  }

  void Draw() { frame_ = presenter_->Capture(world_); }

  // The premultiplied pixel under a canvas point of the last Draw.
  const uint8_t* At(Vec2 point) const {
    const Vec2 p = presenter_->mapping().CanvasToPixel(point);
    return frame_.at(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  // The expected values are premultiplied: half-transparent red over the cleared surface is about
  // 128,0,0,128 and not 255,0,0,128. The tolerance applies to each channel on its own.
  bool IsColour(Vec2 point, int r, int g, int b, int a, int tolerance = 3) const {
    const uint8_t* px = At(point);
    return std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance &&
           std::abs(px[2] - b) <= tolerance && std::abs(px[3] - a) <= tolerance;
  }
  bool Empty(Vec2 point) const { return At(point)[3] == 0; }

  std::unique_ptr<GlPresenter> presenter_;
  Node* canvas_ = nullptr;
  Bitmap frame_;
};

inline std::string Describe(const uint8_t* px) {
  return std::to_string(px[0]) + "," + std::to_string(px[1]) + "," + std::to_string(px[2]) + "," +
         std::to_string(px[3]);
}

}  // namespace tb::testing
