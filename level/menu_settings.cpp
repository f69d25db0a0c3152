/*
 * Runs the sound and music switches and the other buttons of the menus it is attached to. A
 * switch's state lives in three places, the stored setting, the mixer's volume and the button's
 * picture. ApplyStored carries stored values to the mixers at install, PrepareSwitches fills in
 * missing ones and draws the pictures when a menu is enabled, and Toggle changes all three on a
 * press. Buttons are bound by path in OnCreate, and closing goes through MenuReferences when the
 * menu is registered there.
 */
#include "level/menu_settings.h"

#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/sound_player.h"
#include "engine/config.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "engine/ui/back_key.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/world.h"
#include "kit/menus/menu_references.h"
#include "kit/sound/sound_bank.h"

namespace tb {
namespace {

// The volume names are mixer parameters, separate from the setting keys kSound and kMusic that the
// Channel tables pair them with.
constexpr char kSoundVolume[] = "SoundVolume";
constexpr char kMusicVolume[] = "MusicVolume";
constexpr char kSettingsMenu[] = "Settings";
constexpr char kSettingsButton[] = "SettingsButton";

// The flag has to agree with the parameter: kMusicVolume goes with true, kSoundVolume with false.
AudioMixer& MixerOf(World& world, bool music) {
  return music ? Music(world).mixer() : Sounds(world).mixer();
}

// A stored value from an older or damaged file: anything above 0 counts as on, the rest off,
// so the mixer only ever gets one of the two volumes.
int Volume(int stored) { return stored > 0 ? MenuSettings::kOn : MenuSettings::kOff; }

// The picture of the switch button itself (the marker's parent).
Image* SwitchPicture(Node& marker) {
  // Without a parent, or an Image on it, there is no picture to change and ShowSwitch moves only
  // the marker.
  Node* button = marker.parent();
  return button ? button->GetComponent<Image>() : nullptr;
}

// The marker is the sign for off: it is active while the channel is off, and the button's own
// picture is drawn while it is on. Toggle reads the state back from the marker, so a change of
// volume that skips this call would make the next press go the wrong way.
void ShowSwitch(Node& marker, bool on) {
  marker.SetActive(!on);
  if (Image* picture = SwitchPicture(marker)) picture->set_enabled(on);
}

// The settings button beside the settings menu, on the menus' canvas.
Node* SettingsButtonBeside(Node& menu) {
  return menu.parent() ? menu.parent()->FindChild(kSettingsButton) : nullptr;
}

// A path the menu lacks is passed over, so menus with different sets of buttons can share
// OnCreate. A node that is found must carry a Button.
void Bind(Node& menu, const char* path, Component* owner, std::function<void()> action) {
  if (Node* button = menu.Find(path))
    button->Require<Button>().on_click().AddListener(owner, std::move(action));
}

}  // namespace

MenuSettingsConfig& MenuSettingsConfig::Current() {
  return World::Current().Global<MenuSettingsConfig>();
}

void MenuSettings::Install(World& world, const Config& config) {
  // The address goes to the config of World::Current(), the volumes to the world passed in, so
  // this expects both to be the same world.
  MenuSettingsConfig::Current().rating_url = config.Get("rating_url");
  ApplyStored(world);
}

void MenuSettings::ApplyStored(World& world) {
  const Settings& settings = world.settings();
  struct Channel {
    const char* key;
    const char* parameter;
    bool music;
  };
  for (const Channel& c : {Channel{.key = kSound, .parameter = kSoundVolume, .music = false},
                           Channel{.key = kMusic, .parameter = kMusicVolume, .music = true}}) {
    // A channel without a stored value keeps the volume its mixer already has, until
    // PrepareSwitches stores the default.
    if (!settings.HasKey(c.key)) continue;
    MixerOf(world, c.music)
        .SetFloat(c.parameter, static_cast<float>(Volume(settings.GetInt(c.key))));
  }
}

MenuSettings* MenuSettings::Attach(Node& menu) { return menu.AddComponent<MenuSettings>(); }

void MenuSettings::OnCreate() {
  Node& menu = node();
  for (const char* name : {kSound, kMusic}) {
    Node& marker = menu.Get(std::string(name) + "/Image");
    Ref<Node> marker_ref = &marker;
    // This compares pointers, not text, which works because name is taken from these very
    // constants in the loop's list.
    const bool music = name == kMusic;
    // The listener holds a Ref and tests it, so a press after the marker is gone does nothing.
    menu.Get(name).Require<Button>().on_click().AddListener(this, [this, marker_ref, music] {
      if (Node* m = marker_ref.get()) music ? MusicOff(*m) : SoundOff(*m);
    });
  }
  Bind(menu, "Image/Rate", this, [this] { GoRate(); });
  Bind(menu, "Image/Language", this, [] { ChangeLanguage(); });
  // The cross, the quit button and the settings button below are wired only for the menu named
  // Settings; the switches, rating and language above serve other menus as well.
  if (menu.name() != kSettingsMenu) return;
  // Leaving the settings menu only closes it, by its cross or the back key; quitting the game is
  // its own button's.
  Bind(menu, "Image/Close", this, [this] {
    SoundBank::PlayClick();
    CloseMenu(node());
  });
  Bind(menu, "Image/Quit", this, [this] { world().Quit(); });
  if (Node* button = SettingsButtonBeside(menu)) {
    Ref<Node> self = &menu;
    button->Require<Button>().on_click().AddListener(this, [self] {
      SoundBank::PlayClick();
      MenuReferences* refs = MenuReferences::Instance();
      // Only the menu registered for the role is shown through MenuReferences. A settings menu
      // that is not registered is switched on directly, or the press would open a different one or
      // none.
      if (refs && refs->Menu(MenuRole::kSettings) == self.get()) {
        refs->Show(MenuRole::kSettings);
      } else if (Node* m = self.get()) {
        m->SetActive(true);
      }
    });
  }
}

void MenuSettings::OnEnable() {
  PrepareSwitches();
  ShowGear(false);
}

void MenuSettings::OnDisable() {
  // A menu whose video offer was hidden while it was open shows it again next time.
  if (Node* video = node().Find("Image/Video")) video->SetActive(true);
  ShowGear(true);
}

void MenuSettings::ShowGear(bool shown) {
  // The settings button's gear is off while its own menu is open, and back once it closes.
  if (node().name() != kSettingsMenu) return;
  // Only the gear's Image is disabled; its node and the button around it stay active.
  if (Node* button = SettingsButtonBeside(node()))
    if (Node* gear = button->FindChild("Image"))
      if (Image* image = gear->GetComponent<Image>()) image->set_enabled(shown);
}

void MenuSettings::PrepareSwitches() {
  Settings& settings = world().settings();
  struct Channel {
    const char* key;
    const char* parameter;
    bool music;
  };
  for (const Channel& c : {Channel{.key = kSound, .parameter = kSoundVolume, .music = false},
                           Channel{.key = kMusic, .parameter = kMusicVolume, .music = true}}) {
    Node& marker = node().Get(std::string(c.key) + "/Image");
    // On the first run both channels start on: the mixer and the setting get kOn together, so the
    // picture drawn below agrees with what is heard.
    if (!settings.HasKey(c.key)) {
      MixerOf(world(), c.music).SetFloat(c.parameter, kOn);
      settings.SetInt(c.key, kOn);
    }
    ShowSwitch(marker, settings.GetInt(c.key) > 0);
  }
}

void MenuSettings::SoundOff(Node& marker) { Toggle(marker, kSound, kSoundVolume, false); }
void MenuSettings::MusicOff(Node& marker) { Toggle(marker, kMusic, kMusicVolume, true); }

void MenuSettings::Toggle(Node& marker, const char* key, const char* parameter, bool music) {
  // An active marker means the channel was off, so this press turns it on: the mixer gets kOn, the
  // marker is hidden and the stored value follows.
  const bool was_off = marker.active_self();
  AudioMixer& mixer = MixerOf(world(), music);
  mixer.SetFloat(parameter, static_cast<float>(was_off ? kOn : kOff));
  ShowSwitch(marker, was_off);
  // Preset to the requested volume, so that value is stored if GetFloat leaves the variable alone.
  // Rounding matters because settings hold whole numbers: cutting 0.9999 would store 0, which
  // reads back as off.
  float now = was_off ? kOn : kOff;
  mixer.GetFloat(parameter, now);
  Settings& settings = world().settings();
  settings.SetInt(key, static_cast<int>(std::lround(now)));
  settings.Save();
}

void MenuSettings::GoRate() {
  const std::string& url = MenuSettingsConfig::Current().rating_url;
  // OpenUrl itself refuses anything but http and https.
  if (url.empty() || !world().platform().OpenUrl(url))
    LogWarn("MenuSettings: the rating address cannot be opened: \"" + url + "\"");
  Settings& settings = world().settings();
  settings.SetInt(kRated, 1);
  settings.Save();
  CloseMenu(node());
}

void MenuSettings::CloseMenu(Node& menu) {
  MenuReferences* refs = MenuReferences::Instance();
  if (refs && refs->IsMenu(&menu)) {
    // MenuReferences is asked here by role, not by node, so the roles are searched for this menu.
    // There is no break: a node that fills two roles is hidden for both.
    for (int r = 0; r < kMenuRoleCount; ++r) {
      const auto role = static_cast<MenuRole>(r);
      if (refs->Menu(role) == &menu) refs->Hide(role);
    }
  } else {
    menu.SetActive(false);
  }
}

void MenuSettings::ShowInfo(World& world) {
  // Without a registered boost info menu, the panel is looked up by its path under CanvasGlobal
  // instead.
  if (MenuReferences* refs = MenuReferences::Instance(); refs && refs->Menu(MenuRole::kBoostInfo)) {
    refs->Show(MenuRole::kBoostInfo);
    return;
  }
  world.Get("CanvasGlobal/BoostInfo").SetActive(true);
}

void MenuSettings::ClosePanel(Node& obj) { obj.SetActive(false); }

void MenuSettings::ChangeLanguage() {
  MenuReferences* refs = MenuReferences::Instance();
  if (!refs || !refs->Menu(MenuRole::kLanguagePanel)) {
    LogWarn("MenuSettings: the scene has no language panel");
    return;
  }
  // Over the menu, which stays: once the language is chosen the player is back where they were
  // (the pause menu, from which the level resumes).
  refs->Show(MenuRole::kLanguagePanel);
}

void MenuSettings::Info(Node& menu) {
  if (MenuReferences* refs = MenuReferences::Instance()) {
    if (Node* tutorials = refs->tutorials()) {
      // Off and on again, so that tutorials which are already active start afresh; switching on
      // alone would change nothing for them.
      tutorials->SetActive(false);
      tutorials->SetActive(true);
    }
  }
  CloseMenu(menu);
}

void MenuSettings::ClickAccountButton(World& world) {
  if (MenuReferences* refs = MenuReferences::Instance()) refs->Show(MenuRole::kAccount);
  // The level's canvas is optional: in a scene without one, only the account menu is shown.
  if (Node* level = world.Find("LevelCanvas")) level->SetActive(false);
}

}  // namespace tb
