/*
 * Checks the way from a window position to a canvas position, and from SDL events to the engine's
 * input events. CanvasMapping fits a 1080 x 1920 canvas, centred on the origin with y pointing up,
 * into a drawable and leaves bars where the shapes differ. InputMapper scales window points to
 * pixels, applies that mapping and remembers which pointer is down, so the order of events within
 * a test matters.
 */
#include "engine/render/canvas_mapping.h"

#include <gtest/gtest.h>

#include <ostream>

#include "engine/render/input_mapper.h"

namespace tb {
namespace {

// A drawable size in pixels and the rectangle the canvas should fill in it. PrintTo makes
// GoogleTest show the name instead of the raw bytes.
struct FitCase {
  const char* name;
  int width, height;
  float view_x, view_y, view_width, view_height;
  friend void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }
};

class CanvasFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(CanvasFit, LetterboxesAndMapsCornersAndCentre) {
  const FitCase& c = GetParam();
  // The smaller of the two ratios decides the scale. For "Landscape" they are 1920/1080 and
  // 1080/1920 = 0.5625, so the view is 1080 * 0.5625 = 607.5 wide and each side bar is (1920 -
  // 607.5) / 2 = 656.25.
  const CanvasMapping m = CanvasMapping::Fit(c.width, c.height);
  EXPECT_FLOAT_EQ(m.view_x, c.view_x);
  EXPECT_FLOAT_EQ(m.view_y, c.view_y);
  EXPECT_FLOAT_EQ(m.view_width, c.view_width);
  EXPECT_FLOAT_EQ(m.view_height, c.view_height);

  // The canvas's corners and centre, whatever the bars.
  const Vec2 top_left = m.PixelToCanvas({c.view_x, c.view_y});
  // Pixel y grows downwards and canvas y upwards, so the top left pixel of the view has the
  // positive y.
  EXPECT_NEAR(top_left.x, -540, 1e-3);
  EXPECT_NEAR(top_left.y, 960, 1e-3);
  const Vec2 bottom_right = m.PixelToCanvas({c.view_x + c.view_width, c.view_y + c.view_height});
  EXPECT_NEAR(bottom_right.x, 540, 1e-3);
  EXPECT_NEAR(bottom_right.y, -960, 1e-3);
  const Vec2 centre = m.PixelToCanvas({c.width / 2.f, c.height / 2.f});
  EXPECT_NEAR(centre.x, 0, 1e-3);
  EXPECT_NEAR(centre.y, 0, 1e-3);

  // Round trip.
  const Vec2 p = m.CanvasToPixel({123, -456});
  const Vec2 back = m.PixelToCanvas(p);
  EXPECT_NEAR(back.x, 123, 1e-3);
  EXPECT_NEAR(back.y, -456, 1e-3);

  EXPECT_TRUE(m.OnCanvas({c.width / 2.f, c.height / 2.f}));
  // Half the bar's width lies in the middle of the bar: with view_x 230 the point is x = 115.
  // Sizes without bars have no such point and skip the check.
  if (c.view_x > 0) {
    EXPECT_FALSE(m.OnCanvas({c.view_x / 2, c.height / 2.f}));
  }
  if (c.view_y > 0) {
    EXPECT_FALSE(m.OnCanvas({c.width / 2.f, c.view_y / 2}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, CanvasFit,
    ::testing::Values(FitCase{"Exact", 540, 960, 0, 0, 540, 960},
                      FitCase{"HiDpi", 1080, 1920, 0, 0, 1080, 1920},
                      FitCase{"WideBarsLeftRight", 1000, 960, 230, 0, 540, 960},
                      FitCase{"TallBarsTopBottom", 540, 1160, 0, 100, 540, 960},
                      FitCase{"Landscape", 1920, 1080, 656.25f, 0, 607.5f, 1080}),
    [](const auto& info) { return std::string(info.param.name); });

// A drawable without area gives scale 0, which a conversion back to the canvas cannot divide by.
// The mapping answers with the origin instead, and no pixel counts as being on the canvas.
TEST(CanvasFit, EmptyDrawableMapsNothing) {
  const CanvasMapping m = CanvasMapping::Fit(0, 0);
  EXPECT_EQ(m.scale, 0);
  EXPECT_EQ(m.PixelToCanvas({10, 10}), (Vec2{0, 0}));
  EXPECT_FALSE(m.OnCanvas({0, 0}));
}

// The defaults stand for the left button of a real mouse; x and y are in window points, not
// pixels.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event Key(SDL_Keycode sym, Uint16 mod = 0) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

class InputMapping : public ::testing::Test {
 protected:
  // A HiDPI window: 500x500 points, 1000x1000 pixels; the canvas is pillarboxed.
  void SetUp() override { mapper_.SetGeometry(500, 500, CanvasMapping::Fit(1000, 1000)); }
  // Fresh for each test, so a press in one cannot leave a pointer held in the next.
  InputMapper mapper_;
};

TEST_F(InputMapping, MouseBecomesPointerInCanvasPointsThroughHiDpiAndBars) {
  // The window point 250 becomes pixel 500, the middle of the 1000 pixel drawable, and so the
  // canvas origin.
  auto down = mapper_.Map(MouseButton(SDL_MOUSEBUTTONDOWN, 250, 250));
  ASSERT_TRUE(down);
  EXPECT_EQ(down->type, InputEvent::Type::kPointerDown);
  EXPECT_NEAR(down->position.x, 0, 1e-3);
  EXPECT_NEAR(down->position.y, 0, 1e-3);

  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 250;
  move.motion.y = 0;  // the top edge of the window is the canvas's top edge
  auto moved = mapper_.Map(move);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->type, InputEvent::Type::kPointerMove);
  EXPECT_NEAR(moved->position.y, 960, 1e-3);

  auto up = mapper_.Map(MouseButton(SDL_MOUSEBUTTONUP, 250, 500));
  ASSERT_TRUE(up);
  EXPECT_EQ(up->type, InputEvent::Type::kPointerUp);
  EXPECT_NEAR(up->position.y, -960, 1e-3);

  // Moving with no button held is not a drag.
  EXPECT_FALSE(mapper_.Map(move));
}

TEST_F(InputMapping, IgnoresMouseEventsMadeUpFromTouchesAndOtherButtons) {
  // SDL also reports touches as mouse events under this id. Accepting them next to the finger
  // events would count one tap twice.
  EXPECT_FALSE(mapper_.Map(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID)));
  EXPECT_FALSE(mapper_.Map(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, 0, SDL_BUTTON_RIGHT)));

  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 7;
  // SDL gives finger positions as fractions of the window, so 0.5 is its middle whatever its size.
  finger.tfinger.x = 0.5f;
  finger.tfinger.y = 0.5f;
  auto down = mapper_.Map(finger);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->type, InputEvent::Type::kPointerDown);
  EXPECT_NEAR(down->position.x, 0, 1e-3);
  // A second finger is not a second pointer.
  finger.tfinger.fingerId = 8;
  EXPECT_FALSE(mapper_.Map(finger));
  finger.type = SDL_FINGERUP;
  EXPECT_FALSE(mapper_.Map(finger));
  finger.tfinger.fingerId = 7;
  // Neither the press nor the release of finger 8 disturbed the first pointer, so finger 7 can
  // still end its own press.
  auto up = mapper_.Map(finger);
  ASSERT_TRUE(up);
  EXPECT_EQ(up->type, InputEvent::Type::kPointerUp);
}

TEST_F(InputMapping, KeysAndTextGoToTheUi) {
  struct Case {
    SDL_Keycode sym;
    InputEvent::Type type;
  };
  for (const Case& c :
       {Case{SDLK_ESCAPE, InputEvent::Type::kBack}, Case{SDLK_AC_BACK, InputEvent::Type::kBack},
        Case{SDLK_BACKSPACE, InputEvent::Type::kBackspace},
        Case{SDLK_RETURN, InputEvent::Type::kSubmit},
        Case{SDLK_KP_ENTER, InputEvent::Type::kSubmit}}) {
    auto e = mapper_.Map(Key(c.sym));
    ASSERT_TRUE(e) << c.sym;
    EXPECT_EQ(e->type, c.type) << c.sym;
  }
  // Letters arrive as SDL_TEXTINPUT; turning the key press into input as well would type them
  // twice.
  EXPECT_FALSE(mapper_.Map(Key(SDLK_a)));

  SDL_Event repeat = Key(SDLK_ESCAPE);
  repeat.key.repeat = 1;
  EXPECT_FALSE(mapper_.Map(repeat)) << "holding Escape is one back press";

  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // SDL's text field is an array of fixed size, so the copy is bounded by it and always
  // terminated.
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "兑换");
  auto typed = mapper_.Map(text);
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->type, InputEvent::Type::kText);
  EXPECT_EQ(typed->text, "兑换");
}

}  // namespace
}  // namespace tb
