#pragma once

#include "engine/math.h"

// The look every screen shares: palette, corner radii and font sizes, in canvas units of the
// 1080x1920 reference screen. Generated pictures and screen layouts both read from here.
namespace tb::theme {

// Backdrop: a deep evening blue fading to violet.
inline constexpr Color kSkyTop = Color::Rgba(58, 76, 196);
inline constexpr Color kSkyBottom = Color::Rgba(150, 88, 214);
inline constexpr Color kLetterbox = Color::Rgba(24, 20, 48);

// Panels: warm cream cards with an orange title ribbon.
inline constexpr Color kPanel = Color::Rgba(255, 246, 228);
inline constexpr Color kPanelEdge = Color::Rgba(236, 200, 150);
inline constexpr Color kPanelInset = Color::Rgba(246, 226, 196);
inline constexpr Color kRibbon = Color::Rgba(255, 142, 60);
inline constexpr Color kRibbonDark = Color::Rgba(226, 86, 40);
inline constexpr Color kRow = Color::Rgba(255, 255, 255);

// Texts.
inline constexpr Color kTextDark = Color::Rgba(102, 62, 30);
inline constexpr Color kTextLight = Color::Rgba(255, 255, 255);
inline constexpr Color kTextMuted = Color::Rgba(160, 124, 92);
inline constexpr Color kTextGold = Color::Rgba(255, 214, 72);

// Buttons (top and bottom of their gradients).
inline constexpr Color kGreenTop = Color::Rgba(140, 226, 80);
inline constexpr Color kGreenBottom = Color::Rgba(52, 170, 58);
inline constexpr Color kYellowTop = Color::Rgba(255, 222, 80);
inline constexpr Color kYellowBottom = Color::Rgba(250, 160, 20);
inline constexpr Color kBlueTop = Color::Rgba(96, 196, 255);
inline constexpr Color kBlueBottom = Color::Rgba(40, 110, 230);
inline constexpr Color kRedTop = Color::Rgba(255, 118, 102);
inline constexpr Color kRedBottom = Color::Rgba(222, 44, 60);
inline constexpr Color kPurpleTop = Color::Rgba(200, 130, 255);
inline constexpr Color kPurpleBottom = Color::Rgba(130, 60, 220);
inline constexpr Color kGrayTop = Color::Rgba(214, 214, 222);
inline constexpr Color kGrayBottom = Color::Rgba(150, 150, 166);

// Money and rewards.
inline constexpr Color kGold = Color::Rgba(255, 200, 40);
inline constexpr Color kGoldLight = Color::Rgba(255, 240, 150);
inline constexpr Color kGoldDark = Color::Rgba(206, 124, 16);
inline constexpr Color kHeart = Color::Rgba(255, 68, 96);

// The six piece colours of the board.
inline constexpr Color kPieceColors[6] = {
    Color::Rgba(240, 50, 60),   // red
    Color::Rgba(255, 140, 30),  // orange
    Color::Rgba(255, 214, 40),  // yellow
    Color::Rgba(70, 200, 70),   // green
    Color::Rgba(40, 150, 250),  // blue
    Color::Rgba(170, 80, 230),  // purple
};
inline constexpr const char* kPieceNames[6] = {"red",   "orange", "yellow",
                                               "green", "blue",   "purple"};

// Corner radii.
inline constexpr float kRadiusSmall = 18;
inline constexpr float kRadiusMedium = 32;
inline constexpr float kRadiusLarge = 48;

// Font sizes.
inline constexpr int kFontHuge = 88;
inline constexpr int kFontTitle = 64;
inline constexpr int kFontButton = 54;
inline constexpr int kFontBody = 44;
inline constexpr int kFontSmall = 34;

}  // namespace tb::theme
