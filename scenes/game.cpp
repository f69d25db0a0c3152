#include "scenes/game.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "assets/gen/art.h"
#include "assets/gen/theme.h"
#include "engine/audio/sound_player.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/render/sprite_registry.h"
#include "engine/script.h"
#include "engine/tween.h"
#include "engine/ui/back_key.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "kit/boosts/boost_choices.h"
#include "kit/boosts/boost_icon.h"
#include "kit/level/level_controller.h"
#include "kit/level/level_restart.h"
#include "kit/map/level_background.h"
#include "kit/map/level_map.h"
#include "kit/resources/resources_keeper.h"
#include "kit/view/board_view.h"
#include "kit/view/level_hud.h"
#include "net/communication_center.h"
#include "shop/shop_panel.h"

namespace tb {
namespace {

// Carried across one reload of "game".
struct GameSceneFlags {
  std::optional<int> open_level;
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

// --- layout helpers ---

Node* Place(Node* node, Vec2 at, Vec2 size) {
  node->set_local_position({at.x, at.y, 0});
  node->set_size(size);
  return node;
}

Image* AddImage(Node* parent, const std::string& name, const std::string& sprite, Vec2 at,
                Vec2 size, Color color = {}) {
  auto* image = Place(parent->AddChild(name), at, size)->AddComponent<Image>();
  image->set_sprite(sprite);
  image->set_color(color);
  return image;
}

Text* AddLabel(Node* parent, const std::string& name, const std::string& words, int size,
               Color color, Vec2 at, Vec2 rect) {
  auto* text = Place(parent->AddChild(name), at, rect)->AddComponent<Text>();
  text->set_text(words);
  text->set_font_size(size);
  text->set_color(color);
  text->set_bold(true);
  return text;
}

Button* AddButton(Node* parent, const std::string& name, const std::string& sprite,
                  const std::string& label, Vec2 at, Vec2 size) {
  Image* image = AddImage(parent, name, sprite, at, size);
  if (!label.empty())
    AddLabel(&image->node(), "Text", label, theme::kFontButton - 4, theme::kTextLight, {0, 4},
             size);
  return image->node().AddComponent<Button>();
}

void PopIn(World& world, Node* box) {
  box->set_local_scale({0.6f, 0.6f, 1});
  world.tweens().Scale(box, 1.f, 0.3).SetEase(Ease::kOutBack);
}

// A full-screen dimmed layer with a panel box in it, hidden.
Node* AddPopup(World& world, const std::string& name, int order, Vec2 box_size) {
  Node* root = Place(world.CreateNode(name), {0, 0}, {1080, 1920});
  root->AddComponent<Canvas>()->set_sorting_order(order);
  AddImage(root, "Dim", "white", {0, 0}, {1080, 1920}, {0.05f, 0.02f, 0.15f, 0.6f});
  AddImage(root, "Box", "panel", {0, 0}, box_size);
  root->SetActive(false);
  return root;
}

// The player's counters while no player record has arrived: enough to play offline.
void StartOfflineIfFresh() {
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

const char* FailedWord(FailReason reason) {
  switch (reason) {
    case FailReason::kOutOfTime:
      return "Out of time!";
    case FailReason::kBombExploded:
      return "The bomb went off!";
    default:
      return "Out of moves!";
  }
}

// --- the game scene's behaviour ---

class GameScreen : public Component {
 public:
  Ref<LevelController> controller;
  Ref<LevelMap> map;
  Ref<Node> level_start;
  Ref<Node> level_end;
  Ref<Node> failed_word;
  Ref<Image> background;
  int pending_level = 0;

  // The map's selection: the level-start panel.
  void ShowLevelStart(int level) {
    Node* panel = level_start.get();
    LevelController* c = controller.get();
    if (!panel || !c) return;
    const LevelLoader::Status status = c->SelectLevel(level);
    if (status == LevelLoader::Status::kBeyondLastLevel) {
      const std::string text = LevelLoader::StayTunedText();
      LogInfo(text);
      if (CommunicationCenter* hub = CommunicationCenter::Existing()) hub->ShowError(text);
      return;
    }
    if (status != LevelLoader::Status::kLoaded) return;
    pending_level = level;
    Sounds(world()).Play("swish1");
    Node& box = panel->Get("Box");
    box.Get("Title").Require<Text>().set_text("Level " + std::to_string(level));
    const LevelData& data = c->level_data();
    box.Get("Goal").Require<Text>().set_text(
        "Score " + std::to_string(data.stars.front()) + " in " + std::to_string(data.limit) +
        (data.limit_type() == LimitType::kTime ? " seconds" : " moves"));
    if (map) map->set_accepts_clicks(false);
    panel->SetActive(true);
    PopIn(world(), &box);
  }

  void CloseLevelStart() {
    if (Node* panel = level_start.get()) panel->SetActive(false);
    if (map) map->set_accepts_clicks(true);
  }

  void StartLevel(int level) {
    LevelController* c = controller.get();
    if (!c || c->SelectLevel(level) != LevelLoader::Status::kLoaded) return;
    if (background) ApplyBackground(*background, Backgrounds(), level);
    // The chosen pre-level boosts are taken from the stock as the level starts.
    c->pre_level_boosts.Set(this, [] {
      std::vector<BoostType> placed;
      for (const BoostType kind : BoostChoices::Current().ChosenKinds())
        if (ResourcesKeeper::Current().UseBoost(kind)) placed.push_back(kind);
      BoostChoices::Current().ClearChoices();
      return placed;
    });
    c->StartGame();
  }

  void OnState(GameState from, GameState to) {
    LevelController* c = controller.get();
    if (!c) return;
    if (to == GameState::kWin) {
      Sounds(world()).Play("win");
      ResourcesKeeper& keeper = ResourcesKeeper::Current();
      // Offline stand-in for the server's next level: winning the latest reached level opens
      // the one after it.
      if (c->level() == keeper.current_level() && c->level() < LevelLoader::kLastLevel)
        keeper.counts().gameNode = c->level() + 1;
      ShowEnd(true);
    } else if (to == GameState::kGameOver) {
      Sounds(world()).Play("gameover1");
      ShowEnd(false);
    } else if (to == GameState::kPreFailed && c->fail_reason() == FailReason::kOutOfTime) {
      Sounds(world()).Play("timeout");
    } else if (to == GameState::kBombFailed) {
      bool quiet = false;
      for (TimeBomb* bomb : c->time_bombs())
        if (bomb->timer() <= 0) {
          bomb->PlayExplosion(quiet);
          quiet = true;
        }
    }
  }

  void ShowFailedWord(bool shown) {
    Node* word = failed_word.get();
    LevelController* c = controller.get();
    if (!word || !c) return;
    word->SetActive(shown);
    if (!shown) return;
    word->Get("Box/Text").Require<Text>().set_text(FailedWord(c->fail_reason()));
    PopIn(world(), &word->Get("Box"));
  }

  void ShowEnd(bool won) {
    Node* panel = level_end.get();
    LevelController* c = controller.get();
    if (!panel || !c) return;
    Node& box = panel->Get("Box");
    box.Get("Title").Require<Text>().set_text(won ? "Level complete!" : "Level failed");
    box.Get("Score").Require<Text>().set_text("Score " + std::to_string(c->score()));
    box.Get("Word").Require<Text>().set_text(won ? "Well played!" : FailedWord(c->fail_reason()));
    for (int i = 0; i < 3; ++i) {
      Node& star = box.Get("Stars/Star" + std::to_string(i + 1));
      star.Require<Image>().set_sprite(won && i < c->stars() ? "star" : "star_empty");
      star.set_local_scale({0, 0, 1});
      world().tweens().Scale(&star, 1.f, 0.35).SetEase(Ease::kOutBack).SetDelay(0.25 + 0.2 * i);
    }
    box.Get("Next").SetActive(won);
    box.Get("Retry").SetActive(!won);
    panel->SetActive(true);
    PopIn(world(), &box);
  }

  void Retry() {
    if (LevelController* c = controller.get()) LevelRestart::Create(c->level());
    world().scenes().Load("game");
  }
};

void BuildMapTop(Node* canvas) {
  struct Chip {
    const char* name;
    const char* icon;
    Vec2 icon_size;
    int value;
    float x;
  };
  ResourceCounts& c = ResourcesKeeper::Current().counts();
  const Chip chips[] = {{"Lifes", "heart", {96, 96}, c.heartNum, -380},
                        {"GemsNum", "glodcoin", {96, 96}, c.coin, -125},
                        {"Golds", "goldbar", {110, 82}, c.balance, 130},
                        {"Level", "star", {90, 90}, c.gameNode, 385}};
  Node* bar = Place(canvas->AddChild("MapTop"), {0, 870}, {1080, 120});
  AddImage(bar, "Back", "white", {0, 0}, {1080, 150}, {0.1f, 0.05f, 0.3f, 0.55f});
  for (const Chip& chip : chips) {
    Image* back = AddImage(bar, std::string(chip.name) + "Chip", "panel_inset", {chip.x, 0},
                           {240, 84}, {0.1f, 0.05f, 0.3f, 0.5f});
    AddImage(&back->node(), "Icon", chip.icon, {-100, 4}, chip.icon_size);
    // Named as the counter labels are, so the label updater finds them.
    AddLabel(bar, chip.name, std::to_string(chip.value), theme::kFontBody, theme::kTextLight,
             {chip.x + 25, 0}, {160, 80});
  }
}

void BuildLevelStart(World& world, GameScreen& screen) {
  Node* panel = AddPopup(world, "LevelStart", 20, {860, 900});
  Node& box = panel->Get("Box");
  AddImage(&box, "Header", "panel_header", {0, 420}, {600, 130});
  AddLabel(&box, "Title", "Level", theme::kFontTitle, theme::kTextLight, {0, 428}, {560, 100});
  AddLabel(&box, "Goal", "", theme::kFontBody, theme::kTextDark, {0, 250}, {780, 80});
  AddLabel(&box, "Choose", "Boosts for this level", theme::kFontSmall, theme::kTextMuted, {0, 130},
           {780, 60});
  Node* boosts = Place(box.AddChild("Boosts"), {0, -10}, {700, 170});
  const BoostType kinds[] = {BoostType::kMulticolorCandy, BoostType::kStripes,
                             BoostType::kMarmalade};
  for (int i = 0; i < 3; ++i)
    BoostIcon::Build(boosts, kinds[i], BoostIcon::Role::kPreLevel, {-220.f + 220 * i, 0});
  Button* play = AddButton(&box, "Play", "button_green", "Play", {0, -290}, {460, 150});
  play->on_click().AddListener(&screen, [&screen] {
    Sounds(screen.world()).Play("click");
    OpenLevel(screen.world(), screen.pending_level);
  });
  Button* close = AddButton(&box, "Close", "button_close", "", {385, 400}, {100, 100});
  close->on_click().AddListener(&screen, [&screen] { screen.CloseLevelStart(); });
  screen.level_start = panel;
}

void BuildLevelEnd(World& world, GameScreen& screen) {
  Node* panel = AddPopup(world, "LevelEnd", 30, {860, 980});
  Node& box = panel->Get("Box");
  AddImage(&box, "Header", "panel_header", {0, 460}, {640, 130});
  AddLabel(&box, "Title", "", theme::kFontTitle - 4, theme::kTextLight, {0, 468}, {620, 100});
  Node* stars = Place(box.AddChild("Stars"), {0, 250}, {600, 200});
  for (int i = 0; i < 3; ++i)
    AddImage(stars, "Star" + std::to_string(i + 1), "star_empty",
             {-200.f + 200 * i, i == 1 ? 30.f : 0.f}, {170, 170});
  AddLabel(&box, "Score", "", theme::kFontTitle, theme::kRibbonDark, {0, 60}, {780, 100});
  AddLabel(&box, "Word", "", theme::kFontBody, theme::kTextDark, {0, -40}, {780, 80});
  Button* next = AddButton(&box, "Next", "button_green", "Next", {0, -250}, {460, 150});
  next->on_click().AddListener(&screen, [&screen] { screen.world().scenes().Load("game"); });
  Button* retry = AddButton(&box, "Retry", "button_yellow", "Retry", {0, -250}, {460, 150});
  retry->on_click().AddListener(&screen, [&screen] { screen.Retry(); });
  Button* to_map = AddButton(&box, "Map", "button_blue", "Map", {0, -410}, {360, 120});
  to_map->on_click().AddListener(&screen, [&screen] { screen.world().scenes().Load("game"); });
  screen.level_end = panel;
}

void BuildFailedWord(World& world, GameScreen& screen) {
  Node* root = Place(world.CreateNode("FailedWord"), {0, 0}, {1080, 1920});
  root->AddComponent<Canvas>()->set_sorting_order(25);
  Image* box = AddImage(root, "Box", "panel_header", {0, 0}, {900, 200});
  box->set_raycast_target(false);
  AddLabel(&box->node(), "Text", "", theme::kFontTitle, theme::kTextLight, {0, 8}, {860, 150});
  root->SetActive(false);
  screen.failed_word = root;
}

void BuildMap(Node* canvas, GameScreen& screen) {
  LevelMap* map = LevelMap::Build(canvas, {0, -60}, {1080, 1680});
  map->level_selected.Set(&screen, [&screen](int level) { screen.ShowLevelStart(level); });
  screen.map = map;
  BuildMapTop(canvas);
  ShopPanel::BuildOnMap(canvas);
  // The map's own start: the latest reached level, whichever node is in view.
  Button* play = AddButton(canvas, "Play", "button_yellow", "Play", {0, -830}, {520, 160});
  play->on_click().AddListener(&screen, [&screen] {
    Sounds(screen.world()).Play("click");
    // The player's own level, not the map's last node: beyond the last level nothing opens.
    if (LevelMap* m = screen.map.get(); m && m->accepts_clicks())
      m->SelectLevel(std::max(1, ResourcesKeeper::Current().current_level()));
  });
}

void BuildLevel(Node* canvas, GameScreen& screen, LevelController& controller) {
  Node* level = Place(canvas->AddChild("Level"), {0, 0}, {1080, 1920});
  LevelHud::Build(level, controller, {0, 730});
  BoardView::Build(level, controller, {0, -30});
  Node* boosts = Place(level->AddChild("Boosts"), {0, -770}, {1000, 170});
  const BoostType kinds[] = {
      controller.limit_type() == LimitType::kTime ? BoostType::kExtraTime : BoostType::kExtraMoves,
      BoostType::kBomb, BoostType::kExplodeArea, BoostType::kFreeMove};
  for (int i = 0; i < 4; ++i)
    BoostIcon::Build(boosts, kinds[i], BoostIcon::Role::kInPlay, {-330.f + 220 * i, 0});
  Button* back = AddButton(level, "Back", "button_round_blue", "", {-460, 880}, {110, 110});
  AddImage(&back->node(), "Icon", "icon_back", {0, 0}, {60, 60});
  back->on_click().AddListener(&screen, [&screen] { screen.world().scenes().Load("game"); });
}

}  // namespace

void OpenLevel(World& world, int level) {
  world.Global<GameSceneFlags>().open_level = level;
  world.scenes().Load("game");
}

void RegisterGameScene(World& world) { world.scenes().Register("game", BuildGameScene); }

void BuildGameScene(World& world) {
  InstallGeneratedArt();
  InstallSpriteSizes(world);
  StartOfflineIfFresh();
  Node* canvas = Place(world.CreateNode("GameCanvas"), {0, 0}, {1080, 1920});
  canvas->AddComponent<Canvas>();
  auto* screen = canvas->AddComponent<GameScreen>();
  Image* background = AddImage(canvas, "Background", "background", {0, 0}, {1080, 1920});
  background->set_raycast_target(false);
  screen->background = background;
  ApplyBackground(*background, Backgrounds(), LevelMap::ReachedLevel());
  Node* holder = world.CreateNode("LevelController");
  auto* controller = holder->AddComponent<LevelController>();
  screen->controller = controller;
  controller->state_changed.Add(
      screen, [screen](GameState from, GameState to) { screen->OnState(from, to); });
  controller->failed_word.Add(screen, [screen](bool shown) { screen->ShowFailedWord(shown); });
  BuildFailedWord(world, *screen);
  BuildLevelEnd(world, *screen);

  std::optional<int> open = world.Global<GameSceneFlags>().open_level;
  world.Global<GameSceneFlags>().open_level.reset();
  if (!open) open = LevelRestart::Take();
  if (open && controller->SelectLevel(*open) == LevelLoader::Status::kLoaded) {
    Music(world).Stop();
    screen->StartLevel(*open);
    BuildLevel(canvas, *screen, *controller);
    BackKeyOf(world).Add(screen, [&world] { world.scenes().Load("game"); });
    return;
  }
  Music(world).Play("music_map");
  BuildMap(canvas, *screen);
  BuildLevelStart(world, *screen);
  BackKeyOf(world).Add(screen, [screen] { screen->CloseLevelStart(); });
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
}

}  // namespace tb
