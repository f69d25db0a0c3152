// The settings and pause menus' switches, their stored volumes and the rating link, on the kit's
// real menu layouts.
#include "level/menu_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/sound_player.h"
#include "engine/clock.h"
#include "engine/config.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "engine/ui/image.h"
#include "engine/world.h"
#include "kit/level/level_controller.h"
#include "kit/level/tutorial.h"
#include "kit/menus/level_menus.h"
#include "kit/menus/menu_references.h"
#include "kit/ui/layout.h"
#include "scenes/game.h"
#include "tests/harness/game_fixture.h"
#include "tests/harness/temp_dir.h"

namespace tb::testing {
namespace {

// The .test domain is reserved for testing, so this address can belong to no real site.
constexpr char kRating[] = "https://ratings.test/tilebloom";

// The menus' canvas with the settings and pause menus, each with its MenuSettings.
MenuReferences& BuildMenus(World& world, const std::string& rating_url = kRating) {
  // Registration comes first because refs->Get(role) below has to find each menu before
  // MenuSettings can be attached to it. The rating address reaches MenuSettings through the Config
  // given to Install, which lets a test install another one later.
  Node* canvas = ui::CanvasRoot("CanvasGlobal");
  auto* refs = canvas->AddComponent<MenuReferences>();
  refs->Register(MenuRole::kSettings, BuildSettings(canvas));
  refs->Register(MenuRole::kMenuPause, BuildMenuPause(canvas));
  BuildSettingsButton(canvas);
  MenuSettings::Attach(refs->Get(MenuRole::kSettings));
  MenuSettings::Attach(refs->Get(MenuRole::kMenuPause));
  MenuSettings::Install(world, Config({{"rating_url", rating_url}}));
  return *refs;
}

// An empty optional equals no number, so a mixer without the parameter fails the comparisons below
// instead of passing as some default volume.
std::optional<float> Volume(World& world, bool music) {
  return music ? Music(world).mixer().Get("MusicVolume") : Sounds(world).mixer().Get("SoundVolume");
}

class MenuSettingsTest : public GameTest {
 protected:
  // The base class has already built world_ when BuildMenus uses it here. The frame lets the new
  // menus settle before the first test step.
  MenuSettingsTest() : refs_(BuildMenus(world_)) { Frame(); }

  void Open(MenuRole role) {
    refs_.Show(role);
    Frame();
  }
  void CloseAll() {
    refs_.HideAllMenus();
    Frame();
  }
  // The sign for "off" is a child named Image under the switch, such as
  // CanvasGlobal/Settings/Sound/Image. When it is visible, the channel is off.
  bool SwitchOff(const char* menu, const char* channel) {
    return Visible(std::string(menu) + "/" + channel + "/Image");
  }
  // Reads the enabled flag of the Image component, not whether the node is visible: the settings
  // button is turned off by its picture while its node may stay active.
  bool Gear() { return world_.Get("CanvasGlobal/SettingsButton/Image").Require<Image>().enabled(); }

  MenuReferences& refs_;
};

TEST_F(MenuSettingsTest, AFreshInstallStoresBothChannelsOnAndShowsThemOn) {
  // No key may exist before the menu first opens. The reads after it fall back to 0, so a result
  // of 1 proves that the value was really stored.
  EXPECT_FALSE(settings().HasKey(MenuSettings::kSound));
  Open(MenuRole::kSettings);
  EXPECT_EQ(settings().GetInt(MenuSettings::kSound, 0), 1);
  EXPECT_EQ(settings().GetInt(MenuSettings::kMusic, 0), 1);
  for (const char* channel : {"Sound", "Music"}) {
    EXPECT_FALSE(SwitchOff("CanvasGlobal/Settings", channel)) << channel;
    EXPECT_TRUE(
        world_.Get(std::string("CanvasGlobal/Settings/") + channel).Require<Image>().enabled());
  }
}

// The channel name serves both as the settings key and as the switch's node name in both menus,
// while music picks the mixer that Volume reads. Changing one name without the others would make a
// case look at the wrong channel.
struct ChannelCase {
  const char* channel;
  const char* other;
  bool music;
};
// GoogleTest finds this overload by argument lookup and prints the channel name for a failing case
// instead of the struct's raw bytes.
void PrintTo(const ChannelCase& c, std::ostream* os) { *os << c.channel; }

class ChannelTest : public MenuSettingsTest, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(ChannelTest, ASwitchTurnsItsChannelOffAndOnAtOnceAndBothMenusShowIt) {
  const ChannelCase& c = GetParam();
  Open(MenuRole::kSettings);
  Tap(std::string("CanvasGlobal/Settings/") + c.channel);
  // The stored number is also the mixer volume: 1 for on and -80 for off. The fallback of 0 is
  // neither, so a missing key cannot pass for either state.
  EXPECT_EQ(settings().GetInt(c.channel, 0), -80);
  EXPECT_EQ(Volume(world_, c.music), -80.f) << "the mixer follows at once";
  EXPECT_EQ(Volume(world_, !c.music), 1.f) << "the other channel is untouched";
  EXPECT_EQ(settings().GetInt(c.other, 0), 1);
  EXPECT_TRUE(SwitchOff("CanvasGlobal/Settings", c.channel));
  EXPECT_FALSE(Gear()) << "off while its menu is open";

  CloseAll();
  EXPECT_TRUE(Gear()) << "back once the menu closed, whatever was switched";
  Open(MenuRole::kMenuPause);
  EXPECT_TRUE(SwitchOff("CanvasGlobal/MenuPause", c.channel)) << "the pause menu reads it too";
  EXPECT_FALSE(SwitchOff("CanvasGlobal/MenuPause", c.other));

  // Off, the switch still takes a tap: the player can turn the channel back on.
  Tap(std::string("CanvasGlobal/MenuPause/") + c.channel);
  // This tap is made in the pause menu on a channel switched off in the settings menu, so both
  // menus must work on the same stored value and mixer.
  EXPECT_EQ(settings().GetInt(c.channel, 0), 1);
  EXPECT_EQ(Volume(world_, c.music), 1.f);
  EXPECT_FALSE(SwitchOff("CanvasGlobal/MenuPause", c.channel));
  EXPECT_TRUE(Gear()) << "the pause menu's switches leave the settings button alone";
}

INSTANTIATE_TEST_SUITE_P(
    Channels, ChannelTest,
    ::testing::Values(ChannelCase{.channel = "Sound", .other = "Music", .music = false},
                      ChannelCase{.channel = "Music", .other = "Sound", .music = true}),
    [](const auto& info) { return std::string(info.param.channel); });

TEST_F(MenuSettingsTest, TheSettingsButtonOpensTheMenuAndEachWayOutDoesWhatItSays) {
  // A language panel for the language button to open.
  Node* language = ui::Screen(&world_.Get("CanvasGlobal"), "LanguagePanel");
  language->SetActive(false);
  refs_.Register(MenuRole::kLanguagePanel, language);
  enum class Out { kClose, kBack, kLanguage, kQuit };
  struct Case {
    Out out;
    bool quits;
    bool language;
  };
  // Quit has to stay last: nothing in the loop clears quit_requested, and the other rows expect it
  // to be false.
  const Case cases[] = {{.out = Out::kClose, .quits = false, .language = false},
                        {.out = Out::kBack, .quits = false, .language = false},
                        {.out = Out::kLanguage, .quits = false, .language = true},
                        {.out = Out::kQuit, .quits = true, .language = false}};
  for (const Case& c : cases) {
    // The trace shows the enum's number, so a failure marked 2 belongs to kLanguage and one marked
    // 3 to kQuit.
    SCOPED_TRACE(static_cast<int>(c.out));
    Tap("CanvasGlobal/SettingsButton");
    ASSERT_TRUE(refs_.IsShown(MenuRole::kSettings));
    switch (c.out) {
      case Out::kClose:
        Tap("CanvasGlobal/Settings/Image/Close");
        break;
      case Out::kBack:
        Back();
        break;
      case Out::kLanguage:
        Tap("CanvasGlobal/Settings/Image/Language");
        break;
      case Out::kQuit:
        Tap("CanvasGlobal/Settings/Image/Quit");
        break;
    }
    EXPECT_EQ(world_.quit_requested(), c.quits);
    // The language choice lies over the menu, which waits beneath.
    EXPECT_EQ(refs_.IsShown(MenuRole::kSettings), c.quits || c.language);
    EXPECT_EQ(Visible("CanvasGlobal/LanguagePanel"), c.language);
    // The gear returns only when the settings menu has closed. Quit and Language both leave that
    // menu open, so the gear stays off in those two rounds.
    EXPECT_EQ(Gear(), !c.quits && !c.language);
    // This must hide the language panel as well as the settings menu, because the Quit round that
    // follows the Language round expects no panel on screen.
    refs_.HideAllMenus();
    Frame();
  }
}

TEST_F(MenuSettingsTest, EachMenusLanguageButtonOpensTheLanguageChoiceOverTheMenu) {
  // Here the panel is a canvas root of its own, not a screen inside CanvasGlobal as in the test
  // above. The buttons must reach it through its registered role, wherever it lies in the tree.
  Node* language = ui::CanvasRoot("LanguagePanel");
  language->SetActive(false);
  refs_.Register(MenuRole::kLanguagePanel, language);
  for (const auto& [role, path] : {std::pair{MenuRole::kSettings, "CanvasGlobal/Settings"},
                                   std::pair{MenuRole::kMenuPause, "CanvasGlobal/MenuPause"}}) {
    SCOPED_TRACE(path);
    Open(role);
    Tap(std::string(path) + "/Image/Language");
    EXPECT_TRUE(language->active_self());
    EXPECT_TRUE(refs_.Get(role).active_self()) << "the menu waits beneath the choice";
    language->SetActive(false);
    CloseAll();
  }
}

TEST_F(MenuSettingsTest, RatingOpensTheBuildsAddressRemembersItAndClosesTheMenu) {
  // The second round taps Rate when the rated mark is already stored. The address must open again,
  // which is why two entries are expected at the end.
  for (int round = 0; round < 2; ++round) {
    Open(MenuRole::kSettings);
    Tap("CanvasGlobal/Settings/Image/Rate");
    EXPECT_EQ(settings().GetInt(MenuSettings::kRated, 0), 1);
    EXPECT_FALSE(refs_.IsShown(MenuRole::kSettings));
  }
  EXPECT_EQ(platform().opened_urls(), (std::vector<std::string>{kRating, kRating}));
}

TEST_F(MenuSettingsTest, ARatingAddressThatIsNotAWebAddressIsNotOpened) {
  // Installing again replaces the address that the fixture installed. Only the opening is refused:
  // the tap still closes the menu.
  MenuSettings::Install(
      world_, Config(std::map<std::string, std::string>{{"rating_url", "file:///etc/passwd"}}));
  Open(MenuRole::kSettings);
  Tap("CanvasGlobal/Settings/Image/Rate");
  EXPECT_TRUE(platform().opened_urls().empty());
  EXPECT_FALSE(refs_.IsShown(MenuRole::kSettings));
}

// The scene "game" offline: the map has the settings menu, a level the pause menu.
class MenuSettingsInScene : public GameTest {
 protected:
  MenuSettingsInScene() {
    // The level flow as a player who has seen the tutorials (kit/level/tutorial.h).
    MarkAllTutorialsSeen(world_.settings());
    // The scene has to be registered before Load can find it by its name.
    RegisterGameScene(world_);
    world_.scenes().Load("game");
    Frame();
  }
};

TEST_F(MenuSettingsInScene, TheMapShowsTheSettingsButtonAndALevelItsPauseMenuInstead) {
  ASSERT_TRUE(Visible("CanvasGlobal/SettingsButton"));
  Tap("CanvasGlobal/SettingsButton");
  ASSERT_TRUE(AdvanceUntil([&] { return Visible("CanvasGlobal/Settings/Image/Close"); }, 1));
  EXPECT_TRUE(Visible("CanvasGlobal/Settings/Sound"));
  // The language choice lies over the menu and takes its taps; the menu waits beneath.
  Tap("CanvasGlobal/Settings/Image/Language");
  Tap("LevelsMap/CanvasMap/LanguagePanel/Panel/button1Line");
  EXPECT_EQ(settings().GetString("Language"), "Ch");
  Tap("LevelsMap/CanvasMap/LanguagePanel/Panel/Close");
  Tap("CanvasGlobal/Settings/Image/Close");
  Frame();
  EXPECT_FALSE(Visible("CanvasGlobal/Settings"));
  // Language and Close were both tapped on the way here, and neither may count as quitting the
  // game.
  EXPECT_FALSE(world_.quit_requested());

  OpenLevel(world_, 1);
  Frame();
  ASSERT_TRUE(AdvanceUntil(
      [] { return LevelController::Instance()->game_state() == GameState::kPlaying; }, 5));
  // The level's back button sits where the settings button does.
  EXPECT_FALSE(Visible("CanvasGlobal/SettingsButton"));
  Tap("GameCanvas/Level/Back");
  ASSERT_TRUE(AdvanceUntil([&] { return Visible("CanvasGlobal/MenuPause/Sound"); }, 1));
  EXPECT_TRUE(Visible("CanvasGlobal/MenuPause/Music"));
  Tap("CanvasGlobal/MenuPause/Image/Language");
  // The level has a language panel of its own under GameCanvas, apart from the map's under
  // LevelsMap. The second line is chosen because it stores "En": the "Ch" left by the map's panel
  // cannot satisfy the check.
  Tap("GameCanvas/LanguagePanel/Panel/button2Line");
  EXPECT_EQ(settings().GetString("Language"), "En");
  Tap("GameCanvas/LanguagePanel/Panel/Close");
  // Back in the pause menu, the player resumes.
  Tap("CanvasGlobal/MenuPause/Image/Play");
  ASSERT_TRUE(AdvanceUntil(
      [] { return LevelController::Instance()->game_state() == GameState::kPlaying; }, 2));
}

// Two runs of the game over one settings file.
TEST(MenuSettingsRestart, TheSwitchesAndTheMixersKeepTheirStateInTheNextRun) {
  // Declared first and so destroyed last, the directory outlives both runs and the settings file
  // they open in it.
  TempDir dir;
  const std::string file = dir / "settings.sqlite";
  // Members are built in the order of their declaration, so clock must stand before world, which
  // is constructed from it. The settings file is set before BuildMenus, so that the menus and
  // mixers start from the stored values.
  struct Run {
    explicit Run(const std::string& file) : world(clock) {
      world.set_settings(OpenSettingsFile(file));
      refs = &BuildMenus(world);
    }
    ManualClock clock;
    World world;
    MenuReferences* refs = nullptr;
  };
  {
    // The inner block ends the first run and destroys its world before the second run opens the
    // same file.
    Run first(file);
    first.refs->Show(MenuRole::kSettings);
    first.world.Step();
    Node& menu = first.refs->Get(MenuRole::kSettings);
    // Calls the switch's handler directly, without a tap. Only the sound is turned off, so the
    // second run can show that each channel is stored by itself: -80 for sound, 1 for music.
    menu.Require<MenuSettings>().SoundOff(menu.Get("Sound/Image"));
  }
  Run second(file);
  // Both volumes are read before any menu is shown or a frame is stepped, so they must have been
  // applied while the menus were being built.
  EXPECT_EQ(Volume(second.world, false), -80.f) << "the mixer takes the stored volume at start";
  EXPECT_EQ(Volume(second.world, true), 1.f);
  second.refs->Show(MenuRole::kSettings);
  second.world.Step();
  Node& menu = second.refs->Get(MenuRole::kSettings);
  EXPECT_TRUE(menu.Get("Sound/Image").active_in_hierarchy());
  EXPECT_FALSE(menu.Get("Music/Image").active_in_hierarchy());
}

}  // namespace
}  // namespace tb::testing
