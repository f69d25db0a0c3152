#include "startup/gui_events.h"

#include <malloc.h>

#include <array>

#include "data/local_data.h"
#include "data/user_data.h"
#include "engine/audio/sound_player.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine/ui/canvas.h"
#include "engine/world.h"
#include "kit/level/level_controller.h"
#include "kit/localization.h"
#include "net/server_link.h"
#include "startup/start_layout.h"

namespace tb {

using namespace startup_layout;

namespace {

// The catalogues after appstart, in the order they are sent.
struct Step {
  Message message;
  // The start-up goes on whatever becomes of it: the game starts without it.
  bool optional;
};
constexpr std::array<Step, 5> kCatalogues = {{
    {.message = Message::kGoodsView, .optional = false},
    {.message = Message::kSignView, .optional = true},
    {.message = Message::kGameLevelRewadView, .optional = true},
    {.message = Message::kGetGoods, .optional = false},
    {.message = Message::kAppActivities, .optional = true},
}};

constexpr double kSceneDelaySeconds = 1;
constexpr char kGameScene[] = "game";

}  // namespace

StartUpSeams& StartUpSeams::Current() { return World::Current().Global<StartUpSeams>(); }

GUIEvents* GUIEvents::Build(ServerLink& link) {
  Node* canvas = Place(World::Current().CreateNode("StartCanvas"), {0, 0}, {1080, 1920});
  canvas->AddComponent<Canvas>();
  AddImage(canvas, "Background", "background", {0, 0}, {1080, 1920});
  AddImage(canvas, "Rays", "rays", {0, 420}, {1300, 1300}, Color{1, 1, 1, 0.3f});
  AddLabel(canvas, "Title", "Tile Bloom", 118, kTextLight, {0, 560}, {1000, 160}, true);
  AddImage(canvas, "Emblem", "glodcoin", {0, 250}, {260, 260});

  Node* panel = Place(canvas->AddChild("Panel"), {0, -420}, {1080, 600});
  AddButton(panel, "Play", "button_yellow", Localization::Get(301, "Play"), {0, 100}, {560, 170},
            68);
  Node* loading = Place(panel->AddChild("Loading"), {0, -120}, {760, 120});
  AddImage(loading, "Back", "bar_bg", {0, 0}, {700, 60});
  Image* fill = AddImage(loading, "Fill", "bar_fill", {0, 0}, {690, 50});
  fill->set_fill_method(Image::FillMethod::kHorizontal);
  fill->set_fill_amount(0);
  // Empty on the way: the request hub's panel says "Loading…" over it while each step is out;
  // the bar speaks only once every step has passed.
  AddLabel(loading, "Text", "", 40, kTextLight, {0, -80}, {700, 60}, true);
  loading->SetActive(false);
  auto* events = canvas->AddComponent<GUIEvents>();
  events->link_ = &link;
  return events;
}

void GUIEvents::OnCreate() {
  Node& self = node();
  loading = &self.Get("Panel/Loading");
  fill_ = &loading->Get("Fill").Require<Image>();
  loading->Get("Text").Require<Text>();
  self.Get("Panel/Play").Require<Button>().on_click().AddListener(this, [this] { Play(); });
}

// StartUp sets load_call_ before it ends, so there is no gap between the two handles in which a
// second press could get in.
bool GUIEvents::sequence_running() const { return sequence_.running() || load_call_.running(); }

void GUIEvents::Play() {
  if (sequence_running()) {
    LogDebug("Play: the start-up already runs; this press is ignored");
    return;
  }
  Sounds(world()).Play("click");
  // A repeated start counts from zero even while StartUp still waits for the device description.
  steps_passed_ = 0;
  sequence_ = StartRoutine(StartUp());
}

void GUIEvents::Pause() {
  Sounds(world()).Play("click");
  const LevelController* level = LevelController::Existing();
  if (!level || level->game_state() != GameState::kPlaying) return;
  Node* menu = world().Find("CanvasGlobal/MenuPause");
  if (!menu) {
    LogError("Pause: no menu at CanvasGlobal/MenuPause");
    return;
  }
  menu->SetActive(true);
}

void GUIEvents::SetProgress(int steps) {
  steps_passed_ = steps;
  loading->SetActive(true);
  // The cast comes before the division: 3 of 7 steps fill about 0.43 of the bar, where whole
  // numbers would give 0 until the last step.
  fill_->set_fill_amount(static_cast<float>(steps) / kSteps);
}

Routine GUIEvents::StartUp() {
  if (!UserData::AndroidDeviceInfo())
    co_await WaitUntil(this, [] { return UserData::AndroidDeviceInfo().has_value(); });
  SetProgress(0);
  request_ = link_->Send(this, Message::kAppStart);
  co_await request_.Ended();
  // Refused or failed: the notice or the panel said why, and Play starts again.
  if (!request_.accepted()) co_return;
  world().settings().SetInt(LocalData::kTTtime, 0);
  SetProgress(1);

  for (const Step& step : kCatalogues) {
    request_ = link_->Send(this, step.message);
    co_await request_.Ended();
    if (!request_.accepted() && !step.optional) co_return;
    SetProgress(steps_passed_ + 1);
  }

  if (const auto& init_store = StartUpSeams::Current().init_store) init_store();
  request_ = link_->Send(this, Message::kUserInfo);
  co_await request_.Ended();
  if (!request_.accepted()) co_return;
  // The local record takes its counters from the record just read (and asks again while the
  // record names missing lives without their countdown).
  if (LocalData* local = LocalData::Instance(); local && !local->updateUserInfo())
    local->SynchronousData();
  SetProgress(kSteps);
  loading->Get("Text").Require<Text>().set_text(Localization::Get(304, "Opening the game…"));

  Sounds(world()).Play("click");
  // The start scene's pictures and the replies' texts go; the game scene starts with their
  // memory handed back.
  malloc_trim(0);
  load_call_ = Invoke([this] { LoadGame(); }, kSceneDelaySeconds);
}

void GUIEvents::LoadGame() {
  if (!world().scenes().Has(kGameScene)) {
    LogError("Play: there is no scene \"game\" to load");
    return;
  }
  world().scenes().Load(kGameScene);
}

}  // namespace tb
