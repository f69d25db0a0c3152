// The reward screens: refilling the daily panel's list of 50 task rows from the pool once its
// rows exist, and a frame of the lucky wheel turning in the default 540x960 window.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "assets/gen/art.h"
#include "data/user_data.h"
#include "engine/clock.h"
#include "engine/node.h"
#include "engine/render/gl_presenter.h"
#include "engine/render/sprite_registry.h"
#include "engine/render/ui_renderer.h"
#include "engine/tween.h"
#include "engine/ui/canvas.h"
#include "engine/world.h"
#include "kit/ui/layout.h"
#include "net/server_link.h"
#include "shop/bonus_spin.h"
#include "startup/daily_quest.h"

namespace tb {
namespace {

constexpr int kRows = 50;

// The screens measured here send nothing.
class NoServer : public ServerLink {
 public:
  Request Send(const Object*, Message, RequestArgs) override { return {}; }
  void ShowError(const std::string&) override {}
};

Node* MapCanvas() {
  Node* canvas = ui::CanvasRoot("MapCanvas");
  ui::Place(canvas, {0, 0}, {1080, 1920});
  return canvas;
}

// What the panel does each time its tasks tab is filled again: 50 rows back to the pool, 50
// handed out and filled.
void BM_RefillFiftyTaskRows(benchmark::State& state) {
  InstallGeneratedArt();
  ManualClock clock;
  World world(clock);
  std::vector<DailyTask> tasks;
  for (int i = 0; i < kRows; ++i)
    tasks.push_back({i + 1, "Task " + std::to_string(i), 2, "", 10 * i, i % 2, i % 3 == 0});
  UserData::DailyTask() = tasks;
  NoServer server;
  DailyQuest* panel = DailyQuest::Build(MapCanvas(), server);
  panel->node().SetActive(true);
  panel->CreateRecords(1);
  for (auto _ : state) {
    panel->CreateRecords(1);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RefillFiftyTaskRows)->Unit(benchmark::kMicrosecond);

// One frame of the wheel's five-second turn: the step (tween, layout) and the drawing.
void BM_WheelTurningFrame(benchmark::State& state) {
  PresenterOptions options;
  options.headless = true;
  auto presenter = GlPresenter::Open(options);
  if (!presenter) {
    state.SkipWithError("no GL context");
    return;
  }
  InstallGeneratedArt();
  ManualClock clock;
  World world(clock);
  InstallSpriteSizes(world);
  std::vector<truntable> sectors;
  for (int i = 0; i < BonusSpin::kSectors; ++i)
    sectors.push_back({i + 1, 10 * i, 1 + i % 6, std::to_string(10 * i) + " Coins", ""});
  UserData::truntables() = sectors;
  NoServer server;
  BonusSpin* spin = BonusSpin::Build(MapCanvas(), server);
  spin->node().SetActive(true);
  clock.Advance(1.0 / 60);
  world.Step();
  presenter->Render(world);
  Tween turn;
  for (auto _ : state) {
    // A new turn whenever the last one has ended, so every frame measured is mid-turn (the
    // ticker's tween runs for ever beside it).
    if (!turn.active())
      turn = world.tweens().Rotate(&spin->wheel(), BonusSpin::StopAngle(0, 7),
                                   BonusSpin::kTurnSeconds);
    clock.Advance(1.0 / 60);
    world.Step();
    presenter->renderer().Invalidate();
    presenter->Render(world);
    glFinish();
  }
}
BENCHMARK(BM_WheelTurningFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tb
