/*
 * Shows the daily tasks and the level reward ladder as two tabs of one panel. Open and the tab
 * buttons lead to ClickButton, which starts a routine that asks the server for the chosen list and
 * then builds pooled rows from what UserData holds. The field task records which list was last
 * answered for, and it decides whether closing the reward message also slides a ladder row out.
 * InstallRewardScreens puts the panel, its two map buttons and the sign-in dialog on the map.
 */
#include "startup/daily_quest.h"

#include <string>

#include "data/user_data.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "kit/localization.h"
#include "kit/menus/menu_references.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"
#include "net/server_link.h"
#include "startup/daily_quest_entry.h"
#include "startup/level_reward_entry.h"
#include "startup/red_packet_button.h"
#include "startup/sign_in_dialog.h"
#include "ui/game_object_pool.h"
#include "ui/rotate_ani.h"

namespace tb {
namespace {

constexpr Color kDark = Color::Rgba(102, 62, 30);
constexpr int kTabSelectedSize = 58;
constexpr int kTabOtherSize = 52;
constexpr float kSlideOutX = -1300;
constexpr double kSlideSeconds = 1;
// Must stay longer than kSlideSeconds: the claimed row has to be back in the pool before the
// layout is switched on and the rows are counted.
constexpr double kRelayoutSeconds = 1.5;
// Where Close leaves the card, below its place; Open sets it back to the centre.
constexpr float kClosedY = -2600;
constexpr double kCloseSeconds = 0.6;

// Set by OnCreate and cleared by OnDestroy, so instance() gives null when no panel exists.
DailyQuest* g_instance = nullptr;

// The button's own image is made fully transparent and the visible one is a child, so SetTabLook
// can hide the highlight while the button itself stays active.
Node* AddTab(Node* parent, const char* name, int number, const char* fallback, Vec2 at) {
  // Two tabs side by side clear of the card's close button in its top right corner.
  Button* button = ui::AddButton(parent, name, "", "", at, {420, 124}, {});
  button->node().Require<Image>().set_color({0, 0, 0, 0});
  ui::AddImage(&button->node(), "Picture", "button_yellow", {0, 0}, {420, 124});
  ui::AddLabel(&button->node(), "Text", "", {0, 4}, {400, 116},
               {.size = kTabOtherSize, .color = kDark, .bold = true, .wrap = false})
      ->node()
      .AddComponent<LocalizedText>(number, fallback);
  return &button->node();
}

void SetTabLook(Node& tab, bool selected) {
  tab.Get("Picture").SetActive(selected);
  for (Text* text : tab.Get("Text").GetComponentsInChildren<Text>(true))
    text->set_font_size(selected ? kTabSelectedSize : kTabOtherSize);
}

}  // namespace

DailyQuest* DailyQuest::instance() { return g_instance; }

// OnCreate finds the parts by the names given here, so the tree is complete before the component
// is added. The root is switched off last and stays hidden until Open.
DailyQuest* DailyQuest::Build(Node* parent, ServerLink& link) {
  Node* root = ui::Screen(parent, "DailyQuest");
  ui::AddDim(root);
  Image* box = ui::AddPanel(root, "Box", {0, 0}, {1000, 1500});
  Node* card = &box->node();
  AddTab(card, "button1", 1503, "Daily tasks", {-225, 620});
  AddTab(card, "button2", 1504, "Level rewards", {205, 620});
  ui::List list = ui::AddList(card, "List", {0, -40}, {960, 1160}, {.spacing = 20});
  // The rows are reached through the path "List/Viewport/Content", which starts with this name.
  list.root->set_name("List");
  ui::AddLabel(card, "NoData", "", {0, -40}, {800, 200}, {.size = 50, .color = kDark})
      ->node()
      .AddComponent<LocalizedText>(1505, "Nothing here today");
  Button* close = ui::AddButton(card, "CloseButton", "button_red", "X", {450, 720}, {110, 110});
  (void)close;
  Button* close2 = ui::AddButton(card, "CloseButton2", "button_yellow", "", {0, -680}, {420, 120});
  ui::AddLabel(&close2->node(), "Label", "", {0, 4}, {400, 110}, {.size = 50, .bold = true})
      ->node()
      .AddComponent<LocalizedText>(1506, "Close");

  // The templates hang under the root and not in the list, so ClearDatas does not collect them and
  // the list's child count is the number of rows.
  DailyQuestEntry::BuildTemplate(root, link)->set_name("dailytaskentry");
  LevelRewardEntry::BuildTemplate(root, link)->set_name("levelrewardentry");

  Node* reward = ui::Screen(root, "rewardpanel");
  ui::AddDim(reward);
  Image* reward_box = ui::AddPanel(reward, "Box", {0, 0}, {820, 620});
  // A gift over the top edge of the card, slow rays turning behind it.
  Image* rays = ui::AddImage(&reward_box->node(), "Rays", "rays", {0, 310}, {380, 380});
  rays->set_raycast_target(false);
  auto* turning = rays->node().AddComponent<RotateAni>();
  turning->_RotateDir = RotateAni::RotateDir::Z;
  turning->Speed = 0.1f;
  ui::AddImage(&reward_box->node(), "Gift", "gift", {0, 310}, {170, 170})
      ->set_raycast_target(false);
  ui::AddLabel(&reward_box->node(), "rewardText", "", {0, 80}, {720, 300},
               {.size = 50, .color = kDark, .bold = true});
  Button* ok = ui::AddButton(&reward_box->node(), "Ok", "button_green", "", {0, -190}, {400, 140});
  ui::AddLabel(&ok->node(), "Label", "", {0, 4}, {380, 130}, {.size = 54, .bold = true})
      ->node()
      .AddComponent<LocalizedText>(1507, "OK");
  reward->SetActive(false);
  ui::MakeModal(root, "Box/CloseButton");
  ui::MakeModal(reward, "Box/Ok");

  auto* panel = root->AddComponent<DailyQuest>();
  panel->link_ = &link;
  root->SetActive(false);
  return panel;
}

void DailyQuest::OnCreate() {
  g_instance = this;
  panel_ = &node().Get("Box");
  parent_ = &panel_->Get("List/Viewport/Content");
  no_data_ = &panel_->Get("NoData");
  daily_template_ = &node().Get("dailytaskentry");
  level_template_ = &node().Get("levelrewardentry");
  reward_panel_ = &node().Get("rewardpanel");
  reward_text_ = &reward_panel_->Get("Box/rewardText");
  tab1_ = &panel_->Get("button1").Require<Button>();
  tab2_ = &panel_->Get("button2").Require<Button>();
  close_ = &panel_->Get("CloseButton").Require<Button>();
  close2_ = &panel_->Get("CloseButton2").Require<Button>();
  // The tab numbers are those of Open: 1 is the daily tasks, 0 the level rewards.
  tab1_->on_click().AddListener(this, [this] { ClickButton(1); });
  tab2_->on_click().AddListener(this, [this] { ClickButton(0); });
  close_->on_click().AddListener(this, [this] { Close(); });
  close2_->on_click().AddListener(this, [this] { Close(); });
  reward_panel_->Get("Box/Ok").Require<Button>().on_click().AddListener(this,
                                                                        [this] { CloseReward(); });
}

// Clears the pointer only if it is still this panel's, so a panel created later keeps its own
// registration.
void DailyQuest::OnDestroy() {
  if (g_instance == this) g_instance = nullptr;
}

void DailyQuest::OnEnable() { no_data_->SetActive(false); }

// Still true during the 0.6 seconds in which Close slides the card away, since the node is
// switched off only at the end.
bool DailyQuest::IsOpen() const { return node().active_in_hierarchy(); }

void DailyQuest::Open(int num) {
  LogDebug(num == 1 ? "daily tasks opened" : "level rewards opened");
  panel_->set_local_position({0, 0, 0});
  // Above whatever the map added after the reward screens.
  if (Node* layer = node().parent()) layer->SetAsLastSibling();
  node().SetActive(true);
  if (MenuReferences* menus = MenuReferences::Instance())
    if (Node* dark = menus->dark_background()) dark->SetActive(true);
  ClickButton(num);
}

// The tab looks change at once, but the earlier rows stay until the server has answered; only then
// are they replaced.
void DailyQuest::ClickButton(int num) {
  no_data_->SetActive(false);
  const bool tasks = num == 1;
  SetTabLook(tab1_->node(), tasks);
  SetTabLook(tab2_->node(), !tasks);
  // A tab chosen while the other one's message is still out: only the last choice fills.
  fill_.Stop();
  fill_ = StartRoutine(FillRoutine(num));
}

// An accepted answer rebuilds the list through CreateRecords. A failed message leaves the rows
// alone on either tab, while a refusal does so for the tasks only: on the ladder it clears them
// and shows the empty message.
Routine DailyQuest::FillRoutine(int num) {
  const bool tasks = num == 1;
  fill_request_ = link_->Send(this, tasks ? Message::kTaskView : Message::kGameLevelRewadView);
  co_await fill_request_.Ended();
  // Changed after the wait and not at the tap, because CloseReward and DestroyLevelReward read it
  // to tell ladder rows from task rows.
  task = tasks ? kDailyQuest : kLevelRewad;
  // A refused task list keeps what the tab showed (the notice said why), and so does a retry
  // panel left another way; a refused ladder offers nothing to claim.
  if (fill_request_.failed() || (tasks && fill_request_.refused())) co_return;
  if (fill_request_.refused()) {
    ClearDatas();
    no_data_->SetActive(true);
    co_return;
  }
  CreateRecords(tasks ? 1 : 0);
}

// Goes from the last row to the first, so a row leaving the list does not shift those still to be
// visited: with 3 rows the order is 2, 1, 0. An empty list ends the loop at once.
void DailyQuest::ClearDatas() {
  GameObjectPool* pool = GameObjectPool::Instance();
  for (size_t i = parent_->child_count(); i-- > 0;) pool->CollectObject(parent_->child(i), 0);
}

// An argument of 1 builds the tasks, any other value the ladder. A list that is absent and one
// that is empty are treated alike: the old rows are gone and the empty message shows.
void DailyQuest::CreateRecords(int a) {
  ClearDatas();
  PlaceRows();
  GameObjectPool* pool = GameObjectPool::Instance();
  if (a == 1) {
    const auto& tasks = UserData::DailyTask();
    if (!tasks || tasks->empty()) {
      no_data_->SetActive(true);
      return;
    }
    for (size_t i = 0; i < tasks->size(); ++i) {
      Node* row = pool->CreateObject(DailyQuestEntry::kPoolKey, *daily_template_, parent_,
                                     CoordinateSys::Local);
      // Named by position as the ladder rows are, so that scripts and taps reach each row.
      row->set_name(std::string(DailyQuestEntry::kPoolKey) + std::to_string(i));
      row->Require<DailyQuestEntry>().SetData((*tasks)[i]);
    }
    PlaceRows();
    return;
  }
  const auto& steps = UserData::UserGameLevelReward();
  if (!steps || steps->empty()) {
    no_data_->SetActive(true);
    return;
  }
  for (size_t i = 0; i < steps->size(); ++i) {
    Node* row = pool->CreateObject(LevelRewardEntry::kPoolKey, *level_template_, parent_,
                                   CoordinateSys::Local);
    // The number is the row's position when the list was built; sliding a row out does not rename
    // the others, and DestroyLevelReward goes by child index instead.
    row->set_name(std::string(LevelRewardEntry::kPoolKey) + std::to_string(i));
    row->Require<LevelRewardEntry>().SetData((*steps)[i]);
  }
  PlaceRows();
}

void DailyQuest::PlaceRows() {
  // At once rather than in the next frame: a tap in between would find every row stacked.
  if (auto* grid = parent_->GetComponent<LayoutGroup>()) grid->Rebuild();
}

void DailyQuest::ShowReward(const std::string& text) {
  // A reward the server granted without a word is still shown, with a plain line.
  ui::SetLabelText(*reward_text_,
                   text.empty() ? Localization::Get(1154, "Your reward has been credited.") : text);
  reward_panel_->SetActive(true);
}

// A claimed task keeps its row here; a claimed ladder step loses the row at index Num.
void DailyQuest::CloseReward() {
  reward_panel_->SetActive(false);
  if (task == kLevelRewad) DestroyLevelReward(Num);
}

// Slides row i out to the left and closes the gap. Valid indices run from 0 to the child count
// less one; for any other the call logs an error and returns before it has disabled a button or
// the layout.
void DailyQuest::DestroyLevelReward(int i) {
  if (task != kLevelRewad) return;
  if (i < 0 || static_cast<size_t>(i) >= parent_->child_count()) {
    LogError("ladder row " + std::to_string(i) + " is not in the list");
    return;
  }
  // Both close buttons stay off until the delayed call below turns them on again, so the card
  // cannot be closed by them halfway through the slide.
  close_->set_interactable(false);
  close2_->set_interactable(false);
  // The layout group would fight the tweens over the row positions, so it is off while they run.
  if (auto* grid = parent_->GetComponent<LayoutGroup>()) grid->set_enabled(false);
  TweenManager& tweens = world().tweens();
  Node* row = parent_->child(i);
  Ref<Node> leaving = row;
  tweens.MoveLocalX(row, kSlideOutX, kSlideSeconds).OnComplete([leaving] {
    if (Node* r = leaving.get()) GameObjectPool::Instance()->CollectObject(r, 0);
  });
  // Only rows after the claimed one move, each up by one kRowStep: with 5 rows and i = 2, rows 3
  // and 4 move and rows 0 and 1 stay. The claimed row is still a child during this loop, so the
  // indices hold.
  for (size_t k = i + 1; k < parent_->child_count(); ++k) {
    Node* below = parent_->child(k);
    tweens.MoveLocalY(below, below->local_position().y + kRowStep, kSlideSeconds);
  }
  // Runs half a second after the slide ends. By then the claimed row has been collected, so a
  // count of 0 means the last reward was taken and the empty message is due.
  world().CallLater(this, kRelayoutSeconds, [this] {
    if (auto* grid = parent_->GetComponent<LayoutGroup>()) grid->set_enabled(true);
    close_->set_interactable(true);
    close2_->set_interactable(true);
    if (parent_->child_count() == 0) no_data_->SetActive(true);
  });
}

// Stopping the fill keeps a late answer from building rows in a closing panel. The dark background
// goes at once, the card after its slide.
void DailyQuest::Close() {
  fill_.Stop();
  if (MenuReferences* menus = MenuReferences::Instance())
    if (Node* dark = menus->dark_background()) dark->SetActive(false);
  world().tweens().MoveLocalY(panel_, kClosedY, kCloseSeconds).OnComplete([this] {
    node().SetActive(false);
  });
}

// Adds the reward buttons to the map canvas and builds the screens behind them on one layer. Both
// buttons open the same panel and differ only in the tab they ask for.
void InstallRewardScreens(Node* map_canvas, ServerLink& link) {
  // The map's buttons first, so that the screens they open lie above them.
  Button* daily = ui::AddButton(map_canvas, "DailyTaskButton", "button_round_blue", "", {-420, 640},
                                {170, 170});
  ui::AddImage(&daily->node(), "Icon", "icon_tasks", {0, 4}, {90, 100})->set_raycast_target(false);
  ui::AddLabel(&daily->node(), "Label", "", {0, -100}, {240, 60}, {.size = 34, .bold = true})
      ->node()
      .AddComponent<LocalizedText>(1503, "Daily tasks");
  // The flag is read once, here, so a later change of it does not show or hide the button; the
  // ladder button has no such condition.
  daily->node().SetActive(UserData::invite());
  // Below the daily tasks, clear of the map's other buttons on the left.
  RedPacketButton* ladder = RedPacketButton::Build(map_canvas, {-420, 390});

  Node* layer = ui::Screen(map_canvas, "RewardScreens");
  // Over the map and the buttons other screens put on it (their own canvases), under the
  // shop, the level menus and the notices a claim may raise.
  layer->AddComponent<Canvas>()->set_layer(DrawLayer::kMapPanels);
  DailyQuest* panel = DailyQuest::Build(layer, link);
  SignInDialog* sign_in = SignInDialog::Build(layer, link);
  daily->on_click().AddListener(panel, [panel] { panel->Open(1); });
  ladder->button().on_click().AddListener(panel, [panel] { panel->Open(0); });

  // The flag is cleared once the dialog has been shown, so installing the screens again does not
  // bring it back until the flag is set anew.
  if (UserData::sign()) {
    sign_in->Show();
    UserData::sign() = false;
  }
}

}  // namespace tb
