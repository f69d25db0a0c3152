#pragma once

// The one table of drawing order: every canvas of the game is drawn in a named layer, bottom
// first. A layer lies over every layer above it in this list; canvases of one layer stack in
// tree order (the later on top). A new screen picks its layer here, never a number of its own.
//
// Why the gaps: the order of the layers is what matters, and the numbers stay as they were so
// that saved screenshots and the stacking of a nested canvas keep their meaning.

namespace tb {

enum class DrawLayer : int {
  // The scenes' own canvases: the map, the board, the demo screen.
  kScreen = 0,
  // Controls of a screen that lie over the screen's canvas (the account button of the map, the
  // demo's leave dialog).
  kOverScreen = 10,
  // The reward screens opened from the map: daily tasks and sign-in, the lucky wheel.
  kMapPanels = 20,
  // The level's menus (start, pause, complete, failed) with their dark background.
  kLevelMenus = 50,
  // The coin shop, which the level menus open over themselves.
  kShop = 55,
  // The level's game-over canvas and the account's cards, over the menus that open them.
  kOverMenus = 60,
  // The account screen and its pages.
  kAccount = 80,
  // The language choice, opened from the settings or the account screen.
  kLanguage = 90,
  // The start-up's loading screen, over every screen, under the link's panels.
  kLoading = 140,
  // The advertising's pop-up: over the map and its reward screens (the day's first sign-in opens
  // with it, and under the sign-in's shade its close button could not be reached), under the
  // link's notices.
  kAds = 145,
  // The server link's loading panel and notices, and the level's loading panel.
  kLink = 150,
  // The retry panel: over the loading panel and the notices it replaces.
  kRetry = 200,
  // The platform's sheets: sign-in, sharing, purchases.
  kPlatformSheet = 300,
  // The banner ad, over every screen of the game.
  kBanner = 450,
  // The video ad, full screen over everything.
  kVideo = 500,
};

}  // namespace tb
