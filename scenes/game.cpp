#include "scenes/game.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "account/account.h"
#include "assets/gen/art.h"
#include "assets/gen/theme.h"
#include "data/user_data.h"
#include "engine/audio/sound_player.h"
#include "engine/node.h"
#include "engine/render/sprite_registry.h"
#include "engine/script.h"
#include "engine/ui/back_key.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "kit/boosts/boost_icon.h"
#include "kit/labels/counter_label.h"
#include "kit/labels/lives_counter_label.h"
#include "kit/level/level_controller.h"
#include "kit/level/level_restart.h"
#include "kit/map/level_background.h"
#include "kit/map/level_map.h"
#include "kit/menus/level_menus.h"
#include "kit/menus/menu_references.h"
#include "kit/resources/resources_keeper.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"
#include "kit/view/board_view.h"
#include "kit/view/level_hud.h"
#include "kit/view/tutorial_guide.h"
#include "level/animation_event_manager.h"
#include "level/level_reward_reception.h"
#include "level/life_shop.h"
#include "level/menu_settings.h"
#include "level/pre_failed.h"
#include "level/start_game_button.h"
#include "net/communication_center.h"
#include "scenes/game_layer.h"
#include "shop/bonus_spin.h"
#include "shop/shop_panel.h"
#include "startup/daily_quest.h"

namespace tb {
namespace {

// Carried across one reload of "game".
struct GameSceneFlags {
  std::optional<int> open_level;
  std::vector<MapEntryBuilder> entries;
};

// Every twenty levels the evening sky turns a little.
const std::vector<BackgroundPicture>& Backgrounds() {
  static const std::vector<BackgroundPicture> pictures = [] {
    std::vector<BackgroundPicture> out;
    const Color tints[] = {{1, 1, 1, 1},
                           Color::Rgba(255, 220, 230),
                           Color::Rgba(210, 255, 230),
                           Color::Rgba(255, 235, 200),
                           Color::Rgba(215, 225, 255),
                           Color::Rgba(240, 210, 255)};
    for (int i = 0; i < 35; ++i) out.push_back({"background", tints[i % 6]});
    return out;
  }();
  return pictures;
}

const ui::LabelStyle kChipLabel = {.size = theme::kFontBody, .bold = true};

// The player's counters while no player record has arrived: enough to play offline.
void StartOfflineIfFresh() {
  if (UserData::userinfo()) return;
  ResourcesKeeper& keeper = ResourcesKeeper::Current();
  ResourceCounts& c = keeper.counts();
  if (c.gameNode > 0) return;
  c.gameNode = 1;
  c.heartNum = c.heartContainer = 5;
  for (const BoostType kind :
       {BoostType::kExtraMoves, BoostType::kExtraTime, BoostType::kBomb, BoostType::kFreeMove,
        BoostType::kExplodeArea, BoostType::kMulticolorCandy, BoostType::kStripes,
        BoostType::kMarmalade})
    keeper.AddBoost(kind, 3);
}

// A counter chip of the top bar: its back, its icon and the label named `label` showing
// `counter`.
Node* AddChip(Node* bar, const char* name, const char* label, const Counter& counter,
              const char* icon, Vec2 icon_size, float x) {
  Node* chip =
      &ui::AddImage(bar, name, "panel_inset", {x, 0}, {240, 84}, {0.1f, 0.05f, 0.3f, 0.5f})->node();
  ui::AddImage(chip, "Image", icon, {-100, 4}, icon_size);
  CounterLabel::Bind(ui::AddLabel(chip, label, "0", {25, 0}, {160, 80}, kChipLabel)->node(),
                     counter);
  return chip;
}

// The map: "LevelsMap/CanvasMap/BackGround" holds the level map, the top bar (lives, coins
// "Gems", gold "Gold", level), the start button and the entries of the other screens.
void BuildMap(World& world) {
  Node* canvas =
      ui::Place(world.CreateNode("LevelsMap")->AddChild("CanvasMap"), {0, 0}, {1080, 1920});
  canvas->AddComponent<Canvas>();
  Image* back = ui::AddImage(canvas, "BackGround", "background", {0, 0}, {1080, 1920});
  back->set_raycast_target(false);
  ApplyBackground(*back, Backgrounds(), LevelMap::ReachedLevel());
  Node* root = &back->node();

  LevelMap* map = LevelMap::Build(root, {0, -60}, {1080, 1680});
  map->level_selected.Set(map, [](int level) { AnimationEventManager::OpenLevelStart(level); });
  map->node_tapped.Set(map, [map](int) { StartGameButton::TapNode(*map); });

  Node* bar = ui::AddGroup(root, "MapTop", {0, 870}, {1080, 120});
  ui::AddImage(bar, "Back", "white", {0, 0}, {1080, 150}, {0.1f, 0.05f, 0.3f, 0.55f});
  // The lives chip is the lives shop's button: the add-life check opens it below capacity.
  BuildLivesCounter(bar, {-380, 0})->AddComponent<Button>()->on_click().AddListener(map, [] {
    LifeShop::ChickAddLifeButton();
  });
  const ResourceCounts& counts = ResourcesKeeper::Current().counts();
  AddChip(bar, "Gems", "GemsNum", counts.coin, "glodcoin", {96, 96}, -125);
  Node* gold = AddChip(bar, "Gold", "Golds", counts.balance, "goldbar", {110, 82}, 130);
  // The reward welcome: the balance before the level's bars, the pieces and where they land.
  Node& gold_bar = gold->Get("Image");
  gold_bar.set_name("GoldBar");
  Node* before = &ui::AddLabel(gold, "GoldsBefore", "0", {25, 0}, {160, 80}, kChipLabel)->node();
  before->SetActive(false);
  Node* pieces = ui::AddGroup(root, "GoldPieces", {0, 0}, {10, 10});
  Node* piece = &ui::AddImage(pieces, "GoldPiece", "goldbar", {0, 0}, {110, 82})->node();
  piece->SetActive(false);
  auto* reception = root->AddComponent<LevelRewardReception>();
  reception->balance_label = &gold->Get("Golds");
  reception->second_balance_label = before;
  reception->piece_template = piece;
  reception->piece_container = pieces;
  reception->target = &gold_bar;
  AddChip(bar, "Level", "Level", counts.gameNode, "star", {90, 90}, 385);

  Button* play = ui::AddButton(root, "StartGameButton", "button_yellow", "", {0, -830}, {520, 160});
  AddLocalizedLabel(
      &play->node(), "Text", 1004, "Play", {0, 4}, {500, 150},
      {.size = theme::kFontButton, .bold = true, .shadow = {0.25f, 0.12f, 0.05f, 0.45f}});
  // An arrow over the button points down at it.
  Node* hand = &ui::AddImage(&play->node(), "Hand", "icon_back", {0, 150}, {110, 110})->node();
  hand->Require<Image>().set_raycast_target(false);
  hand->set_local_rotation(90);
  auto* start = play->node().AddComponent<StartGameButton>();
  start->OBJ = hand;
  start->map = map;
  // Coming from a completed level the map goes straight on to the next one, once the reward's
  // gold has landed.
  if (LevelController::open_next_level()) {
    LevelController::SetOpenNextLevel(false);
    start->OpenLevelAfter(UserData::GetReward() == 1 ? LevelRewardReception::kLandedSeconds + 0.3
                                                     : 0.0);
  }

  // The entries of the other screens (daily tasks, wheel, shop, account): each screen's
  // builder adds its button here, registered once through AddMapEntry.
  Node* entries = ui::AddGroup(root, "Entries", {0, 0}, {1080, 1920});
  for (const MapEntryBuilder& build : world.Global<GameSceneFlags>().entries) build(*entries);
  InstallBonusSpin(canvas, ScreenLink());
  // The shop's button before the reward screens, so that their dialogs lie over it; the shop
  // itself has a canvas of its own above them.
  ShopPanel::BuildOnMap(canvas, ScreenLink(),
                        {.coins = &bar->Get("Gems/Image"), .gold_bars = &gold_bar});
  InstallRewardScreens(canvas, ScreenLink());
}

// The pause menu, while the level is being played.
void Pause(LevelController& controller) {
  if (controller.game_state() != GameState::kPlaying) return;
  if (MenuReferences* refs = MenuReferences::Instance()) refs->Show(MenuRole::kMenuPause);
}

void BuildLevel(LevelController& controller, int level) {
  Node* canvas = ui::CanvasRoot("GameCanvas");
  Image* background = ui::AddImage(canvas, "Background", "background", {0, 0}, {1080, 1920});
  background->set_raycast_target(false);
  ApplyBackground(*background, Backgrounds(), level);
  Node* root = ui::AddGroup(canvas, "Level", {0, 0}, {1080, 1920});
  LevelHud::Build(root, controller, {0, 730});
  BoardView* board = BoardView::Build(root, controller, {0, -30});
  Node* boosts = ui::AddGroup(root, "Boosts", {0, -770}, {1000, 170});
  const BoostType kinds[] = {
      controller.limit_type() == LimitType::kTime ? BoostType::kExtraTime : BoostType::kExtraMoves,
      BoostType::kBomb, BoostType::kExplodeArea, BoostType::kFreeMove};
  for (int i = 0; i < 4; ++i)
    BoostIcon::Build(boosts, kinds[i], BoostIcon::Role::kInPlay, {-330.f + 220 * i, 0});
  Button* back = ui::AddButton(root, "Back", "button_round_blue", "", {-460, 880}, {110, 110});
  ui::AddImage(&back->node(), "Icon", "icon_back", {0, 0}, {60, 60});
  // The back button pauses; the pause menu leaves for the map or resumes.
  back->on_click().AddListener(&controller, [&controller] { Pause(controller); });
  TutorialGuide::Build(root, controller, *board);
}

}  // namespace

void OpenLevel(World& world, int level) {
  world.Global<GameSceneFlags>().open_level = level;
  world.scenes().Load("game");
}

void AddMapEntry(World& world, MapEntryBuilder build) {
  world.Global<GameSceneFlags>().entries.push_back(std::move(build));
}

void RegisterGameScene(World& world) { world.scenes().Register("game", BuildGameScene); }

void BuildGameScene(World& world) {
  InstallGeneratedArt();
  InstallSpriteSizes(world);
  StartOfflineIfFresh();
  Node* holder = world.CreateNode("LevelController");
  auto* controller = holder->AddComponent<LevelController>();

  std::optional<int> open = world.Global<GameSceneFlags>().open_level;
  world.Global<GameSceneFlags>().open_level.reset();
  if (!open) open = LevelRestart::Take();
  const bool in_level = open && controller->SelectLevel(*open) == LevelLoader::Status::kLoaded;
  if (in_level)
    BuildLevel(*controller, *open);
  else
    BuildMap(world);

  MenuReferences& refs = BuildLevelMenus();
  AnimationEventManager::InstallLevelFlow(*controller, refs, ScreenLink());
  // The continue offer and the shops take over the controller's limit and boost-shop hooks.
  InstallOffers(refs, ScreenLink());
  // The coins shop by its role: the map's, or one over the running level.
  ShopPanel::Install(refs, in_level, ScreenLink());
  // The sound, music and rating switches of the settings and pause menus.
  MenuSettings::Attach(refs.Get(MenuRole::kSettings));
  MenuSettings::Attach(refs.Get(MenuRole::kMenuPause));
  // The account screen opens from the map and from the level's menus.
  InstallAccountScreens(in_level ? &world.Get("GameCanvas") : &world.Get("LevelsMap/CanvasMap"),
                        ScreenLink());
  // The settings menu is the map's: in a level the back button opens the pause menu instead.
  world.Get("CanvasGlobal/SettingsButton").SetActive(!in_level);

  LevelFlowLinks& links = LevelFlowLinks::Current();
  // The level's board is this scene's: a started level reloads "game" with it open.
  links.start_level = [&world](LevelController& c) { OpenLevel(world, c.level()); };
  if (UserData::Retrylevel() == 1) {
    UserData::Retrylevel() = -1;
    // The loading panel covers the first frame of the reopened level.
    const uint64_t built_in = world.time().frame;
    refs.ShowLoadingUntil([&world, built_in] { return world.time().frame > built_in; });
  }

  if (in_level) {
    Music(world).Stop();
    controller->StartGame();
    // The device's back key pauses, as the back button does: leaving goes through the menu,
    // which reports the attempt.
    BackKeyOf(world).Add(controller, [controller] { Pause(*controller); });
    return;
  }
  Music(world).Play("music_map");
}

void RegisterGameScriptVerbs() {
  auto number = [](const std::string& text) -> std::optional<int> {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
  };
  ScriptVerb open;
  open.min_args = open.max_args = 1;
  open.check = [number](const std::vector<std::string>& args) -> std::string {
    const auto level = number(args[1]);
    return level && *level >= 1 && *level <= LevelLoader::kLastLevel ? ""
                                                                     : "not a level: " + args[1];
  };
  open.run = [number](World& world, const std::vector<std::string>& args, double,
                      std::string& failure) {
    if (!world.scenes().Has("game")) {
      failure = "there is no scene \"game\"";
      return ScriptVerb::Outcome::kFail;
    }
    OpenLevel(world, *number(args[1]));
    return ScriptVerb::Outcome::kYield;
  };
  ScriptRunner::RegisterVerb("open_level", std::move(open));

  ScriptVerb map;
  map.run = [](World& world, const std::vector<std::string>&, double, std::string& failure) {
    if (!world.scenes().Has("game")) {
      failure = "there is no scene \"game\"";
      return ScriptVerb::Outcome::kFail;
    }
    world.scenes().Load("game");
    return ScriptVerb::Outcome::kYield;
  };
  ScriptRunner::RegisterVerb("open_map", std::move(map));

  // The menus that no step of a short scenario reaches (the game-over pair) open by name.
  const auto role_named = [](const std::string& name) -> std::optional<MenuRole> {
    for (int r = 0; r < kMenuRoleCount; ++r)
      if (MenuName(static_cast<MenuRole>(r)) == name) return static_cast<MenuRole>(r);
    return std::nullopt;
  };
  ScriptVerb menu;
  menu.min_args = menu.max_args = 1;
  menu.check = [role_named](const std::vector<std::string>& args) -> std::string {
    return role_named(args[1]) ? "" : "not a menu: " + args[1];
  };
  menu.run = [role_named](World&, const std::vector<std::string>& args, double,
                          std::string& failure) {
    MenuReferences* refs = MenuReferences::Instance();
    const MenuRole role = *role_named(args[1]);
    if (!refs || !refs->Menu(role)) {
      failure = "the scene has no menu " + args[1];
      return ScriptVerb::Outcome::kFail;
    }
    refs->Show(role);
    return ScriptVerb::Outcome::kYield;
  };
  ScriptRunner::RegisterVerb("open_menu", std::move(menu));
}

}  // namespace tb
