/*
 * Opens the player's current level from the map and blinks a hand picture over the button. Presses
 * and delayed calls both go through OpenLevel, which checks the map's click gate and the
 * last-level cap and clears the boosts before it selects. ShowHand and CloseHand schedule each
 * other, so one Invoke in OnStart keeps the blinking going.
 */
#include "level/start_game_button.h"

#include <algorithm>
#include <utility>

#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/world.h"
#include "kit/boosts/boost_choices.h"
#include "kit/level/level_loader.h"
#include "kit/map/level_map.h"
#include "kit/resources/resources_keeper.h"
#include "kit/sound/sound_bank.h"
#include "net/communication_center.h"

namespace tb {
namespace {

// In the running world, like every other process-wide state: a test's world ends with it.
StartGameButton::ActivityPopUp& PopUp() {
  return World::Current().Global<StartGameButton::ActivityPopUp>();
}

// A record of 0 or less still selects level 1.
int CurrentLevel() { return std::max(1, ResourcesKeeper::Current().current_level()); }

}  // namespace

void StartGameButton::InstallActivityPopUp(ActivityPopUp pop_up) { PopUp() = std::move(pop_up); }

void StartGameButton::OnCreate() {
  if (auto* button = node().GetComponent<Button>())
    button->on_click().AddListener(this, [this] { OpenLevel(); });
}

void StartGameButton::OnStart() {
  const ActivityPopUp& pop_up = PopUp();
  // Both functions are tested first because calling an empty std::function throws, and both are
  // empty until a pop-up is installed.
  if (pop_up.ready && pop_up.show && pop_up.ready()) pop_up.show();
  if (Node* hand = OBJ.get()) hand->SetActive(false);
  Invoke([this] { ShowHand(); }, kFirstHandSeconds);
}

void StartGameButton::ShowHand() {
  if (Node* hand = OBJ.get()) hand->SetActive(true);
  Invoke([this] { CloseHand(); }, kHandShownSeconds);
}

void StartGameButton::CloseHand() {
  if (Node* hand = OBJ.get()) hand->SetActive(false);
  Invoke([this] { ShowHand(); }, kHandHiddenSeconds);
}

void StartGameButton::OpenLevel() {
  SoundBank::PlayClick();
  LevelMap* m = map.get();
  if (!m || !m->accepts_clicks()) return;
  if (ResourcesKeeper::Current().current_level() > LevelLoader::kLastLevel) {
    if (CommunicationCenter* hub = CommunicationCenter::Existing())
      hub->ShowError(LevelLoader::StayTunedText());
    return;
  }
  // Cleared only after both refusals above, so a press that opens nothing leaves the player's
  // choices as they were.
  BoostChoices::Current().ClearSpends();
  BoostChoices::Current().ClearChoices();
  m->SelectLevel(CurrentLevel());
}

void StartGameButton::OpenLevelAfter(double seconds) {
  Invoke([this] { OpenLevel(); }, seconds);
}

void StartGameButton::TapNode(LevelMap& map) {
  if (map.accepts_clicks()) map.SelectLevel(CurrentLevel());
}

}  // namespace tb
