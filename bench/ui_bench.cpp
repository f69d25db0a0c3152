// The object pool behind every list screen: refilling a list from rows made once, beside the
// first fill that makes them.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/clock.h"
#include "engine/component.h"
#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/vertical_layout_group.h"
#include "engine/world.h"
#include "ui/game_object_pool.h"

namespace tb {
namespace {

constexpr int kRows = 50;

// A wallet-record-like row: what the pool resets and the screen then fills.
class BenchRow : public Component, public IResetable {
 public:
  void ResetGameObject() override {
    for (Text* text : texts) text->set_text("");
  }
  Text* texts[3] = {};

 protected:
  void OnCreate() override {
    for (int i = 0; i < 3; ++i) texts[i] = &node().Get("Text" + std::to_string(i)).Require<Text>();
  }
};

struct ListScreen {
  explicit ListScreen(World& world) {
    Node* canvas = world.CreateNode("Canvas");
    canvas->AddComponent<Canvas>();
    Node* holder = canvas->AddChild("Templates");
    holder->SetActive(false);
    row = holder->AddChild("Row");
    row->set_size({900, 160});
    row->AddComponent<Image>()->set_sprite("row");
    for (int i = 0; i < 3; ++i) {
      Node* label = row->AddChild("Text" + std::to_string(i));
      label->AddComponent<Text>()->set_font_size(36);
    }
    Node* button = row->AddChild("Button");
    button->AddComponent<Image>()->set_sprite("button_green");
    button->AddComponent<Button>();
    row->AddComponent<BenchRow>();
    list = canvas->AddChild("Content");
    list->AddComponent<VerticalLayoutGroup>();
  }

  void Fill(GameObjectPool& pool) {
    for (int i = static_cast<int>(list->child_count()) - 1; i >= 0; --i)
      pool.CollectObject(list->child(i), 0);
    for (int i = 0; i < kRows; ++i) {
      Node* made = pool.CreateObject("InformationCase", *row, list, CoordinateSys::Local);
      BenchRow* fields = made->GetComponent<BenchRow>();
      fields->texts[0]->set_text("2026-12-24");
      fields->texts[1]->set_text(std::to_string(i * 10));
      fields->texts[2]->set_text("PayPal");
    }
  }

  Node* row = nullptr;
  Node* list = nullptr;
};

// The refill a list screen does each time it is shown again: 50 rows back, 50 handed out.
void BM_RefillFiftyRowsFromThePool(benchmark::State& state) {
  ManualClock clock;
  World world(clock);
  ListScreen screen(world);
  GameObjectPool& pool = *GameObjectPool::Instance();
  screen.Fill(pool);
  for (auto _ : state) {
    screen.Fill(pool);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RefillFiftyRowsFromThePool)->Unit(benchmark::kMicrosecond);

// The first showing, which makes the 50 rows (a fresh world each time, outside the timing).
void BM_FirstFillMakesFiftyRows(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      ManualClock clock;
      World world(clock);
      ListScreen screen(world);
      GameObjectPool& pool = *GameObjectPool::Instance();
      state.ResumeTiming();
      screen.Fill(pool);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FirstFillMakesFiftyRows)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tb
