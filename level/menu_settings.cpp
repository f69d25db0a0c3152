/*
 * Keeps the sound and music switches, their stored volumes and the two players' mixers in step,
 * and holds small actions that several menus share. Install passes the stored volumes to the
 * mixers at the start of a run; after that a press on a switch goes through Toggle, which changes
 * the mixer first and then stores what the mixer reports. PrepareSwitches redraws both switches
 * from the settings when the menu is enabled. Closing goes through CloseMenu, which hides a
 * registered menu by its role and deactivates other nodes directly.
 */
#include "level/menu_settings.h"

#include <cmath>
#include <string>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/sound_player.h"
#include "engine/config.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/world.h"
#include "kit/menus/menu_references.h"

namespace tb {
namespace {

constexpr char kSoundVolume[] = "SoundVolume";
constexpr char kMusicVolume[] = "MusicVolume";
constexpr char kSettingsButtonImage[] = "CanvasGlobal/SettingsButton/Image";

AudioMixer& MixerOf(World& world, bool music) {
  return music ? Music(world).mixer() : Sounds(world).mixer();
}

// A stored value from an older or damaged file: anything above 0 counts as on, the rest off,
// so the mixer only ever gets one of the two volumes.
int Volume(int stored) { return stored > 0 ? MenuSettings::kOn : MenuSettings::kOff; }

// The picture of the switch button itself (the marker's parent).
Image* SwitchPicture(Node& marker) {
  Node* button = marker.parent();
  return button ? button->GetComponent<Image>() : nullptr;
}

// The marker stands for off and the picture of the button above it for on, so one of the two shows
// at a time. Toggle later reads the marker's active flag as the state of the switch.
void ShowSwitch(Node& marker, bool on) {
  marker.SetActive(!on);
  if (Image* picture = SwitchPicture(marker)) picture->set_enabled(on);
}

}  // namespace

// Install and GoRate share this instance. Before Install has run the address is empty, which
// GoRate treats as one that cannot be opened.
MenuSettingsConfig& MenuSettingsConfig::Current() {
  return World::Current().Global<MenuSettingsConfig>();
}

void MenuSettings::Install(World& world, const Config& config) {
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
    // A key not stored yet leaves the mixer as it is; PrepareSwitches creates it, with the volume
    // for on, when a menu is enabled.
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
    // The listener checks this reference at each press, so a marker that is gone by then is passed
    // over.
    Ref<Node> marker_ref = &marker;
    // Compares addresses, not text, which works because the name was taken from this very array in
    // the loop's list.
    const bool music = name == kMusic;
    menu.Get(name).Require<Button>().on_click().AddListener(this, [this, marker_ref, music] {
      if (Node* m = marker_ref.get()) music ? MusicOff(*m) : SoundOff(*m);
    });
  }
  if (Node* language = menu.Find("Image/Language")) {
    language->Require<Button>().on_click().AddListener(this, [this] { ChangeLanguage(node()); });
  }
  if (Node* rate = menu.Find("Image/Rate"))
    rate->Require<Button>().on_click().AddListener(this, [this] { GoRate(); });
}

void MenuSettings::OnEnable() { PrepareSwitches(); }

void MenuSettings::OnDisable() {
  // A menu whose video offer was hidden while it was open shows it again next time.
  if (Node* video = node().Find("Image/Video")) video->SetActive(true);
}

// The mixer is touched here just for a missing key; a stored one changes the picture alone, as
// handing it to the mixer is ApplyStored's work. For example, a stored -80 is not above 0, so the
// marker shows and the button's picture is off.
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
  if (Node* picture = world().Find(kSettingsButtonImage))
    if (Image* image = picture->GetComponent<Image>()) image->set_enabled(false);
  // The marker on screen decides the direction: active means off, so was_off is also the new on
  // state. With the marker showing, the mixer gets 1 and the marker disappears.
  const bool was_off = marker.active_self();
  AudioMixer& mixer = MixerOf(world(), music);
  mixer.SetFloat(parameter, static_cast<float>(was_off ? kOn : kOff));
  ShowSwitch(marker, was_off);
  // Starts as the requested volume, so there is a usable value to store if GetFloat leaves it
  // unchanged. Rounding instead of a plain cast stores a read-back of -79.99 as -80, not -79.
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
    // Runs through the roles without stopping at the first match, so a menu registered under two
    // of them is hidden for both.
    for (int r = 0; r < kMenuRoleCount; ++r) {
      const auto role = static_cast<MenuRole>(r);
      if (refs->Menu(role) == &menu) refs->Hide(role);
    }
  } else {
    menu.SetActive(false);
  }
}

void MenuSettings::ShowInfo(World& world) {
  if (MenuReferences* refs = MenuReferences::Instance(); refs && refs->Menu(MenuRole::kBoostInfo)) {
    refs->Show(MenuRole::kBoostInfo);
    return;
  }
  // Reached when no menu is registered for the role; the node is then shown by its path.
  world.Get("CanvasGlobal/BoostInfo").SetActive(true);
}

void MenuSettings::ClosePanel(Node& obj) { obj.SetActive(false); }

void MenuSettings::ChangeLanguage(Node& menu) {
  if (MenuReferences* refs = MenuReferences::Instance()) refs->Show(MenuRole::kLanguagePanel);
  CloseMenu(menu);
}

void MenuSettings::Info(Node& menu) {
  if (MenuReferences* refs = MenuReferences::Instance()) {
    if (Node* tutorials = refs->tutorials()) {
      // Switching off first makes the next line a real activation even when the tutorials were
      // already showing.
      tutorials->SetActive(false);
      tutorials->SetActive(true);
    }
  }
  CloseMenu(menu);
}

void MenuSettings::ClickAccountButton(World& world) {
  if (MenuReferences* refs = MenuReferences::Instance()) refs->Show(MenuRole::kAccount);
  if (Node* level = world.Find("LevelCanvas")) level->SetActive(false);
}

}  // namespace tb
