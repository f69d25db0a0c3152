// Drawing and text layout speed: a busy screen on the software renderer, and the re-layout of
// a changed label.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "assets/gen/art.h"
#include "engine/clock.h"
#include "engine/node.h"
#include "engine/render/gl_presenter.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/material.h"
#include "engine/render/text_layout.h"
#include "engine/render/ui_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "scenes/demo.h"
#include "ui/outline_ex2.h"

namespace tb {
namespace {

const char* const kPieces[] = {"piece_red",  "piece_orange", "piece_yellow", "piece_green",
                               "piece_blue", "piece_purple", "glodcoin",     "star"};

// 2,000 alpha-blended 64-unit sprites and 200 lines of text, on a surface of the reference size
// (1080x1920) and of the default window (540x960).
void BM_FrameOf2000SpritesAnd200Texts(benchmark::State& state) {
  InstallGeneratedArt();
  PresenterOptions options;
  options.headless = true;
  options.width = static_cast<int>(state.range(0));
  options.height = static_cast<int>(state.range(1));
  auto presenter = GlPresenter::Open(options);
  if (!presenter) {
    state.SkipWithError("no GL context");
    return;
  }
  ManualClock clock;
  World world(clock);
  Node* canvas = world.CreateNode("Canvas");
  canvas->AddComponent<Canvas>();
  for (int i = 0; i < 2000; ++i) {
    Node* n = canvas->AddChild("Sprite");
    n->set_local_position({-520.f + (i % 16) * 69.f, 900.f - (i / 16) * 14.5f, 0});
    n->set_size({64, 64});
    n->AddComponent<Image>()->set_sprite(kPieces[i % 8]);
  }
  for (int i = 0; i < 200; ++i) {
    Node* n = canvas->AddChild("Label");
    n->set_local_position({0, 950.f - i * 9.5f, 0});
    n->set_size({1000, 40});
    auto* text = n->AddComponent<Text>();
    text->set_font_size(32);
    text->set_text("Level " + std::to_string(i + 1) + " 金条 ×" + std::to_string(i * 7) +
                   " 立即前往");
  }
  world.Step();
  presenter->Render(world);  // first frame: textures and glyphs are uploaded
  for (auto _ : state) {
    presenter->renderer().Invalidate();  // the same picture again: drawn anyway
    presenter->Render(world);
    glFinish();
  }
  state.counters["draw_calls"] = presenter->renderer().stats().draw_calls;
  state.counters["vertices"] = static_cast<double>(presenter->renderer().stats().vertices);
}
BENCHMARK(BM_FrameOf2000SpritesAnd200Texts)
    ->Args({1080, 1920})
    ->Args({540, 960})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The demo screen (panels, a list, texts, tweens running) in the default 540x960 window.
void BM_DemoScreenFrame(benchmark::State& state) {
  PresenterOptions options;
  options.headless = true;
  auto presenter = GlPresenter::Open(options);
  if (!presenter) {
    state.SkipWithError("no GL context");
    return;
  }
  ManualClock clock;
  World world(clock);
  BuildDemoScene(world);
  clock.Advance(1.0 / 60);
  world.Step();
  presenter->Render(world);
  for (auto _ : state) {
    clock.Advance(1.0 / 60);
    world.Step();
    presenter->renderer().Invalidate();
    presenter->Render(world);
    glFinish();
  }
  state.counters["draw_calls"] = presenter->renderer().stats().draw_calls;
}
BENCHMARK(BM_DemoScreenFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// What each shader costs per pixel: the 1080x1920 surface covered eight times over by pictures,
// flow-light pictures, glyphs, or glyphs with an outline (width 8).
enum class Shader { kSprite, kFlowLight, kGlyph, kOutlinedGlyph };
void BM_FillRateByShader(benchmark::State& state) {
  const auto shader = static_cast<Shader>(state.range(0));
  InstallGeneratedArt();
  PresenterOptions options;
  options.headless = true;
  options.width = 1080;
  options.height = 1920;
  auto presenter = GlPresenter::Open(options);
  if (!presenter) {
    state.SkipWithError("no GL context");
    return;
  }
  ManualClock clock;
  World world(clock);
  Node* canvas = world.CreateNode("Canvas");
  canvas->AddComponent<Canvas>();
  // Pixels the fragment shader runs for (the surface is one pixel per canvas unit): outlined
  // glyph quads are bigger, so the time per pixel is what compares the shaders.
  double pixels = 0;
  for (int layer = 0; layer < 8; ++layer) {
    Node* n = canvas->AddChild("Layer");
    n->set_size({1080, 1920});
    if (shader == Shader::kSprite || shader == Shader::kFlowLight) {
      n->AddComponent<Image>()->set_sprite("panel");
      if (shader == Shader::kFlowLight) n->AddComponent<Material>()->set_shader("UI/FlowLight");
      pixels += 1080.0 * 1920.0;
      continue;
    }
    auto* text = n->AddComponent<Text>();
    text->set_font_size(300);
    text->set_text("金条金条\n金条金条\n金条金条\n金条金条\n金条金条");
    if (shader == Shader::kOutlinedGlyph) {
      auto* outline = n->AddComponent<OutlineEx2>();
      outline->SetOutlineColor({0, 0, 0, 1});
      outline->SetOutlineWidth(8);
    }
    const std::vector<UiVertex> v = BuildTextVertices(*text);
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
      const Vec2 a = v[i + 1].position - v[i].position, b = v[i + 2].position - v[i].position;
      pixels += std::abs(a.x * b.y - a.y * b.x) / 2;
    }
  }
  world.Step();
  presenter->Render(world);
  for (auto _ : state) {
    presenter->renderer().Invalidate();
    presenter->Render(world);
    glFinish();
  }
  state.counters["Mpx"] = pixels / 1e6;
  state.counters["s_per_px"] = benchmark::Counter(
      pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FillRateByShader)
    ->ArgName("shader")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A label whose 40 characters change (a countdown, a score): glyphs are in the atlas already.
void BM_RelayoutOf40Characters(benchmark::State& state) {
  GlyphAtlas& atlas = DefaultGlyphAtlas();
  const std::string texts[2] = {"Gold bars 金条 ×1234 — 立即前往 兑换 now, today!",
                                "Gold bars 金条 ×4321 — 體力已滿 兑换 now, later!"};
  TextStyle style;
  style.font_size = 40;
  LayoutText(texts[0], style, {600, 200}, atlas);
  LayoutText(texts[1], style, {600, 200}, atlas);
  int i = 0;
  for (auto _ : state) {
    TextLayout layout = LayoutText(texts[i++ & 1], style, {600, 200}, atlas);
    benchmark::DoNotOptimize(layout.quads.data());
  }
}
BENCHMARK(BM_RelayoutOf40Characters)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tb
