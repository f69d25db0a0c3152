#include "level/animation_event_manager.h"

#include <algorithm>
#include <string>
#include <vector>

#include "data/local_data.h"
#include "data/user_data.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ui/back_key.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"
#include "engine/world.h"
#include "kit/boosts/boost_choices.h"
#include "kit/level/level_restart.h"
#include "kit/localization.h"
#include "kit/menus/menu_animation.h"
#include "kit/menus/menu_references.h"
#include "kit/resources/resources_keeper.h"
#include "kit/sound/sound_bank.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"
#include "level/life_shop.h"
#include "level/menu_settings.h"
#include "net/server_link.h"
#include "ui/video_ads.h"

namespace tb {
namespace {

// The order is tied to the toggles in the menu: entry i belongs to the node Boost(i+1), both when
// the badges are filled and when the listeners are bound.
constexpr BoostType kPreLevelKinds[BoostChoices::kChoices] = {
    BoostType::kMulticolorCandy, BoostType::kStripes, BoostType::kMarmalade};

// The link when a player record from the server is there to play against; offline, none.
ServerLink* Online(ServerLink* link) { return UserData::userinfo() ? link : nullptr; }

int Lives() { return ResourcesKeeper::Current().lives(); }
// A count of 0 reads as level 1, so callers can use the result as a level number.
int CurrentLevel() { return std::max(1, ResourcesKeeper::Current().current_level()); }

// The result report: nobody waits for it (its retry panel carries it through).
void SendGameOver(ServerLink* link, const Object* owner, int is_pass) {
  UserData::isPass() = is_pass;
  link = Online(link);
  if (!link) return;
  const std::vector<int>& s = BoostChoices::Current().spends();
  link->Send(owner, Message::kGameOver, {.spend = {s[0], s[1], s[2], s[3], s[4]}});
}

void AddLifeCheck(ServerLink& link) {
  MenuReferences* refs = MenuReferences::Instance();
  if (refs && refs->Menu(MenuRole::kLiveShop)) {
    // Shown only with its figures: a shop opened before them offers a life for 0 coins.
    if (!ResourcesKeeper::Current().lives_full()) LifeShop::OpenWithFigures();
    return;
  }
  // Without the lives shop in the scene the player still learns why nothing started.
  link.ShowError(Localization::Get(1060, "No lives left"));
}

// Offline, winning the latest reached level opens the one after it.
void MoveOnOffline() {
  // With level 12 as the latest reached, a win on 12 stores 13, while a replay of level 7 changes
  // nothing. The last level has no successor, so the count stays there.
  LevelController* c = LevelController::Instance();
  if (c && c->level() == CurrentLevel() && c->level() < LevelLoader::kLastLevel)
    ResourcesKeeper::Current().counts().gameNode = c->level() + 1;
}

// The reload link, when set, takes the place of the plain scene load.
void Reload(World& world) {
  if (const auto& reload = LevelFlowLinks::Current().reload)
    reload();
  else
    world.scenes().Load("game");
}

// A path that the menu lacks is skipped, so a scene may leave a button out; a node that is found
// must carry a Button.
void Bind(Node& menu, const char* path, AnimationEventManager* handler,
          void (AnimationEventManager::*operation)()) {
  if (Node* button = menu.Find(path))
    button->Require<Button>().on_click().AddListener(
        handler, [handler, operation] { (handler->*operation)(); });
}

// The goal line under `holder` ("TargetScore", "Score {0} points") with the level's target: the
// score of its first star (a loaded level has its three). The level-start card and the goal
// banner say the same.
void ShowTargetScore(Node& holder, const LevelController& c) {
  holder.Get("TargetScore")
      .Require<LocalizedText>()
      .set_args({std::to_string(c.level_data().stars.front())});
}

// The level-start menu's three toggles: the stock on each badge, the choice in its check.
void InitialiseBoosters(Node& menu) {
  for (int i = 0; i < BoostChoices::kChoices; ++i) {
    Node& boost = menu.Get("Image/Boosters/Boost" + std::to_string(i + 1));
    ui::SetLabelText(boost.Get("Count/Text"),
                     std::to_string(ResourcesKeeper::Current().Count(kPreLevelKinds[i])));
    // Set without notifying, because the listener bound in OnCreate would otherwise take this for
    // a press, test the stock and perhaps open the boost shop.
    boost.Require<Toggle>().SetIsOnWithoutNotify(BoostChoices::Current().chosen(kPreLevelKinds[i]));
  }
}

}  // namespace

LevelFlowLinks& LevelFlowLinks::Current() { return World::Current().Global<LevelFlowLinks>(); }

// --- installation ---

void AnimationEventManager::InstallLevelFlow(LevelController& controller, MenuReferences& refs,
                                             ServerLink& link) {
  for (int r = 0; r < kMenuRoleCount; ++r)
    if (Node* menu = refs.Menu(static_cast<MenuRole>(r));
        menu && !menu->GetComponent<AnimationEventManager>())
      menu->AddComponent<AnimationEventManager>(link);

  // The pre-level boosts go onto the board from the stock as the level starts.
  // The toggles and the in-play icons write the player data's lists, which the level messages
  // send.
  BoostChoices::Current().Use(&UserData::boostlist(), &UserData::SpendBoost());
  controller.pre_level_boosts.Set(&refs, [] {
    std::vector<BoostType> placed;
    for (const BoostType kind : BoostChoices::Current().ChosenKinds())
      if (ResourcesKeeper::Current().UseBoost(kind)) placed.push_back(kind);
    return placed;
  });
  // A boost with an empty stock: the boost shop, by its role.
  if (!controller.boost_shop.is_set())
    controller.boost_shop.Set(&refs, [&refs](BoostType, std::function<void()>) {
      if (refs.Menu(MenuRole::kBoostShop)) refs.Show(MenuRole::kBoostShop);
    });
  controller.goal_banner.Set(&refs, [&refs](LevelController& c) {
    ShowTargetScore(refs.Get(MenuRole::kPrePlay).Get("Banner"), c);
    refs.Show(MenuRole::kPrePlay);
  });
  ServerLink* server = &link;
  controller.win_sequence.Set(&refs, [server, &refs](LevelController& c) {
    refs.Show(MenuRole::kPreComplete);
    SendGameOver(server, &refs, 1);
    // The menu comes whether or not the server has answered: nobody waits for the report.
    c.Invoke(
        [&c, &refs] {
          refs.Hide(MenuRole::kPreComplete);
          if (c.game_state() == GameState::kPreWinAnimations) c.SetGameState(GameState::kWin);
        },
        kWinReportSeconds);
  });
  controller.limit_decision.Set(&refs, [](LevelController& c, FailReason reason) {
    LocalData* local = LocalData::Instance();
    const auto& offer = LevelFlowLinks::Current().continue_offer;
    if (offer && (!local || local->OpportunityNumber < kContinueOffers) && offer(c, reason)) {
      if (local) ++local->OpportunityNumber;
      return;
    }
    c.SetGameState(GameState::kGameOver);
  });
  controller.state_changed.AddListener(&refs, [&refs](GameState, GameState to) {
    if (to == GameState::kWin) {
      SoundBank::Play(SoundRole::kWin);
      refs.Show(MenuRole::kMenuComplete);
    } else if (to == GameState::kGameOver) {
      SoundBank::Play(SoundRole::kGameOver);
      refs.Show(MenuRole::kMenuFailed);
    }
  });
}

bool AnimationEventManager::OpenLevelStart(int level) {
  LevelController* c = LevelController::Instance();
  MenuReferences* refs = MenuReferences::Instance();
  if (!c || !refs) return false;
  const LevelLoader::Status status = c->SelectLevel(level);
  if (status != LevelLoader::Status::kLoaded) {
    // The map stays as it was; the player learns why Play did nothing (the log has the reason).
    if (auto* menu = refs->Get(MenuRole::kMenuPlay).GetComponent<AnimationEventManager>()) {
      menu->link_->ShowError(status == LevelLoader::Status::kBeyondLastLevel
                                 ? LevelLoader::StayTunedText()
                                 : LevelLoader::UnreadableText(level));
    }
    return false;
  }
  Node& card = refs->Get(MenuRole::kMenuPlay).Get("Image");
  card.Get("Title").Require<LocalizedText>().set_args({std::to_string(level)});
  ShowTargetScore(card, *c);
  refs->Show(MenuRole::kMenuPlay);
  SoundBank::Play(SoundRole::kSwish);
  return true;
}

// --- the component ---

void AnimationEventManager::OnCreate() {
  name_ = node().name();
  Node& menu = node();
  if (auto* animation = menu.GetComponent<MenuAnimation>())
    animation->finished.AddListener(this, [this] { OnFinished(); });
  if (name_ == "MenuPlay") {
    Bind(menu, "Image/Play", this, &AnimationEventManager::Play);
    Bind(menu, "Image/Close", this, &AnimationEventManager::CloseMenu);
    Bind(menu, "Image/Info", this, &AnimationEventManager::ShowInfo);
    for (int i = 0; i < BoostChoices::kChoices; ++i) {
      const BoostType kind = kPreLevelKinds[i];
      Node& boost = menu.Get("Image/Boosters/Boost" + std::to_string(i + 1));
      auto& toggle = boost.Require<Toggle>();
      toggle.on_value_changed().AddListener(this, [kind, &toggle](bool on) {
        // Checking needs one in stock; the level's start takes it.
        if (on && ResourcesKeeper::Current().Count(kind) <= 0) {
          toggle.SetIsOnWithoutNotify(false);
          LevelController* c = LevelController::Instance();
          if (c) c->boost_shop.Call(kind, [&toggle] { toggle.set_is_on(true); });
          return;
        }
        BoostChoices::Current().SetChosen(kind, on);
      });
    }
  } else if (name_ == "MenuPause") {
    Bind(menu, "Image/Play", this, &AnimationEventManager::Play);
    Bind(menu, "Image/Close", this, &AnimationEventManager::Play);
    Bind(menu, "Image/Tutorial", this, &AnimationEventManager::Info);
    if (Node* to_map = menu.Find("Image/Map"))
      to_map->Require<Button>().on_click().AddListener(this, [this] {
        // Leaving a level from the pause menu ends the attempt as a loss.
        SendGameOver(link_, this, 0);
        BackToMap();
      });
  } else if (name_ == "MenuComplete") {
    Bind(menu, "Image/Buttons/GetReward", this, &AnimationEventManager::GetGameRewad);
    Bind(menu, "Image/Buttons/Next", this, &AnimationEventManager::Next);
    Bind(menu, "Image/Account", this, &AnimationEventManager::OpenAccount);
  } else if (name_ == "MenuFailed") {
    Bind(menu, "Image/Buttons/Again", this, &AnimationEventManager::Again);
    Bind(menu, "Image/Buttons/Play", this, &AnimationEventManager::BackToMap);
    Bind(menu, "Image/Close", this, &AnimationEventManager::BackToMap);
  } else if (name_ == "MenuPreGameOver") {
    Bind(menu, "Image/Play", this, &AnimationEventManager::Play);
    Bind(menu, "Image/Close", this, &AnimationEventManager::CloseMenu);
  } else if (name_ == "BoostInfo") {
    Bind(menu, "Image/Close", this, &AnimationEventManager::CloseMenu);
  } else if (name_ == "MenuGameOver") {
    Bind(menu, "Image/Buttons/Again", this, &AnimationEventManager::Again);
    Bind(menu, "Image/Buttons/Map", this, &AnimationEventManager::BackToMap);
  }
}

void AnimationEventManager::OnEnable() {
  if (name_ == "MenuFailed") {
    // Without a controller the reason is kNone, which falls to the last branch below and reads as
    // out of moves.
    const LevelController* c = LevelController::Instance();
    const FailReason reason = c ? c->fail_reason() : FailReason::kNone;
    Node& label = node().Get("Image/Reason");
    if (reason == FailReason::kOutOfTime)
      label.Require<LocalizedText>().Set(1013, "Time's up!");
    else if (reason == FailReason::kBombExploded)
      label.Require<LocalizedText>().Set(1014, "The bomb exploded!");
    else
      label.Require<LocalizedText>().Set(1012, "Out of moves!");
    return;
  }
  if (name_ != "MenuComplete") return;
  Node& card = node().Get("Image");
  if (Node* account = card.Find("Account")) account->SetActive(UserData::invite());
  card.Get("GoldText").Require<LocalizedText>().set_args({std::to_string(UserData::bullion())});
  // Stars and score start blank because StarRoutine and ScoreRoutine fill them after the opening
  // animation; otherwise a reopened menu would flash the previous result.
  for (int i = 1; i <= 3; ++i) card.Get("Star" + std::to_string(i)).SetActive(false);
  ui::SetLabelText(card.Get("Score"), "0");
  // The first level's reward needs no video.
  const bool first = (UserData::userinfo() ? UserData::userinfo()->gameNode : CurrentLevel()) == 1;
  // The picture on the button is hidden for the first level, where GetGameRewad goes straight to
  // RewardRoutine. The server's record, when present, decides which level this is.
  card.Get("Buttons/GetReward/Image").SetActive(!first);
}

void AnimationEventManager::OnFinished() {
  LevelController* c = LevelController::Instance();
  if (name_ == "MenuComplete" && c) {
    StartRoutine(StarRoutine(c->stars()));
    StartRoutine(ScoreRoutine(c->score()));
  }
  if (name_ == "MenuPlay") InitialiseBoosters(node());
  if (name_ == "MenuPause" && c && c->game_state() == GameState::kPlaying)
    c->SetGameState(GameState::kPause);
  if (name_ == "MenuFailed") SendGameOver(link_, this, 0);
  if (name_ == "PrePlay") {
    CloseMenu();
    if (c) {
      c->SetGameState(GameState::kTutorial);
      if (c->limit_type() == LimitType::kTime) SoundBank::Play(SoundRole::kTimeOut);
    }
  }
  if (name_.find("gratzWord") != std::string::npos || name_ == "NoMoreMatches")
    node().SetActive(false);
}

// A toggle, not a plain open: a hidden menu is shown with the dark background, a shown one is
// hidden. Menus known to MenuReferences go through Hide by role, once for each role the node is
// registered under; others are just switched off.
void AnimationEventManager::OpneMenu(Node& menu) {
  MenuReferences* refs = MenuReferences::Instance();
  if (!menu.active_self()) {
    menu.SetActive(true);
    if (refs && refs->dark_background()) refs->dark_background()->SetActive(true);
  } else if (refs && refs->IsMenu(&menu)) {
    for (int r = 0; r < kMenuRoleCount; ++r)
      if (refs->Menu(static_cast<MenuRole>(r)) == &menu) refs->Hide(static_cast<MenuRole>(r));
  } else {
    menu.SetActive(false);
  }
}

void AnimationEventManager::CloseMenu() {
  LevelController* c = LevelController::Instance();
  // The menu is open at this point, so the toggle hides it.
  OpneMenu(node());
  if (name_ == "MenuPreGameOver") ShowGameOver();
  if (name_ == "MenuComplete") LevelController::SetOpenNextLevel(true);
  if (name_ == "MenuFailed" && c) c->SetGameState(GameState::kMap);
  // Closing doesn't resume play directly: the pause turns into kWaitAfterClose, and on the pause
  // menu Play() then sets kPlaying.
  if (c && c->game_state() == GameState::kPause) c->SetGameState(GameState::kWaitAfterClose);
  SoundBank::Play(SoundRole::kSwish, 1);
  node().SetActive(false);
}

bool AnimationEventManager::StartWaiting(Routine routine) {
  if (waiting()) {
    LogInfo(name_ + ": still waiting for the server; the press is ignored");
    return false;
  }
  waiting_ = StartRoutine(std::move(routine));
  return true;
}

bool AnimationEventManager::Ask(Message message, RequestArgs args) {
  ServerLink* link = Online(link_);
  if (!link) return true;  // offline: nothing to ask
  request_ = link->Send(this, message, std::move(args));
  return false;
}

void AnimationEventManager::Play() {
  SoundBank::PlayClick();
  LevelController* c = LevelController::Instance();
  if (name_ == "MenuFailed") {
    if (c) c->SetGameState(GameState::kMap);
  } else if (name_ == "MenuPlay") {
    if (Lives() <= 0) {
      AddLifeCheck(*link_);
      return;
    }
    StartWaiting(StartRoutine_());
  } else if (name_ == "MenuPause") {
    CloseMenu();
    if (c) c->SetGameState(GameState::kPlaying);
  }
}

Routine AnimationEventManager::StartRoutine_() {
  if (!Ask(Message::kGameStart)) {
    co_await request_.Ended();
    // Refused (no lives: the add-life check has run) or failed: the menu stays for another try.
    if (!request_.accepted()) co_return;
  }
  LevelController* c = LevelController::Instance();
  if (!c) co_return;
  if (LocalData* local = LocalData::Instance()) local->OpportunityNumber = 0;
  // The server charged the life with the start; the local count follows until the next sync.
  ResourceCounts& counts = ResourcesKeeper::Current().counts();
  counts.heartNum = std::max(0, counts.heartNum - 1);
  if (const auto& start = LevelFlowLinks::Current().start_level)
    start(*c);
  else
    c->StartGame();
  CloseMenu();
}

void AnimationEventManager::Again() {
  if (Lives() <= 0) {
    AddLifeCheck(*link_);
    return;
  }
  StartWaiting(RetryRoutine());
}

Routine AnimationEventManager::RetryRoutine() {
  if (!Ask(Message::kGameStart)) {
    co_await request_.Ended();
    if (!request_.accepted()) co_return;
  }
  if (LocalData* local = LocalData::Instance()) local->OpportunityNumber = 0;
  ResourceCounts& counts = ResourcesKeeper::Current().counts();
  counts.heartNum = std::max(0, counts.heartNum - 1);
  LevelController* c = LevelController::Instance();
  LevelRestart::Create(c ? c->level() : CurrentLevel());
  UserData::Retrylevel() = 1;
  Reload(world());
  SoundBank::PlayClick();
}

void AnimationEventManager::Next() { StartWaiting(NextRoutine()); }

Routine AnimationEventManager::NextRoutine() {
  if (!Ask(Message::kGameNext)) {
    co_await request_.Ended();
    // Refused (the notice says why: the last level, say) or failed: the menu stays usable.
    if (!request_.accepted()) co_return;
    ResourcesKeeper::Current().counts().gameNode = UserData::userinfo()->gameNode;
    // The map's ladder button reads the rewards now waiting; any answer goes on.
    Ask(Message::kGameLevelRewadView);
    co_await request_.Ended();
  } else {
    MoveOnOffline();
  }
  SoundBank::PlayClick();
  if (Node* level = world().Find("GameCanvas/Level")) level->SetActive(false);
  UserData::isShowRedPack() = true;
  // The load comes at the end of the frame; the menu's close ends this routine, so it goes last.
  Reload(world());
  CloseMenu();
}

void AnimationEventManager::OpenAccount() {
  SoundBank::PlayClick();
  MenuReferences* refs = MenuReferences::Instance();
  if (!refs || !refs->Menu(MenuRole::kAccount)) {
    LogWarn(name_ + ": the scene has no account screen to open");
    return;
  }
  refs->Show(MenuRole::kAccount);
}

void AnimationEventManager::GetGameRewad() {
  if (waiting()) {
    LogInfo(name_ + ": the reward is already being claimed; the press is ignored");
    return;
  }
  if (CurrentLevel() == 1) {
    StartWaiting(RewardRoutine());
    return;
  }
  VideoAds::ShowRewarded(
      this, [this] { StartWaiting(RewardRoutine()); },
      [this] { link_->ShowError(VideoAds::NoVideoText()); });
}

Routine AnimationEventManager::RewardRoutine() {
  // The level just won is claimed (a replayed level is not the player's latest).
  const LevelController* c = LevelController::Instance();
  const bool online = !Ask(Message::kGameReward, {.num = c ? c->level() : CurrentLevel()});
  if (online) {
    co_await request_.Ended();
    // Refused (claimed already, say: the notice says so) or failed: Next still leads on.
    if (!request_.accepted()) co_return;
    // The server moved the player on with the win: the reply's record names the next level.
    ResourcesKeeper::Current().counts().gameNode = UserData::userinfo()->gameNode;
    // The reply replaced the player record: the counters show its balance from here on.
    if (LocalData* local = LocalData::Instance()) local->updateUserInfo();
  } else {
    MoveOnOffline();
  }
  SoundBank::PlayClick();
  if (online) Ask(Message::kGameLevelRewadView);
  co_await WaitSeconds{kReturnSeconds};
  if (Node* level = world().Find("GameCanvas/Level")) level->SetActive(false);
  UserData::GetReward() = 1;
  Reload(world());
  CloseMenu();
}

// With 2 stars, Star1 appears at once and Star2 after kStarSeconds, while Star3 stays hidden as
// OnEnable left it. A count above 3 is cut off, since the card has three nodes.
Routine AnimationEventManager::StarRoutine(int stars) {
  Node& card = node().Get("Image");
  for (int i = 1; i <= 3 && i <= stars; ++i) {
    card.Get("Star" + std::to_string(i)).SetActive(true);
    SoundBank::Play(SoundRole::kStar);
    co_await WaitSeconds{kStarSeconds};
  }
}

Routine AnimationEventManager::ScoreRoutine(int score) {
  Node& label = node().Get("Image/Score");
  // The test comes before the label is written, so an overshoot isn't seen. With a step of 50 and
  // a score of 120 the label shows 0, 50 and 100, then 150 is too much and the exact 120 ends the
  // count. Larger scores take longer.
  for (int shown = 0;; shown += kScoreStep) {
    if (shown > score) {
      ui::SetLabelText(label, std::to_string(score));
      co_return;
    }
    ui::SetLabelText(label, std::to_string(shown));
    co_await WaitSeconds{0};
  }
}

void AnimationEventManager::BackToMap() {
  // Time returns to normal speed before the scene changes, so a slowed or stopped clock isn't
  // carried into the map.
  world().set_time_scale(1);
  node().SetActive(false);
  if (LevelController* c = LevelController::Instance()) c->SetGameState(GameState::kMap);
  if (MenuReferences* refs = MenuReferences::Instance()) refs->ShowLoading(true);
  world().scenes().Load("game");
}

void AnimationEventManager::Info() {
  MenuSettings::Info(node());
  // Closed from the pause menu, the level plays on under the replayed tutorial, as when the
  // menu's own close button is pressed; left paused, with no menu shown, nothing could resume it.
  LevelController* c = LevelController::Instance();
  if (c && c->game_state() == GameState::kPause) c->SetGameState(GameState::kWaitAfterClose);
}
void AnimationEventManager::ShowInfo() { MenuSettings::ShowInfo(world()); }

// Puts the game-over menu in place of this one; CloseMenu calls it when the player turns down the
// menu before it.
void AnimationEventManager::ShowGameOver() {
  SoundBank::Play(SoundRole::kGameOver, 1);
  if (MenuReferences* refs = MenuReferences::Instance()) refs->Show(MenuRole::kMenuGameOver);
  node().SetActive(false);
}

}  // namespace tb
