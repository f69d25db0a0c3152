/*
 * Runs the offer to go on after a lost level, from the decision to the paid continue or the game
 * over. Decide picks the banner and shows the menu, whose enabling fills in the prices and starts
 * the light and the sand clock. Buy leads through SendRevive to Continue, and Close leads to the
 * bombs' explosions and the game over. Both ends pass through AnimAction, so the game state
 * changes after the banner has slid out. buying_ and closing_ keep presses from starting a second
 * purchase or a second ending.
 */
#include "level/pre_failed.h"

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "data/local_data.h"
#include "data/user_data.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/world.h"
#include "kit/level/level_controller.h"
#include "kit/localization.h"
#include "kit/menus/menu_animation.h"
#include "kit/menus/menu_references.h"
#include "kit/resources/resources_keeper.h"
#include "kit/text/localized_text.h"
#include "level/boost_shop.h"
#include "level/life_shop.h"
#include "level/no_gold_panel.h"
#include "level/sand_clock.h"
#include "net/server_link.h"
#include "ui/video_ads.h"

namespace tb {
namespace {

// The banner's slide-out after its pause point (kit/menus/menu_animation.h).
constexpr double kBannerOutSeconds = 0.35;
constexpr double kLightDelay = 0.8;
constexpr double kLightTurnSeconds = 0.5;
constexpr double kClockDelay = 1.5;

}  // namespace

// Expects the continue offer to be registered under kPreFailed already, since it only adds the
// component there; the other offers are built here. A scene without a level controller gets the
// same menus but no hooks.
void InstallOffers(MenuReferences& refs, ServerLink& link) {
  Node* global = &refs.node();
  auto* pre_failed = refs.Get(MenuRole::kPreFailed).AddComponent<PreFailed>(link);
  Node* lives = BuildLifeShop(global);
  refs.Register(MenuRole::kLiveShop, lives);
  lives->AddComponent<LifeShop>(link);
  Node* boosts = BuildBoostShop(global);
  refs.Register(MenuRole::kBoostShop, boosts);
  auto* boost_shop = boosts->AddComponent<BoostShop>(link);
  // Last, so that it lies over the offers that open it.
  BuildNoGoldPanel(global)->AddComponent<NoGoldPanel>(link);

  if (LevelController* controller = LevelController::Existing()) {
    controller->limit_decision.Set(pre_failed, [pre_failed](LevelController&, FailReason reason) {
      pre_failed->Decide(reason);
    });
    controller->boost_shop.Set(boost_shop,
                               [boost_shop](BoostType kind, std::function<void()> then) {
                                 boost_shop->SetBoost(kind, std::move(then));
                               });
  }
}

void PreFailed::OnCreate() {
  Node& self = node();
  banner_ = &self.Get("Banner");
  bomb_banner_ = &self.Get("BombBanner");
  light_ = &self.Get("Light");
  // Both banners share one set of handlers. Only one is active at a time, so a press comes from
  // the banner in view.
  for (Node* banner : {banner_.get(), bomb_banner_.get()}) {
    banner->Get("SandClock").AddComponent<SandClock>();
    banner->Get("Buttons/Video").Require<Button>().on_click().AddListener(this, [this] {
      Buy("Video");
    });
    banner->Get("Buttons/Buy").Require<Button>().on_click().AddListener(this, [this] {
      Buy("Buy");
    });
    banner->Get("SandClock/NoThanks").Require<Button>().on_click().AddListener(this, [this] {
      Close();
    });
  }
}

LevelController* PreFailed::Controller() const { return LevelController::Existing(); }

// Without a controller, menus or local record no offer can be made, so the level ends in game over
// where a controller exists to take it.
void PreFailed::Decide(FailReason reason) {
  LevelController* controller = Controller();
  MenuReferences* refs = MenuReferences::Instance();
  LocalData* local = LocalData::Instance();
  if (!controller || !refs || !local) {
    LogError("PreFailed: no level controller, menus or local record; the level is lost");
    if (controller) controller->SetGameState(GameState::kGameOver);
    return;
  }
  // The number counts offers already made: at 0 or 1 the offer is shown and the count rises to 1
  // or 2, and at 2 the level is lost.
  if (local->OpportunityNumber > 1) {
    // Entering GameOver already raises on_lose once; a second notice would count the loss twice.
    controller->SetGameState(GameState::kGameOver);
    refs->Show(MenuRole::kMenuFailed);
    VideoAds::ShowInterstitial();
    return;
  }
  // The banner is chosen before the menu is shown, because IsFail and the routines started on
  // enabling read which one is active.
  if (reason == FailReason::kBombExploded)
    SetBombFailed();
  else
    SetFailed();
  refs->Show(MenuRole::kPreFailed);
  ++local->OpportunityNumber;
}

void PreFailed::SetFailed() {
  banner_->SetActive(true);
  bomb_banner_->SetActive(false);
  const LevelController* controller = Controller();
  const bool timed = controller && controller->limit_type() == LimitType::kTime;
  Localize(banner_->Get("Reason"), timed ? 1013 : 1012, timed ? "Time's up!" : "Out of moves!");
  banner_->Get("Icon").Require<Image>().set_sprite(timed ? kTimeIcon : "boost_ExtraMoves");
}

void PreFailed::SetBombFailed() {
  bomb_banner_->SetActive(true);
  banner_->SetActive(false);
}

// The active banner is the only record of the kind of failure: true means out of moves or time,
// false means a bomb. Continue and ClockRoutine depend on SetFailed or SetBombFailed having run
// first.
bool PreFailed::IsFail() const { return banner_->active_self(); }

void PreFailed::Fill(Node& banner) {
  const UserData::Fields& data = UserData::Get();
  banner.Get("Buttons/Video/Text")
      .Require<LocalizedText>()
      .set_args({std::to_string(data.videoUnlock), std::to_string(data.videoUnlockCount)});
  // The layout's caption runs straight into its argument, so the price brings its own gap.
  banner.Get("Buttons/Buy/Text")
      .Require<LocalizedText>()
      .set_args({" " + std::to_string(data.unlockCoin)});
  const LevelController* controller = Controller();
  const bool timed = controller && controller->limit_type() == LimitType::kTime;
  // A level limited by time offers seconds and any other offers moves; with no controller the
  // amount shown is 0.
  const int extra = !controller ? 0
                    : timed     ? controller->extra_seconds_per_continue()
                                : controller->extra_moves_per_continue();
  Localize(banner.Get("Offer"), timed ? 1050 : 1049, timed ? "+{0} seconds" : "+{0} moves",
           {std::to_string(extra)});
  // The clock stays hidden until ClockRoutine shows it, and that showing is what starts its
  // countdown.
  banner.Get("SandClock").SetActive(false);
}

// Resets what the last showing left behind: the flags, the captions and the light's turned and
// scaled state. Both banners are filled, so it does not matter which one is active.
void PreFailed::OnEnable() {
  buying_ = false;
  closing_ = false;
  Fill(*banner_);
  Fill(*bomb_banner_);
  light_->SetActive(true);
  light_->set_local_rotation(-180);
  light_->set_local_scale({1, 1, 1});
  StartRoutine(LightRoutine());
  StartRoutine(ClockRoutine());
}

void PreFailed::OnDisable() {
  // A purchase routine ends with the menu; the next showing takes presses again.
  buying_ = false;
}

// The light rests for 0.8 s, then turns from -180 to 0 while growing from nothing to double size.
// It is done at 1.3 s, shortly before ClockRoutine hides it at 1.5 s.
Routine PreFailed::LightRoutine() {
  co_await WaitSeconds{kLightDelay};
  world().tweens().Rotate(light_.get(), 0, kLightTurnSeconds);
  light_->set_local_scale({0, 0, 1});
  world().tweens().Scale(light_.get(), Vec3{2, 2, 1}, kLightTurnSeconds);
}

Routine PreFailed::ClockRoutine() {
  co_await WaitSeconds{kClockDelay};
  light_->SetActive(false);
  (IsFail() ? banner_ : bomb_banner_)->Get("SandClock").SetActive(true);
}

// Checks what can be checked on the device before asking the server. With 3 of 3 videos used, for
// example, the press only shows a notice; a pack name other than the two does nothing.
void PreFailed::Buy(std::string_view pack) {
  if (buying_ || closing_) return;  // one purchase at a time: two would charge twice
  UserData::Fields& data = UserData::Get();
  if (pack == "Video") {
    if (data.videoUnlock >= data.videoUnlockCount) {
      link_->ShowError(Localization::Get(158, "Free video runs out"));
      return;
    }
    // Set before the video starts, so presses made while it plays are ignored too; the failure
    // callback clears it again.
    buying_ = true;
    VideoAds::ShowRewarded(
        this,
        [this] {
          if (closing_) return;  // given up meanwhile
          purchase_ = StartRoutine(SendRevive(1));
        },
        [this] {
          if (closing_) return;
          buying_ = false;
          link_->ShowError(VideoAds::NoVideoText());
        });
  } else if (pack == "Buy") {
    // Too few coins leads to the coin panel with buying_ still false, so the player can press
    // again after getting more.
    if (ResourcesKeeper::Current().coins() < data.unlockCoin) {
      if (NoGoldPanel* panel = NoGoldPanel::Instance()) panel->Show();
      return;
    }
    buying_ = true;
    purchase_ = StartRoutine(SendRevive(2));
  }
}

// Type 1 is a watched video and type 2 is coins. The new uuid belongs to this purchase, and a
// retry of the request sends the same one.
Routine PreFailed::SendRevive(int type) {
  request_ = link_->Send(this, Message::kGameDefeat, {.type = type, .uuid = ServerLink::NewUuid()});
  co_await request_.Ended();
  buying_ = false;
  // Refused or failed (the notice or the panel said why): the offer stays for another try.
  if (!request_.accepted()) co_return;
  UserData::Fields& data = UserData::Get();
  if (type == 1) {
    ++data.videoUnlock;
  } else {
    // The one count of coins: the server has charged them, so they go even when the count had
    // fallen short meanwhile; its record catches up at the next sync.
    Counter& coins = ResourcesKeeper::Current().counts().coin;
    // Clamped at zero: with 80 coins left and a price of 100 the count becomes 0, not -20.
    coins = std::max(0, coins - data.unlockCoin);
  }
  buying_ = false;
  // Continue runs before the menu is hidden, as it still reads the active banner and resumes this
  // menu's animation.
  Continue();
  if (MenuReferences* refs = MenuReferences::Instance()) refs->Hide(MenuRole::kPreFailed);
}

// Lets the menu's animation run on from its pause and hands the call to the controller, to be made
// 0.35 s later. Without a controller the call is made at once.
void PreFailed::AnimAction(std::function<void()> call) {
  if (auto* anim = node().GetComponent<MenuAnimation>()) anim->Resume();
  LevelController* controller = Controller();
  if (!controller) {
    call();
    return;
  }
  controller->Invoke(std::move(call), kBannerOutSeconds);
}

void PreFailed::Continue() {
  LevelController* controller = Controller();
  if (!controller) {
    LogError("PreFailed: no level controller to continue");
    return;
  }
  // Extra moves or seconds are granted only when the limit ran out. After a bomb, only the bombs'
  // timers are extended by the next line.
  if (IsFail()) controller->ContinueAfterFail();
  controller->AddToEveryBomb();
  AnimAction([] {
    if (LevelController* c = LevelController::Existing()) c->SetGameState(GameState::kPlaying);
  });
}

void PreFailed::Close() {
  if (closing_) return;
  closing_ = true;
  // Giving up is open while a refused purchase still waits: it ends that purchase unbought.
  StopRoutine(purchase_);
  buying_ = false;
  LevelController* controller = Controller();
  // Captures nothing and looks up the controller and menus when it runs, since it runs later and
  // either may be gone by then.
  const auto game_over = [] {
    if (LevelController* c = LevelController::Existing()) c->SetGameState(GameState::kGameOver);
    if (MenuReferences* refs = MenuReferences::Instance()) refs->Hide(MenuRole::kPreFailed);
  };
  // Ids are kept instead of pointers, because the bombs are looked up again after the slide-out
  // and some may have left the board by then.
  std::vector<uint32_t> expired;
  if (controller) {
    // A bomb that has left the board (timer -1) has nothing left to explode.
    for (TimeBomb* bomb : controller->time_bombs())
      if (bomb->timer() == 0 && !bomb->exploded()) expired.push_back(bomb->id());
  }
  // No bomb is due to explode, so game over follows the slide-out directly. This return also keeps
  // the size below from being zero, where size() - 1 would wrap around.
  if (expired.empty()) {
    AnimAction(game_over);
    return;
  }
  // Seeded once, on the first use, and kept for later calls.
  static std::mt19937 random{std::random_device{}()};
  const uint32_t chosen =
      expired[std::uniform_int_distribution<size_t>(0, expired.size() - 1)(random)];
  // Only one of the expired bombs carries the game over, so several explosions still end the level
  // once. The listener is added before any explosion starts.
  for (TimeBomb* bomb : controller->time_bombs())
    if (bomb->id() == chosen) bomb->explosion_finished.AddListener(controller, game_over);
  AnimAction([expired] {
    LevelController* c = LevelController::Existing();
    if (!c) return;
    bool first = true;
    for (uint32_t id : expired)
      for (TimeBomb* bomb : c->time_bombs())
        if (bomb->id() == id) {
          // The first bomb found gets false and the later ones true: with three expired bombs the
          // arguments are false, true, true.
          bomb->PlayExplosion(!first);
          first = false;
        }
  });
}

}  // namespace tb
