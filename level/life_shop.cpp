/*
 * Builds the lives shop and runs its two ways to a life. Opening takes two stages: OpenWithFigures
 * checks the scene and starts OpenShop, which asks the server for the figures and shows the menu
 * only when they are accepted; OnEnable then copies them from UserData::lifeshop into the members
 * and labels. Both buttons set buying_ and lead to GetUserInfo, with type 1 for a video and 2 for
 * coins, which sends the refill and clears buying_ again. The figures and the refills share
 * request_.
 */
#include "level/life_shop.h"

#include <string>

#include "data/local_data.h"
#include "data/user_data.h"
#include "engine/log.h"
#include "engine/mono_singleton.h"
#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "kit/labels/counter_label.h"
#include "kit/labels/lives_counter_label.h"
#include "kit/localization.h"
#include "kit/menus/level_menus.h"
#include "kit/menus/menu_animation.h"
#include "kit/menus/menu_references.h"
#include "kit/resources/resources_keeper.h"
#include "kit/sound/sound_bank.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"
#include "net/server_link.h"
#include "ui/video_ads.h"

namespace tb {
namespace {}  // namespace

Node* BuildLifeShop(Node* parent) {
  Node* menu = ui::Screen(parent, "LiveShop");
  // It opens over the level-start menu: the shade keeps the two cards apart.
  ui::AddDim(menu);
  Node* card = MenuCard(menu, {0, 20}, {900, 1000}, 1054, "More lives");
  MenuCloseButton(card);
  ui::MakeModal(menu, "Image/Close");
  ui::AddImage(card, "Heart", "heart", {0, 240}, {260, 260})->set_preserve_aspect(true);
  // The lives and the world's countdown, as the map's counter shows them.
  Node* lives =
      &ui::AddImage(card, "Lives", "panel_inset", {0, 40}, {420, 96}, {0.1f, 0.05f, 0.3f, 0.45f})
           ->node();
  const ui::LabelStyle lettering = {.size = 42, .bold = true};
  CounterLabel::Bind(ui::AddLabel(lives, "Lifes", "0", {-140, 0}, {120, 90}, lettering)->node(),
                     ResourcesKeeper::Current().counts().heartNum);
  Node* time = &ui::AddLabel(lives, "Time", "", {50, 0}, {240, 80}, lettering)->node();
  // Time and Full take up the same spot, so both labels go to the one component that works the
  // countdown.
  auto* countdown = lives->AddComponent<LivesCounterLabel>();
  countdown->set_time_label(time);
  countdown->set_full_label(
      AddLocalizedLabel(lives, "Full", 1040, "Full", {50, 0}, {240, 80}, lettering));
  const ui::LabelStyle caption = MenuTextStyle(MenuText::kCaption);
  const ui::ButtonStyle button = {.font_size = 36, .caption_lift = 24};
  Button* video = AddLocalizedButton(card, "Video", "button_purple", 1055, "Watch a video",
                                     {-210, -200}, {380, 170}, button);
  ui::AddImage(&video->node(), "Icon", "icon_video", {0, -40}, {64, 64});
  Node* free =
      AddLocalizedLabel(card, "VediosNum", 149, "Free({0}/{1})", {-210, -340}, {380, 70}, caption);
  free->Require<LocalizedText>().set_args({"0", "0"});
  Button* buy = AddLocalizedButton(card, "Buy", "button_green", 1058, "One life", {210, -200},
                                   {380, 170}, button);
  ui::AddImage(&buy->node(), "Icon", "glodcoin", {0, -40}, {60, 60});
  ui::AddLabel(card, "Price", "", {210, -340}, {380, 70}, caption);
  menu->SetActive(false);
  menu->AddComponent<MenuAnimation>(MenuAnimation::Kind::kPopIn, card);
  return menu;
}

LifeShop* LifeShop::Instance() { return FindSingleton<LifeShop>(); }

void LifeShop::OnCreate() {
  Node& self = node();
  price_ = &self.Get("Image/Price");
  videos_num_ = &self.Get("Image/VediosNum");
  self.Get("Image/Video").Require<Button>().on_click().AddListener(this, [this] {
    WatchVideoToAddLife();
  });
  self.Get("Image/Buy").Require<Button>().on_click().AddListener(this, [this] {
    SpendGoldToAddLife();
  });
  self.Get("Image/Close").Require<Button>().on_click().AddListener(this, [] {
    SoundBank::PlayClick();
    if (MenuReferences* refs = MenuReferences::Instance()) refs->Hide(MenuRole::kLiveShop);
  });
}

void LifeShop::ChickAddLifeButton() {
  SoundBank::PlayClick();
  const auto& record = UserData::userinfo();
  // With 5 of 5 lives, or with no user record yet, the press ends here after its click; with 4 of
  // 5 the shop goes on to open.
  if (!record || record->heartNum >= record->heartContainer) return;
  OpenWithFigures();
}

void LifeShop::OpenWithFigures() {
  MenuReferences* refs = MenuReferences::Instance();
  if (!refs || !refs->Menu(MenuRole::kLiveShop)) {
    LogWarn("LifeShop: the scene has no lives shop to open");
    return;
  }
  // Owned by the menus' canvas: the shop is hidden until the figures arrive.
  LifeShop* shop = refs->Menu(MenuRole::kLiveShop)->GetComponent<LifeShop>();
  if (!shop) {
    LogWarn("LifeShop: the scene's lives shop has no handler");
    return;
  }
  // A second press while the figures are on their way is ignored.
  if (shop->request_.pending()) return;
  refs->StartRoutine(OpenShop(shop->link_));
}

// Expects the checks of OpenWithFigures to have passed: the menu references and the shop's handler
// are used here without a null test. Being static, it gets the shop's link handed in.
Routine LifeShop::OpenShop(ServerLink* link) {
  MenuReferences* refs = MenuReferences::Instance();
  LifeShop* shop = refs->Menu(MenuRole::kLiveShop)->GetComponent<LifeShop>();
  shop->request_ = link->Send(refs, Message::kRecoverTlView);
  // The wait goes through a copy held by the routine, because request_ belongs to the shop: it can
  // be replaced by another request, or go away with the shop, while this routine runs on the
  // menus' canvas.
  const Request figures = shop->request_;
  co_await figures.Ended();
  // Refused or failed: no shop without its figures (the notice or the panel said why).
  if (!figures.accepted()) co_return;
  // Looked up again after the wait, since the scene's menus may be gone by the time the answer
  // comes.
  if (MenuReferences* menus = MenuReferences::Instance()) menus->Show(MenuRole::kLiveShop);
}

void LifeShop::OnEnable() {
  buying_ = false;
  // The counts are copied into members because WatchVideoToAddLife raises the used one locally.
  // The next opening overwrites that with the figures fetched for it.
  const NewLifeShop figures = UserData::lifeshop().value_or(NewLifeShop{});
  recover_tl_num_ = figures.recoverTlNum;
  recover_tl_count_ = figures.recoverTlCount;
  ui::SetLabelText(*price_,
                   std::to_string(figures.recoverTlCoin) + Localization::Get(152, "Gold Coins"));
  WriteFreeRefills();
}

void LifeShop::OnDisable() { buying_ = false; }

void LifeShop::WriteFreeRefills() {
  // Used first, then allowed: 1 of 3 reads Free(1/3) in the fallback text.
  Localize(*videos_num_, 149, "Free({0}/{1})",
           {std::to_string(recover_tl_num_), std::to_string(recover_tl_count_)});
}

void LifeShop::WatchVideoToAddLife() {
  if (buying_) return;
  SoundBank::PlayClick();
  // With 3 of 3 used the press is refused here, before buying_ is set, so the coins button keeps
  // working.
  if (recover_tl_num_ >= recover_tl_count_) {
    link_->ShowError(Localization::Get(158, "Free video runs out"));
    return;
  }
  // Set before the video starts, so neither button does anything while it plays. After a watched
  // video it stays set until GetUserInfo has its answer; when no video could be shown, the second
  // callback clears it.
  buying_ = true;
  VideoAds::ShowRewarded(
      this,
      [this] {
        // Counted only for a video that was watched: one that never played used no refill.
        ++recover_tl_num_;
        StartRoutine(GetUserInfo(1));
      },
      [this] {
        buying_ = false;
        link_->ShowError(VideoAds::NoVideoText());
      });
}

void LifeShop::SpendGoldToAddLife() {
  if (buying_) return;
  SoundBank::PlayClick();
  // The server compares coins with the price and says so when they are short.
  buying_ = true;
  StartRoutine(GetUserInfo(2));
}

// Sends the refill itself, despite its name, and then judges by the user record. If that reads 4
// of 5 lives, the shop stays open with its free count rewritten; at 5 of 5 the player is told the
// lives are full and the shop closes. A missing record takes the closing path too.
Routine LifeShop::GetUserInfo(int type) {
  request_ = link_->Send(this, Message::kRecoverTl, {.type = type, .uuid = ServerLink::NewUuid()});
  co_await request_.Ended();
  // Cleared ahead of the accepted test, so a refused or failed refill leaves both buttons usable.
  buying_ = false;
  if (!request_.accepted()) co_return;
  const auto& record = UserData::userinfo();
  if (record && record->heartNum < record->heartContainer) {
    WriteFreeRefills();
    if (LocalData* local = LocalData::Instance()) local->SynchronousData();
    co_return;
  }
  link_->ShowError(Localization::Get(159, "Your lifes is full"));
  if (MenuReferences* refs = MenuReferences::Instance()) refs->Hide(MenuRole::kLiveShop);
}

}  // namespace tb
