/*
 * Builds and drives one row of the tasks list. BuildTemplate makes a hidden row, OnCreate looks up
 * its parts by name, and SetData copies a task into the row and picks the button to show. Go runs
 * jump, which opens the play menu directly, or the wheel or shop once their catalogue has been
 * accepted. Get runs showvido, then Claim, then ClaimRoutine, which ends with the claimed mark and
 * the panel's reward message. ResetGameObject clears what one task left behind, so the row can
 * carry another.
 */
#include "startup/daily_quest_entry.h"

#include <string>

#include "data/local_data.h"
#include "data/user_data.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "kit/localization.h"
#include "kit/menus/menu_references.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"
#include "net/server_link.h"
#include "startup/daily_quest.h"
#include "ui/picture_download.h"
#include "ui/set_flow_tex_material.h"
#include "ui/video_ads.h"

namespace tb {
namespace {

constexpr Color kRowText = Color::Rgba(102, 62, 30);
// Until the server's picture of the reward arrives, and when it never does.
constexpr char kRewardIcon[] = "glodcoin";
// The last level of the map: beyond it there is nothing to play.
constexpr int kLastLevel = 500;

// What the Go button opens.
enum JumpType { kJumpWheel = 1, kJumpLevel = 2, kJumpShop = 3 };
constexpr char kWheelScreen[] = "BonusSpin";

// The label is created empty; its words come from the LocalizedText put on the same "Text" node,
// which receives the string number and the fallback.
Button* AddCaptioned(Node* row, const char* name, const char* sprite, int number,
                     const char* fallback, Vec2 at) {
  Button* button = ui::AddButton(row, name, sprite, "", at, {260, 120});
  Text* caption = ui::AddLabel(&button->node(), "Text", "", {0, 4}, {240, 100},
                               {.size = 46, .bold = true, .shadow = {0.25f, 0.12f, 0.05f, 0.45f}});
  (void)caption;
  button->node().Get("Text").AddComponent<LocalizedText>(number, fallback);
  return button;
}

}  // namespace

Node* DailyQuestEntry::BuildTemplate(Node* parent, ServerLink& link) {
  Image* row = ui::AddImage(parent, "DailyTaskEntry", "panel_inset", {0, 0}, {940, 300});
  Node* node = &row->node();
  ui::AddImage(node, "RewardIcon", kRewardIcon, {-370, 0}, {120, 120});
  ui::AddLabel(node, "QuestText", "", {-40, 50}, {520, 120},
               {.size = 44, .color = kRowText, .bold = true, .alignment = Alignment::kMiddleLeft});
  ui::AddLabel(node, "RewardNumText", "", {-40, -60}, {520, 80},
               {.size = 44, .color = kRowText, .alignment = Alignment::kMiddleLeft});
  // Go, Get and the claimed mark all sit at x = 320, so they overlap unless ShowButtons leaves
  // just one of them active.
  AddCaptioned(node, "GoButton", "button_yellow", 1500, "Go", {320, 0});
  // A reward ready to claim shines.
  AddCaptioned(node, "GetButton", "button_green", 1501, "Claim", {320, 0})
      ->node()
      .AddComponent<SetFlowTexMaterial>();
  Image* done = ui::AddImage(node, "NoButton", "panel_inset", {320, 0}, {260, 120},
                             Color::Rgba(200, 200, 200));
  ui::AddLabel(&done->node(), "Text", "", {0, 0}, {240, 100}, {.size = 44, .color = kRowText})
      ->node()
      .AddComponent<LocalizedText>(1502, "Claimed");
  // Added after all the parts exist, because OnCreate looks each of them up by the names used
  // above.
  node->AddComponent<DailyQuestEntry>()->link_ = &link;
  node->SetActive(false);
  return node;
}

void DailyQuestEntry::OnCreate() {
  quest_text_ = &node().Get("QuestText");
  reward_num_text_ = &node().Get("RewardNumText");
  go_button_ = &node().Get("GoButton").Require<Button>();
  get_button_ = &node().Get("GetButton").Require<Button>();
  no_button_ = &node().Get("NoButton");
  reward_icon_ = &node().Get("RewardIcon").Require<Image>();
}

// Both request handles are replaced, so the next task does not read the outcome of the previous
// one. The button listeners stay until SetData replaces them.
void DailyQuestEntry::ResetGameObject() {
  ui::SetLabelText(*quest_text_, "");
  ui::SetLabelText(*reward_num_text_, "");
  taskId = 0;
  jumpType = 0;
  finished = 0;
  received = 0;
  claiming_ = false;
  request_ = {};
  jump_ = {};
  reward_icon_url_.clear();
  reward_icon_->set_sprite(kRewardIcon);
}

void DailyQuestEntry::ShowButtons(bool go, bool get, bool no) {
  go_button_->node().SetActive(go);
  get_button_->node().SetActive(get);
  no_button_->SetActive(no);
}

void DailyQuestEntry::SetData(const DailyTask& task) {
  ui::SetLabelText(*quest_text_, task.taskTitle);
  ui::SetLabelText(*reward_num_text_, std::to_string(task.rewardNum));
  taskId = task.taskId;
  jumpType = task.jumpType;
  finished = task.finished;
  received = task.received;
  ShowRewardIcon(task.rewardIcon);
  // Rows are reused: without this, a row filled twice would run its action twice for one press.
  go_button_->on_click().RemoveAllListeners();
  get_button_->on_click().RemoveAllListeners();
  // Only finished == 1 counts as done, and received matters only then. For example, finished 0
  // shows Go whatever received holds, 1 with received 0 shows Get, and 1 with received 1 shows the
  // claimed mark.
  if (finished != 1) {
    go_button_->on_click().AddListener(this, [this] { jump(); });
    ShowButtons(true, false, false);
  } else if (received != 0) {
    ShowButtons(false, false, true);
  } else {
    get_button_->on_click().AddListener(this, [this] { showvido(); });
    ShowButtons(false, true, false);
  }
}

void DailyQuestEntry::ShowRewardIcon(const std::string& url) {
  // Stored before the download starts, since the callback below reads the address from the row and
  // not from the argument.
  reward_icon_url_ = url;
  reward_icon_->set_sprite(kRewardIcon);
  // The callback may outlive the row, so it holds a Ref and answers with an empty address once the
  // row is gone.
  const Ref<DailyQuestEntry> self = this;
  // A reused row asks for its new task's address, so a late picture of the old one is dropped.
  DownloadPicturesFromUrl(this,
                          {.url =
                               [self] {
                                 const DailyQuestEntry* row = self.get();
                                 return row ? row->reward_icon_url_ : std::string();
                               }},
                          reward_icon_);
}

// The level jump needs no message: a record at level 499 goes on to the play menu, while 500 gets
// the notice and leaves the panel open. Without a player record the limit is not checked. An
// unlisted jumpType does nothing.
void DailyQuestEntry::jump() {
  if (jumpType == kJumpLevel) {
    const auto& record = UserData::userinfo();
    if (record && record->gameNode >= kLastLevel) {
      link_->ShowError(Localization::Get(160, " Stay tuned for more levels"));
      return;
    }
    if (MenuReferences* menus = MenuReferences::Instance()) {
      menus->HideAllMenus();
      menus->Show(MenuRole::kMenuPlay);
    }
    if (DailyQuest* panel = DailyQuest::instance()) panel->Close();
    return;
  }
  // A second press while the catalogue is on its way would replace jump_ and send the message
  // again.
  if ((jumpType == kJumpWheel || jumpType == kJumpShop) && !jump_.pending())
    StartRoutine(JumpRoutine(jumpType));
}

// The kind is passed by value because SetData or ResetGameObject can change jumpType during the
// wait.
Routine DailyQuestEntry::JumpRoutine(int jump_type) {
  jump_ =
      link_->Send(this, jump_type == kJumpWheel ? Message::kRouletteItem : Message::kGameVideoView);
  co_await jump_.Ended();
  // The screen it leads to has nothing to show without its catalogue.
  if (!jump_.accepted()) co_return;
  if (MenuReferences* menus = MenuReferences::Instance()) {
    // Reached only after acceptance, so a refused catalogue leaves the menus and the panel as they
    // were.
    menus->HideAllMenus();
    // The shop registers itself as the gems shop.
    if (jump_type == kJumpShop && menus->Menu(MenuRole::kGemsShop))
      menus->Show(MenuRole::kGemsShop);
  }
  DailyQuest* panel = DailyQuest::instance();
  if (jump_type == kJumpWheel && panel) {
    // The wheel is a sibling screen on the map's canvas, found by its name as any part is.
    Node* canvas = panel->node().parent() ? panel->node().parent()->parent() : nullptr;
    // A panel without two levels of parents gives no canvas and ends in the same logged error as a
    // missing screen.
    Node* wheel = canvas ? canvas->Find(kWheelScreen) : nullptr;
    if (wheel) {
      wheel->SetAsLastSibling();
      wheel->SetActive(true);
    } else {
      LogError(std::string("task: no screen ") + kWheelScreen + " on the map");
    }
  }
  // Closed last, as the wheel is found through the panel's node; it closes even when the wheel is
  // missing.
  if (panel) panel->Close();
}

void DailyQuestEntry::showvido() {
  if (claiming()) return;
  // Set before the video call: if a callback ran inside ShowRewarded, setting it afterwards would
  // leave the row locked.
  claiming_ = true;
  VideoAds::ShowRewarded(
      this, [this] { Claim(); },
      [this] {
        claiming_ = false;
        link_->ShowError(VideoAds::NoVideoText());
      });
}

void DailyQuestEntry::Claim() {
  // From here request_ takes over guarding the row, so claiming() turns true again once the
  // message is pending.
  claiming_ = false;
  if (request_.pending()) return;
  StartRoutine(ClaimRoutine());
}

Routine DailyQuestEntry::ClaimRoutine() {
  request_ =
      link_->Send(this, Message::kTaskReward, {.taskid = taskId, .uuid = ServerLink::NewUuid()});
  co_await request_.Ended();
  // Leaving here keeps received at 0 and the Get listener in place, so the player can press again.
  if (!request_.accepted()) co_return;
  received = 1;
  // The reply names no balance: the player record is read again for the map's counters.
  if (LocalData* local = LocalData::Instance()) local->SynchronousData();
  // The row is switched by hand, without another SetData, so the old claim listener has to be
  // removed here.
  get_button_->on_click().RemoveAllListeners();
  ShowButtons(false, false, true);
  if (DailyQuest* panel = DailyQuest::instance()) panel->ShowReward(request_.msg());
}

}  // namespace tb
