#pragma once

// The menus around a level, built as the kit's screens. Their object names and the paths of
// the parts that the menus' handler reaches are the documented ones:
//
//   CanvasGlobal                      the menus' canvas, with MenuReferences on it
//     DarkBackground                  dims the board behind an open menu
//     PrePlay/Banner                  the level goal banner ("Text", "Goal")
//     MenuPlay/Image                  level start: "Title", "Stars", "TargetScore", "Goal",
//                                     "Boosters/Boost1..3" (toggles with "Icon", "Count",
//                                     "Check"), "Play", "Close"
//     MenuPause                       "Image" ("Title", "Play", "Map", "Language", "Close",
//                                     "Tutorial"),
//                                     the switches "Sound/Image" and "Music/Image"
//     Settings                        as the pause menu, with "Image/Rate" instead of "Map"
//     MenuComplete/Image              "Star1..3", "Score", "GoldText", "Account",
//                                     "Buttons/GetReward" (with "Image", the video mark, and
//                                     "Text"), "Buttons/Next"
//     MenuFailed/Image                "Reason", "Buttons/Again", "Buttons/Play", "Close"
//     PreFailed                       "Light", "Banner" (out of moves or time) and "BombBanner",
//                                     each with "Reason", "Offer", "Buttons/Video" and
//                                     "Buttons/Buy" (their labels "Text"), "SandClock"
//                                     ("Time", "NoThanks", the sand "Glass/Top", "Glass/Below",
//                                     "Glass/Water")
//     MenuPreGameOver/Image           "Text", "Close"
//     BoostInfo/Image                 what the pre-level boosts do: "Boost1..3" ("Icon", "Text"),
//                                     "Hint", "Close"; the level-start card's "Image/Info" opens it
//     PreComplete/Banner              the won level's banner before the level-complete menu
//     NoMoreMatches/Banner            the reshuffle banner
//     gratzWord1..4                   the praise words shown after big moves
//     SettingsButton/Image            the settings button of the map
//     Tutorials                       the tutorials object
//   Canvas/MenuGameOver/Image         "Buttons/Again", "Buttons/Map"
//   LevelLoading                      the loading panel, over everything but the retry panel
//
// Every menu starts hidden and carries its MenuAnimation: the banners (PrePlay, PreComplete,
// PreFailed, which waits at its pause point, NoMoreMatches) slide through, the praise words spring
// up, the other menus pop in. Labels that show numbers or names the handler fills in carry their
// documented numbered texts with placeholder arguments.

#include <string>

#include "engine/math.h"
#include "kit/ui/layout.h"

namespace tb {

class Button;
class MenuReferences;
class Node;

// The pieces the menus are made of, for the screens that add menus of their own: the card
// "Image" with its ribbon title (text no. `number`), its close button "Close", a main button
// with a numbered caption, and the menus' text styles and glow colour.
enum class MenuText { kBody, kCaption, kReason };
Node* MenuCard(Node* menu, Vec2 at, Vec2 size, int number, std::string title);
Button* MenuCloseButton(Node* card);
Button* MenuMainButton(Node* parent, const char* name, const char* sprite, int number,
                       std::string caption, Vec2 at, Vec2 size);
ui::LabelStyle MenuTextStyle(MenuText kind);
Color MenuGlowColor();

// Builds every menu above (the roots are made, or "Canvas" is reused when the scene has one)
// and returns their references.
MenuReferences& BuildLevelMenus();

// The single menus, each under `parent`; each returns the menu's root.
Node* BuildPrePlay(Node* parent);
Node* BuildMenuPlay(Node* parent);
Node* BuildMenuPause(Node* parent);
Node* BuildSettings(Node* parent);
Node* BuildMenuComplete(Node* parent);
Node* BuildMenuFailed(Node* parent);
Node* BuildPreFailed(Node* parent);
Node* BuildMenuPreGameOver(Node* parent);
Node* BuildMenuGameOver(Node* parent);
Node* BuildBoostInfo(Node* parent);
Node* BuildPreComplete(Node* parent);
Node* BuildNoMoreMatches(Node* parent);
// "gratzWord" followed by `index` (1..4), each with its own word.
Node* BuildGratzWord(Node* parent, int index);
Node* BuildSettingsButton(Node* parent);
Node* BuildLoadingPanel();

}  // namespace tb
