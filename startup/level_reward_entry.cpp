/*
 * Builds and drives one row of the level reward ladder. SetData fills the row and wires its single
 * button: step 1 goes straight to getreward, while later steps go through showvido, whose success
 * callback calls getreward. ClaimRoutine then sends the claim, updates the local record, counts
 * the map's button down, and gives the panel this row's index and the reward message.
 * ResetGameObject puts back the look of a video step before the row is reused.
 */
#include "startup/level_reward_entry.h"

#include <string>

#include "data/local_data.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "kit/localization.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"
#include "net/server_link.h"
#include "startup/daily_quest.h"
#include "startup/red_packet_button.h"
#include "ui/set_flow_tex_material.h"
#include "ui/video_ads.h"

namespace tb {
namespace {

constexpr Color kRowText = Color::Rgba(102, 62, 30);
// The ladder's first step is a gift: claimed without a video, on its own picture.
constexpr int kFreeStep = 1;
constexpr char kFreeButtonSprite[] = "levelrewardbutton";

}  // namespace

Node* LevelRewardEntry::BuildTemplate(Node* parent, ServerLink& link) {
  Image* row = ui::AddImage(parent, "LevelRewardEntry", "panel_inset", {0, 0}, {940, 300});
  Node* node = &row->node();
  ui::AddImage(node, "RewardIconImage", "goldbar", {-370, 0}, {130, 96});
  ui::AddLabel(node, "rewardNameText", "", {-40, 50}, {520, 120},
               {.size = 44, .color = kRowText, .bold = true, .alignment = Alignment::kMiddleLeft});
  ui::AddLabel(node, "RewardNumText", "", {-40, -60}, {520, 80},
               {.size = 44, .color = kRowText, .alignment = Alignment::kMiddleLeft});
  // Room for the claim's caption on one line in either language.
  Button* button = ui::AddButton(node, "JumpButton", "button_green", "", {300, 0}, {300, 124});
  button->node().AddComponent<SetFlowTexMaterial>();
  // Carries no LocalizedText, unlike the captions of the task rows: SetData writes the words
  // itself.
  ui::AddLabel(&button->node(), "Text", "", {0, 4}, {270, 104},
               {.size = 32, .bold = true, .shadow = {0.25f, 0.12f, 0.05f, 0.45f}});
  node->AddComponent<LevelRewardEntry>()->link_ = &link;
  node->SetActive(false);
  return node;
}

void LevelRewardEntry::OnCreate() {
  reward_name_text_ = &node().Get("rewardNameText");
  reward_num_text_ = &node().Get("RewardNumText");
  jump_button_ = &node().Get("JumpButton").Require<Button>();
  button_text_ = &node().Get("JumpButton/Text");
}

void LevelRewardEntry::ResetGameObject() {
  ui::SetLabelText(*reward_name_text_, "");
  ui::SetLabelText(*reward_num_text_, "");
  ui::SetLabelText(*button_text_, "");
  gameLevle = 0;
  claiming_ = false;
  request_ = {};
  // A reused row may have been the free step: it starts as a video step again.
  jump_button_->node().Require<Image>().set_sprite("button_green");
  // The same offset as in BuildTemplate. SetData shifts the caption for the free step but does not
  // shift it back for other steps, so a reused row depends on this line.
  button_text_->set_local_position({0, 4, 0});
}

void LevelRewardEntry::SetData(const UserGameLevelReward& step) {
  ui::SetLabelText(*reward_num_text_, std::to_string(step.rewardNum));
  gameLevle = step.gameLevle;
  ui::SetLabelText(*reward_name_text_, step.rewardName);
  ui::SetLabelText(*button_text_, Localization::Get(136, "Get it right now"));
  // A reused row may still hold the other kind of listener; keeping it could start a video on the
  // free step or claim a video step without one.
  jump_button_->on_click().RemoveAllListeners();
  if (gameLevle == kFreeStep) {
    button_text_->set_local_position({9, 3.2f, 0});
    jump_button_->node().Require<Image>().set_sprite(kFreeButtonSprite);
    jump_button_->on_click().AddListener(this, [this] { getreward(); });
  } else {
    jump_button_->on_click().AddListener(this, [this] { showvido(); });
  }
}

// Shared by the free step and the end of a video. The pending check stops a second press from
// sending the claim twice.
void LevelRewardEntry::getreward() {
  if (request_.pending()) return;
  StartRoutine(ClaimRoutine());
}

void LevelRewardEntry::showvido() {
  if (claiming()) return;
  claiming_ = true;
  VideoAds::ShowRewarded(
      this,
      [this] {
        // Cleared first, so that after a refused claim the row is not still marked as busy with
        // its video.
        claiming_ = false;
        getreward();
      },
      [this] {
        claiming_ = false;
        link_->ShowError(VideoAds::NoVideoText());
      });
}

// The step is identified to the server by its level number alone. Everything after the acceptance
// check changes local state, so a refusal leaves the counters and the list untouched.
Routine LevelRewardEntry::ClaimRoutine() {
  request_ = link_->Send(this, Message::kGameReward, {.num = gameLevle});
  co_await request_.Ended();
  // A refused row stays in the list for another try.
  if (!request_.accepted()) {
    LogWarn("ladder reward of level " + std::to_string(gameLevle) + " not granted");
    co_return;
  }
  // The reply carries the player record: the map's counters show the reward from here on.
  if (LocalData* local = LocalData::Instance()) local->updateUserInfo();
  // Finds the row's index by name, taking the first match, so row names in the container must
  // differ. With rows a, b and c, claiming c stops at i = 2. A row without a parent keeps 0.
  TheNumberOfSeat = 0;
  const Node* parent = node().parent();
  for (size_t i = 0; parent && i < parent->child_count(); ++i) {
    if (parent->child(i)->name() == node().name()) {
      TheNumberOfSeat = static_cast<int>(i);
      break;
    }
  }
  if (RedPacketButton* button = RedPacketButton::instance()) button->NumCutDown();
  if (DailyQuest* panel = DailyQuest::instance()) {
    // Set before the message appears, so the panel already knows which row was claimed when the
    // player closes it.
    panel->Num = TheNumberOfSeat;
    panel->ShowReward(request_.msg());
  }
}

}  // namespace tb
