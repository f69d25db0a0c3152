#pragma once

// The settings and pause menus' own behaviour, beside the level flow's handler: the sound and
// music switches with their stored volumes, the rating link, and the small actions several
// menus share. One MenuSettings sits on each of "Settings" and "MenuPause"; it binds the
// switches ("Sound", "Music") and "Image/Language" itself, so the menu handler binds none of them
// and calls the operations below in one line where it needs them.
//
// The settings menu is the map's: the settings button beside it on the menus' canvas opens it
// (its gear is off while the menu is open), its cross and the back key close it, "Image/Rate"
// opens the rating link and "Image/Quit" quits the game. A level has the pause menu instead,
// with the same switches, and the scene hides the settings button there.
//
// Stored settings (integers): "Sound" and "Music" hold the volume in decibels last given to the
// mixer ("SoundVolume" of the sound player, "MusicVolume" of the music player): 1 on, -80 off;
// created as 1 when missing. "Rated" is 1 once the rating link was followed. ApplyStored gives
// the mixers the stored volumes, so a switch set in one run holds in the next.

#include <string>

#include "engine/component.h"

namespace tb {

class Config;
class Node;
class World;

// The build's rating address ("rating_url"), kept for GoRate.
struct MenuSettingsConfig {
  std::string rating_url;
  static MenuSettingsConfig& Current();
};

class MenuSettings : public Component {
 public:
  static constexpr char kSound[] = "Sound";
  static constexpr char kMusic[] = "Music";
  static constexpr char kRated[] = "Rated";
  static constexpr int kOn = 1;
  static constexpr int kOff = -80;

  // Keeps the rating address and gives the mixers the stored volumes: the start of a run.
  static void Install(World& world, const Config& config);
  static void ApplyStored(World& world);
  // Puts the behaviour on a settings-like menu (its switches and its rate button).
  static MenuSettings* Attach(Node& menu);

  // Both switches as stored (the menu's enable hook; public for a handler that shows the menu
  // without enabling it anew).
  void PrepareSwitches();
  // Toggle a channel; `marker` is the switch's off-marker ("Sound/Image", "Music/Image").
  void SoundOff(Node& marker);
  void MusicOff(Node& marker);
  // Opens the rating address, remembers "Rated" and closes this menu.
  void GoRate();

  // The shared small actions, for the menu handler's one-line operations.
  // Shows "CanvasGlobal/BoostInfo".
  static void ShowInfo(World& world);
  static void ClosePanel(Node& obj);
  // The language panel opens over the menu, which stays open beneath it.
  static void ChangeLanguage();
  // The tutorials restart (hidden and shown again) and `menu` closes.
  static void Info(Node& menu);
  // The account panel over the level: "LevelCanvas" is hidden.
  static void ClickAccountButton(World& world);

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Toggle(Node& marker, const char* key, const char* parameter, bool music);
  void ShowGear(bool shown);
  static void CloseMenu(Node& menu);
};

}  // namespace tb
