/*
 * Builds the seven-day sign-in card, paints it from the player record and sends the claim. Build
 * makes a hidden tree, OnCreate gathers the cells and connects the buttons, and Show repaints the
 * cells when a sign-in is due. A press on the button starts a routine that waits for the server
 * and closes the dialog once the claim is accepted. The pending state of request_ keeps a second
 * claim from starting meanwhile.
 */
#include "startup/sign_in_dialog.h"

#include <algorithm>
#include <string>

#include "data/local_data.h"
#include "data/user_data.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"
#include "net/server_link.h"
#include "ui/outline_ex2.h"
#include "ui/set_flow_tex_material.h"

namespace tb {
namespace {

constexpr Color kDark = Color::Rgba(102, 62, 30);
constexpr Color kPassedTint = Color::Rgba(190, 190, 190);
constexpr Color kCurrentTint = Color::Rgba(255, 214, 72);
constexpr Color kAheadTint = Color::Rgba(255, 255, 255);
constexpr char kCoinIcon[] = "glodcoin";
constexpr char kBarIcon[] = "goldbar";

}  // namespace

SignInDialog* SignInDialog::Build(Node* parent, ServerLink& link) {
  Node* root = ui::Screen(parent, "SignIn");
  ui::AddDim(root);
  Image* box = ui::AddPanel(root, "Box", {0, 0}, {980, 1100});
  Node* card = &box->node();
  Node* title = &ui::AddLabel(card, "Title", "", {0, 470}, {600, 110},
                              {.size = 56, .color = kDark, .bold = true})
                     ->node();
  title->AddComponent<LocalizedText>(1508, "Daily sign-in");
  auto* outline = title->AddComponent<OutlineEx2>();
  outline->SetOutlineColor(Color::Rgba(255, 206, 84));
  outline->SetOutlineWidth(4);
  Node* days = ui::AddGroup(card, "Days", {0, 60}, {900, 640});
  for (int i = 0; i < kDays; ++i) {
    // Four cells on the upper row, three below.
    const int row = i < 4 ? 0 : 1;
    const int col = i < 4 ? i : i - 4;
    // The upper row runs from -330 to 330 and the lower from -220 to 220, both in steps of 220, so
    // each row is centred on the card.
    const float x = row == 0 ? -330.f + 220 * col : -220.f + 220 * col;
    Image* cell = ui::AddImage(days, "Day" + std::to_string(i + 1), "panel_inset",
                               {x, 150.f - 300 * row}, {200, 260});
    ui::AddImage(&cell->node(), "Icon", kCoinIcon, {0, 45}, {90, 90});
    ui::AddLabel(&cell->node(), "Amount", "", {0, -30}, {190, 56},
                 {.size = 40, .color = kDark, .bold = true});
    ui::AddLabel(&cell->node(), "Label", "", {0, -95}, {190, 56}, {.size = 32, .color = kDark})
        ->node()
        .AddComponent<LocalizedText>(1509, "Day {0}",
                                     std::vector<std::string>{std::to_string(i + 1)});
    ui::AddImage(&cell->node(), "Check", "star", {50, 80}, {80, 80})->node().SetActive(false);
  }
  Button* ok = ui::AddButton(card, "Ok", "button_green", "", {0, -420}, {440, 150});
  ok->node().AddComponent<SetFlowTexMaterial>();
  ui::AddLabel(&ok->node(), "Label", "", {0, 4}, {420, 140}, {.size = 54, .bold = true})
      ->node()
      .AddComponent<LocalizedText>(1510, "Sign in");
  // The dialog can be left without signing in: by its cross or the back key.
  ui::AddButton(card, "Close", "button_close", "", {440, 500}, {104, 104});
  ui::MakeModal(root, "Box/Close");
  auto* dialog = root->AddComponent<SignInDialog>();
  // Set after the component is added, so OnCreate must not rely on link_; it is first needed when
  // a claim is sent.
  dialog->link_ = &link;
  root->SetActive(false);
  return dialog;
}

void SignInDialog::OnCreate() {
  dialog_ = &node();
  for (int i = 0; i < kDays; ++i)
    days.push_back(&node().Get("Box/Days/Day" + std::to_string(i + 1)));
  // Sized like days, because Show writes both by the same index.
  looks_.assign(days.size(), DayLook::kAhead);
  ok_ = &node().Get("Box/Ok").Require<Button>();
  ok_->on_click().AddListener(this, [this] { ClickOk(); });
  node().Get("Box/Close").Require<Button>().on_click().AddListener(this, [this] {
    dialog_->SetActive(false);
  });
}

void SignInDialog::Show() {
  // The whole layer moves to the end of its siblings, so the dialog is drawn over them.
  if (Node* layer = dialog_->parent()) layer->SetAsLastSibling();
  dialog_->SetActive(true);
  // With no sign-in due the cells keep the look they had before.
  if (!UserData::sign()) return;
  // Day 1 is the first; a day before it (a stored or damaged value) marks none as passed.
  const int d = std::max(0, UserData::signDay()) - 1;
  const auto& calendar = UserData::SignList();
  for (size_t i = 0; i < days.size(); ++i) {
    const int at = static_cast<int>(i);
    // On day 3, d is 2: cells 0 and 1 are passed, cell 2 is current and the rest are ahead. On day
    // 0, d is -1 and all seven are ahead; on day 8 all seven are passed and none is current.
    const DayLook look = at < d ? DayLook::kPassed : at == d ? DayLook::kCurrent : DayLook::kAhead;
    looks_[i] = look;
    // Written just when a cell matches, so without a current cell the earlier value stays.
    if (look == DayLook::kCurrent) currentDay = at;
    days[i]->Get("Check").SetActive(look == DayLook::kPassed);
    // A calendar that is absent or shorter than seven entries gives the uncovered cells a null
    // reward.
    ShowReward(*days[i], calendar && i < calendar->size() ? &(*calendar)[i] : nullptr);
    days[i]->Require<Image>().set_color(look == DayLook::kPassed    ? kPassedTint
                                        : look == DayLook::kCurrent ? kCurrentTint
                                                                    : kAheadTint);
  }
}

void SignInDialog::ShowReward(Node& day, const DailySignIn* reward) {
  // The server's kinds: 2 is gold bars; every other kind is shown as coins.
  day.Get("Icon").Require<Image>().set_sprite(reward && reward->signRewardType == 2 ? kBarIcon
                                                                                    : kCoinIcon);
  ui::SetLabelText(day.Get("Amount"), reward ? std::to_string(reward->signReward) : "");
}

// Asks for the state in the hierarchy, so a hidden parent makes this false too.
bool SignInDialog::IsShown() const { return dialog_->active_in_hierarchy(); }

void SignInDialog::ClickOk() {
  if (signing()) return;
  StartRoutine(SignRoutine());
}

Routine SignInDialog::SignRoutine() {
  // Kept in the member rather than a local, since signing() reads it to turn away further presses.
  // Every claim gets a new uuid, also a retry after a refusal.
  request_ = link_->Send(this, Message::kSign, {.uuid = ServerLink::NewUuid()});
  co_await request_.Ended();
  // Refused or failed: the dialog stays for another try (the notice or the panel said why).
  if (!request_.accepted()) co_return;
  // The reply carries the player record: the map's counters show the reward from here on.
  if (LocalData* local = LocalData::Instance()) local->updateUserInfo();
  // Reached after an accepted claim alone, once the counters have been refreshed.
  dialog_->SetActive(false);
}

}  // namespace tb
