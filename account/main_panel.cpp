/*
 * Shows the player's record on the account page and offers the Facebook login and the copying of
 * the invitation code. OnEnable starts a sync and then fills the lines from the data already held,
 * without waiting for the answer. The coin line alone also follows the balance through a listener,
 * so a late answer still reaches it. A login runs as a routine that waits for the logged-in state
 * and then fills the page again.
 */
#include "account/main_panel.h"

#include <string>

#include "account/fb_manager.h"
#include "account/login_gate.h"
#include "data/android_helper.h"
#include "data/local_data.h"
#include "data/user_data.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/world.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"
#include "ui/picture_download.h"
#include "ui/video_ads.h"

namespace tb {
namespace {

constexpr Color kDark = Color::Rgba(70, 45, 25);

}  // namespace

MainPanel* MainPanel::Build(Node* parent) {
  Node* root = ui::Screen(parent, "Main");
  ui::AddDim(root);
  // The panel's own title stays empty because the header picture and the localized title are
  // placed over its top edge separately.
  Node* box = &ui::AddPanel(root, "Box", {0, 0}, {960, 1560}, {.title = ""})->node();
  ui::AddImage(box, "Header", "panel_header", {0, 750}, {620, 130});
  AddLocalizedLabel(box, "Title", 2001, "My account", {0, 758}, {560, 100},
                    {.size = 56, .bold = true});
  ui::AddButton(box, "Close", "button_close", "", {420, 710}, {100, 100});
  ui::AddImage(box, "icon", "avatar", {-270, 430}, {240, 240});
  const ui::LabelStyle line{.size = 42, .color = kDark, .alignment = Alignment::kMiddleLeft};
  // A Facebook name can be long: its line may take two lines above the id.
  AddLocalizedLabel(box, "TpNameText", 95, "nickname:{0}", {130, 505}, {520, 110}, line);
  AddLocalizedLabel(box, "UidText", 96, "ID:{0}", {130, 410}, {520, 70}, line);
  AddLocalizedLabel(box, "CoinText", 98, "coin  {0}", {130, 335}, {520, 70}, line);
  AddLocalizedLabel(box, "InviteCodeText", 97, "Invitation code:{0}", {-90, 220}, {620, 70}, line);
  AddLocalizedButton(box, "Copy", "button_yellow", 2009, "Copy", {320, 220}, {200, 90},
                     {.font_size = 36});
  AddLocalizedButton(box, "FacebookButton", "button_blue", 2008, "Log in with Facebook", {0, 90},
                     {620, 120}, {.font_size = 40});
  // Logged in, the login button's place says with what.
  Image* signed_in =
      ui::AddImage(box, "SignedIn", "panel_inset", {0, 90}, {620, 100}, Color::Rgba(250, 235, 210));
  signed_in->set_raycast_target(false);
  AddLocalizedLabel(&signed_in->node(), "Text", 1151, "Signed in with Facebook", {0, 0}, {580, 90},
                    {.size = 38, .color = kDark, .bold = true});
  Node* buttons = ui::AddGroup(box, "Buttons", {0, -370}, {860, 760});
  struct Entry {
    const char* name;
    int number;
    const char* text;
  };
  // The names become node names under Box/Buttons, by which the buttons are found; the numbers
  // select the localized text.
  const Entry entries[] = {{"Wallet", 2002, "Wallet"},
                           {"Exchange", 2003, "Exchange"},
                           {"History", 2004, "Exchange history"},
                           {"Invite", 2005, "Invite friends"},
                           {"GetGoldBars", 2006, "Enter a code"},
                           {"Contact", 2007, "Contact us"}};
  for (int i = 0; i < 6; ++i) {
    // Two columns, filled row by row: i / 2 is the row and i % 2 the column. Entry 3 (Invite) gets
    // x = 210 and y = 250 - 250 * 1 = 0; entry 4 starts the last row at x = -210, y = -250.
    const float x = i % 2 == 0 ? -210.f : 210.f;
    const float y = 250.f - 250.f * static_cast<float>(i / 2);
    AddLocalizedButton(buttons, entries[i].name, "button_green", entries[i].number, entries[i].text,
                       {x, y}, {400, 200}, {.font_size = 42});
  }
  // Hidden until it is opened, so that the banner and the sync in OnEnable belong to a real
  // showing.
  root->SetActive(false);
  return root->AddComponent<MainPanel>();
}

void MainPanel::OnCreate() {
  Node& box = node().Get("Box");
  icon = &box.Get("icon").Require<Image>();
  UidText = &box.Get("UidText").Require<LocalizedText>();
  TpNameText = &box.Get("TpNameText").Require<LocalizedText>();
  InviteCodeText = &box.Get("InviteCodeText").Require<LocalizedText>();
  CoinText = &box.Get("CoinText").Require<LocalizedText>();
  // The sync started when the screen opens brings the balance after the screen has shown it.
  LocalData::counts().balance.changed().AddListener(
      this, [this](int32_t bars) { CoinText->set_args({std::to_string(bars)}); });
  box.Get("FacebookButton").Require<Button>().on_click().AddListener(this, [this] {
    ClickFaceBooklogin();
  });
  box.Get("Copy").Require<Button>().on_click().AddListener(
      this, [this] { CopyInvitationCodeToClipboard(); });
}

void MainPanel::OnEnable() {
  // Paired with HideBanner in OnDisable, so the banner is up only while this page is.
  VideoAds::ShowBanner();
  if (LocalData* local = LocalData::Instance()) local->SynchronousData();
  RefreshInformation();
}

void MainPanel::OnDisable() { VideoAds::HideBanner(); }

// Can be called at any time, also before a record exists: the lines then get an empty argument and
// show just their label, such as "ID:".
void MainPanel::RefreshInformation() {
  const auto& record = UserData::userinfo();
  TpNameText->set_args({record ? record->tpname : std::string()});
  UidText->set_args({record ? std::to_string(record->uid) : std::string()});
  InviteCodeText->set_args({record ? record->inviteCode : std::string()});
  CoinText->set_args({std::to_string(LocalData::counts().balance)});
  // Both switches ask the same LoginGate state, so the button and the signed-in line are never
  // shown together.
  node().Get("Box/FacebookButton").SetActive(!LoginGate::LoggedIn());
  node().Get("Box/SignedIn").SetActive(LoginGate::LoggedIn());
  // The address is passed as a function that reads the record when it is called, so it does not
  // hold on to a string from an older record; without a record it gives an empty address.
  const auto picture = [] {
    const auto& r = UserData::userinfo();
    return r ? r->tpicon : std::string();
  };
  DownloadPicturesFromUrl(this, {.url = picture, .retry = false}, icon);
}

void MainPanel::ClickFaceBooklogin() { StartRoutine(LoginThenRefresh()); }

// The order matters: the login is started first, then the routine sleeps until the record says
// logged in. If that does not happen, the page simply stays as it is.
Routine MainPanel::LoginThenRefresh() {
  FBManager::Instance()->FacebookLogin();
  // The wait is bound to this component, the one whose texts are filled afterwards.
  co_await LoginGate::UntilLoggedIn(this);
  RefreshInformation();
}

void MainPanel::CopyInvitationCodeToClipboard() {
  // Takes the resolved text, label and argument together: code "AB12" under the English pattern
  // gives "Invitation code:AB12".
  const std::string line = InviteCodeText->Resolve();
  // The native helper is used when there is one; otherwise the platform's clipboard takes the same
  // line. The return keeps it to one copy.
  if (NativeHelper* helper = AndroidHelper::Instance()->helper()) {
    helper->CopyText(line, line);
    return;
  }
  node().world().platform().SetClipboard(line);
}

}  // namespace tb
