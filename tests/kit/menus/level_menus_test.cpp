/*
 * Builds the level scene's menus with BuildLevelMenus and checks them twice: first as a tree of
 * nodes, then as drawn pixels. The first fixture reads paths, active flags and texts; the second
 * opens a headless GL presenter, builds the same menus over a backdrop and samples captured
 * frames. Both drive the menus through the MenuReferences that the build returns: menus are shown
 * and hidden by role, while their parts are found by path. What a menu does over time is checked
 * only after Frame or Advance has run.
 */
#include "kit/menus/level_menus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "assets/gen/art.h"
#include "engine/node.h"
#include "engine/render/bitmap.h"
#include "engine/render/gl_presenter.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"
#include "kit/labels/lives_counter_label.h"
#include "kit/localization.h"
#include "kit/menus/menu_references.h"
#include "kit/resources/lives_counter.h"
#include "kit/resources/resources_keeper.h"
#include "kit/ui/layout.h"
#include "tests/harness/game_fixture.h"
#include "tests/harness/gl_fixture.h"

namespace tb::testing {
namespace {

class LevelMenus : public GameTest {
 protected:
  // The test framework makes a new fixture for each test, so a menu left open or a screen
  // registered in one test does not reach the next.
  void SetUp() override { refs_ = &BuildLevelMenus(); }

  MenuReferences* refs_ = nullptr;
};

// The parts the menus' handler and the level shell reach, by path from the scene's roots, and
// what each must carry.
enum class Part { kNode, kImage, kButton, kToggle, kLabel };
// The path is what World::Find resolves, and the part picks the check in the switch below. A kNode
// row asks only that the node exists.
struct Required {
  const char* path;
  Part part;
};
// Renaming or moving a node in the builder breaks its row here. The handler finds parts by these
// same strings, so change both together.
constexpr Required kParts[] = {
    {"CanvasGlobal/PrePlay", Part::kNode},
    {"CanvasGlobal/MenuPlay", Part::kNode},
    {"CanvasGlobal/MenuPlay/Image/Boosters/Boost1", Part::kToggle},
    {"CanvasGlobal/MenuPlay/Image/Boosters/Boost2", Part::kToggle},
    {"CanvasGlobal/MenuPlay/Image/Boosters/Boost3", Part::kToggle},
    {"CanvasGlobal/MenuPlay/Image/Play", Part::kButton},
    {"CanvasGlobal/MenuPlay/Image/Close", Part::kButton},
    {"CanvasGlobal/MenuPause", Part::kNode},
    {"CanvasGlobal/MenuPause/Image/Play", Part::kButton},
    {"CanvasGlobal/MenuPause/Sound", Part::kButton},
    {"CanvasGlobal/MenuPause/Sound/Image", Part::kImage},
    {"CanvasGlobal/MenuPause/Music", Part::kButton},
    {"CanvasGlobal/MenuPause/Music/Image", Part::kImage},
    {"CanvasGlobal/Settings", Part::kNode},
    {"CanvasGlobal/Settings/Sound/Image", Part::kImage},
    {"CanvasGlobal/Settings/Music/Image", Part::kImage},
    {"CanvasGlobal/Settings/Image/Close", Part::kButton},
    {"CanvasGlobal/MenuComplete/Image/Star1", Part::kImage},
    {"CanvasGlobal/MenuComplete/Image/Star2", Part::kImage},
    {"CanvasGlobal/MenuComplete/Image/Star3", Part::kImage},
    {"CanvasGlobal/MenuComplete/Image/Score", Part::kLabel},
    {"CanvasGlobal/MenuComplete/Image/GoldText", Part::kLabel},
    {"CanvasGlobal/MenuComplete/Image/Account", Part::kButton},
    {"CanvasGlobal/MenuComplete/Image/Buttons/GetReward", Part::kButton},
    {"CanvasGlobal/MenuComplete/Image/Buttons/GetReward/Image", Part::kImage},
    {"CanvasGlobal/MenuComplete/Image/Buttons/GetReward/Text", Part::kLabel},
    {"CanvasGlobal/MenuComplete/Image/Buttons/Next", Part::kButton},
    {"CanvasGlobal/MenuFailed/Image/Buttons/Again", Part::kButton},
    {"CanvasGlobal/MenuFailed/Image/Buttons/Play", Part::kButton},
    {"CanvasGlobal/MenuFailed/Image/Reason", Part::kLabel},
    {"CanvasGlobal/PreFailed/Light", Part::kImage},
    {"CanvasGlobal/PreFailed/Banner/Buttons/Video", Part::kButton},
    {"CanvasGlobal/PreFailed/Banner/Buttons/Video/Text", Part::kLabel},
    {"CanvasGlobal/PreFailed/Banner/Buttons/Buy", Part::kButton},
    {"CanvasGlobal/PreFailed/Banner/Buttons/Buy/Text", Part::kLabel},
    {"CanvasGlobal/PreFailed/Banner/SandClock/NoThanks", Part::kButton},
    {"CanvasGlobal/PreFailed/BombBanner/Buttons/Video", Part::kButton},
    {"CanvasGlobal/MenuPreGameOver/Image/Close", Part::kButton},
    {"CanvasGlobal/MenuPlay/Image/Info", Part::kButton},
    {"CanvasGlobal/MenuPause/Image/Tutorial", Part::kButton},
    {"CanvasGlobal/BoostInfo/Image/Close", Part::kButton},
    {"CanvasGlobal/BoostInfo/Image/Boost3/Text", Part::kLabel},
    {"CanvasGlobal/PreComplete/Banner/Text", Part::kLabel},
    {"Canvas/MenuGameOver/Image/Buttons/Again", Part::kButton},
    {"Canvas/MenuGameOver/Image/Buttons/Map", Part::kButton},
    {"CanvasGlobal/NoMoreMatches", Part::kNode},
    {"CanvasGlobal/gratzWord1", Part::kNode},
    {"CanvasGlobal/gratzWord4", Part::kNode},
    {"CanvasGlobal/SettingsButton/Image", Part::kImage},
    {"CanvasGlobal/Tutorials", Part::kNode},
    {"CanvasGlobal/DarkBackground", Part::kImage},
    {"LevelLoading", Part::kNode},
};

TEST_F(LevelMenus, EveryDocumentedPartIsThereWithWhatItCarries) {
  for (const Required& r : kParts) {
    SCOPED_TRACE(r.path);
    Node* node = world_.Find(r.path);
    // A missing part ends the test at once, because the checks below dereference the node. A wrong
    // component is only recorded, so one run can report several of them.
    ASSERT_NE(node, nullptr);
    switch (r.part) {
      case Part::kNode:
        break;
      case Part::kImage:
        EXPECT_NE(node->GetComponent<Image>(), nullptr);
        break;
      case Part::kButton:
        EXPECT_NE(node->GetComponent<Button>(), nullptr);
        break;
      case Part::kToggle:
        EXPECT_NE(node->GetComponent<Toggle>(), nullptr);
        break;
      case Part::kLabel:
        // The words may sit on a node further down, so a single Text found in the search is
        // enough. The menus are still hidden at this point, so the search has to reach inactive
        // nodes too.
        EXPECT_FALSE(node->GetComponentsInChildren<Text>(true).empty());
        break;
    }
  }
}

TEST_F(LevelMenus, MenusStartHiddenUnderTheirRoleNames) {
  // These are the roles that BuildLevelMenus itself fills. The shops' roles are left out, as their
  // screens are registered separately.
  const MenuRole built[] = {
      MenuRole::kPrePlay,       MenuRole::kMenuPlay,        MenuRole::kMenuPause,
      MenuRole::kSettings,      MenuRole::kMenuComplete,    MenuRole::kMenuFailed,
      MenuRole::kPreFailed,     MenuRole::kMenuPreGameOver, MenuRole::kMenuGameOver,
      MenuRole::kNoMoreMatches, MenuRole::kBoostInfo,       MenuRole::kPreComplete};
  for (MenuRole role : built) {
    Node& menu = refs_->Get(role);
    // The node's name has to equal the role's name, the same rule that Register enforces for
    // screens added later.
    EXPECT_EQ(menu.name(), MenuName(role));
    EXPECT_FALSE(menu.active_self()) << menu.Path();
  }
  EXPECT_EQ(MenuReferences::Instance(), refs_);
  EXPECT_EQ(refs_->Menu(MenuRole::kLiveShop), nullptr) << "registered by the shop's screen";
  // For a role without a screen, Menu answers with nullptr while Get throws. Code that can live
  // without the screen asks Menu; code that needs it asks Get.
  EXPECT_THROW(refs_->Get(MenuRole::kLiveShop), MissingPart);
  EXPECT_FALSE(refs_->loading_panel()->active_self());
  EXPECT_FALSE(refs_->tutorials()->active_self());
}

TEST_F(LevelMenus, ShownMenusBringTheDarkBackgroundAndHideAllMenusTakesEverythingAway) {
  Node* dark = refs_->dark_background();
  refs_->Show(MenuRole::kNoMoreMatches);
  EXPECT_FALSE(dark->active_self()) << "a banner leaves the board undimmed";
  refs_->Show(MenuRole::kMenuPlay);
  // Two menus are open at once on purpose. With one only, a background that simply went off at any
  // Hide would pass as well.
  refs_->Show(MenuRole::kMenuGameOver);
  EXPECT_TRUE(dark->active_self());
  EXPECT_TRUE(refs_->IsShown(MenuRole::kMenuPlay));
  refs_->Hide(MenuRole::kMenuPlay);
  EXPECT_TRUE(dark->active_self()) << "the game-over menu is still open";
  // A menu closing itself (its own handler): the background follows at the next frame.
  refs_->Get(MenuRole::kMenuGameOver).SetActive(false);
  // SetActive goes round MenuReferences, so nothing updates the background at the call itself;
  // without this frame it would still be on.
  Frame();
  EXPECT_FALSE(dark->active_self());

  refs_->Show(MenuRole::kSettings);
  refs_->Show(MenuRole::kMenuFailed);
  refs_->ShowLoading(true);
  refs_->HideAllMenus();
  // The loop also passes over roles that have no screen, such as kLiveShop, so IsShown must answer
  // false for them and not throw.
  for (int i = 0; i < kMenuRoleCount; ++i) EXPECT_FALSE(refs_->IsShown(MenuRole(i))) << i;
  EXPECT_FALSE(dark->active_self());
  EXPECT_TRUE(refs_->loading_panel()->active_self()) << "the loading panel is not a menu";
}

TEST_F(LevelMenus, TheLoadingPanelStaysUntilItsWaitIsOver) {
  float progress = 0;
  // The condition is asked again while frames run and reads progress by reference, so the local
  // has to outlive the wait. At 0 the panel stays; at 1 it goes with the next frame.
  refs_->ShowLoadingUntil([&] { return progress >= 1; });
  Advance(0.5);
  EXPECT_TRUE(refs_->loading_panel()->active_self());
  progress = 1;
  Frame();
  EXPECT_FALSE(refs_->loading_panel()->active_self());
  // A second wait replaces the first: only the new condition hides the panel.
  bool first = false, second = false;
  refs_->ShowLoadingUntil([&] { return first; });
  refs_->ShowLoadingUntil([&] { return second; });
  // If both waits were kept, the first one, now true, would hide the panel during the next 0.1
  // seconds.
  first = true;
  Advance(0.1);
  EXPECT_TRUE(refs_->loading_panel()->active_self());
  second = true;
  Frame();
  EXPECT_FALSE(refs_->loading_panel()->active_self());
}

TEST_F(LevelMenus, RegisteringAScreenUnderAnotherNameIsRefused) {
  // The screen is made by hand under the name LiveShop. It therefore fits kLiveShop, and the same
  // node offered as kBoostShop has the wrong name and throws std::logic_error.
  Node* shop = ui::Screen(&world_.Get("CanvasGlobal"), "LiveShop");
  refs_->Register(MenuRole::kLiveShop, shop);
  EXPECT_EQ(refs_->Menu(MenuRole::kLiveShop), shop);
  EXPECT_THROW(refs_->Register(MenuRole::kBoostShop, shop), std::logic_error);
}

// Each node has its own active flag, so turning on a parent does not bring back a child that was
// turned off itself. The walk therefore sets every flag, parent before children, and reads
// child_count afresh at each step.
void ShowAll(Node& node) {
  node.SetActive(true);
  for (size_t i = 0; i < node.child_count(); ++i) ShowAll(*node.child(i));
}

TEST_F(LevelMenus, EveryWordOnTheMenusChangesLanguage) {
  Localization::LoadLanguage(Localization::kChinese);
  // Hidden texts catch up when shown: every part is shown.
  for (const char* root : {"CanvasGlobal", "Canvas", "LevelLoading"}) {
    ShowAll(world_.Get(root));
    for (Text* text : world_.Get(root).GetComponentsInChildren<Text>(true)) {
      const std::string& shown = text->text();
      // One Latin letter marks a text as untranslated, while digits and punctuation pass: "12/5"
      // is fine, "Level 12" is not. The parameter is unsigned char because std::isalpha is
      // undefined for negative values, which the bytes of Chinese UTF-8 text become where char is
      // signed.
      const bool latin = std::any_of(shown.begin(), shown.end(),
                                     [](unsigned char c) { return std::isalpha(c) != 0; });
      EXPECT_FALSE(latin) << text->node().Path() << " shows \"" << shown << "\"";
    }
  }
}

// Draws each menu over the game's backdrop at the window's size. With TB_MENU_SHOTS set to a
// folder, each picture is written there as <menu>.png to be looked at.
class LevelMenusDrawn : public GameTest {
 protected:
  void SetUp() override {
    InstallGeneratedArt();
    PresenterOptions options;
    options.headless = true;
    presenter_ = GlPresenter::Open(options);
    // A skip in SetUp also skips the test body, so no test runs with a null presenter_ or refs_.
    if (!presenter_) GTEST_SKIP() << "no GL context on this machine: drawing is not tested";
    Node* backdrop = ui::CanvasRoot("Backdrop");
    // The picture covers the whole 1080 by 1920 canvas with the origin in the middle, so x runs
    // from -540 to 540 and y from -960 to 960. The dimming check needs it, as it samples near a
    // corner that no card covers.
    ui::AddImage(backdrop, "Background", "background", {0, 0}, {1080, 1920});
    refs_ = &BuildLevelMenus();
  }

  // Taken once the menu's animation has brought it in.
  Bitmap Shot(const std::string& name) {
    Advance(1.0);
    Bitmap frame = presenter_->Capture(world_);
    // With the variable unset, getenv gives nullptr and nothing is written; the frame is captured
    // and returned either way.
    if (const char* folder = std::getenv("TB_MENU_SHOTS")) {
      // An ASSERT cannot be used here because it returns without a value, and this helper returns
      // a Bitmap.
      EXPECT_TRUE(WritePng(frame, std::string(folder) + "/" + name + ".png"));
    }
    return frame;
  }
  // Takes a point in canvas units and maps it to the window's pixels, cutting off the fraction, so
  // the tests do not depend on the window's size. Use the returned pixel only while the frame is
  // alive.
  const uint8_t* At(const Bitmap& frame, Vec2 point) {
    const Vec2 p = presenter_->mapping().CanvasToPixel(point);
    return frame.at(static_cast<int>(p.x), static_cast<int>(p.y));
  }

  std::unique_ptr<GlPresenter> presenter_;
  MenuReferences* refs_ = nullptr;
};

TEST_F(LevelMenusDrawn, EachMenuShowsItsCardOverTheDimmedBoard) {
  // A point has to move with the layout: if a label or picture comes to lie over it, the colour
  // check fails although the menu is drawn well.
  struct Case {
    MenuRole role;
    Vec2 card_point;  // a point of the cream card clear of labels and pictures
  };
  const Case cases[] = {
      {MenuRole::kMenuPlay, {-400, 300}},      {MenuRole::kMenuPause, {-380, -300}},
      {MenuRole::kSettings, {-380, -300}},     {MenuRole::kMenuComplete, {-400, 40}},
      {MenuRole::kMenuFailed, {-380, 150}},    {MenuRole::kPreFailed, {-400, -20}},
      {MenuRole::kMenuPreGameOver, {-370, 0}}, {MenuRole::kMenuGameOver, {-380, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(MenuName(c.role)));
    // Clearing first keeps the previous menu's card and its dimming out of this picture.
    refs_->HideAllMenus();
    refs_->Show(c.role);
    const Bitmap frame = Shot(std::string(MenuName(c.role)));
    const uint8_t* card = At(frame, c.card_point);
    // Cream is bright in red and still fairly bright in blue. The bounds are strict and leave room
    // for shading, so a red of 221 passes and 220 does not.
    EXPECT_GT(card[0], 220) << Describe(card);
    EXPECT_GT(card[2], 170) << Describe(card);
    // This point lies 20 units from the side and 30 from the edge of the canvas, where only the
    // backdrop and the dark background over it should show.
    const uint8_t* dimmed = At(frame, {-520, -930});
    EXPECT_LT(dimmed[0], 120) << "the board behind is dimmed: " << Describe(dimmed);
  }
  refs_->HideAllMenus();
  // These pictures have no pixel checks. They make sure that the banners can be drawn, and they go
  // to the folder when one is set.
  for (MenuRole banner : {MenuRole::kNoMoreMatches, MenuRole::kPrePlay}) {
    refs_->Show(banner);
    Shot(std::string(MenuName(banner)));
    refs_->Hide(banner);
  }
  world_.Get("CanvasGlobal/gratzWord3").SetActive(true);
  Shot("gratzWord3");
  world_.Get("CanvasGlobal/gratzWord3").SetActive(false);
  // The map's lives counter: one counting down, one full.
  ResourcesKeeper::Current().counts() = {.heartNum = 3, .heartContainer = 5};
  Node* backdrop = &world_.Get("Backdrop");
  BuildLivesCounter(backdrop, {-300, 700})->Require<LivesCounter>().set_remaining_seconds(65);
  Advance(0.1);
  const Bitmap counter = Shot("LivesCounter");
  // The heart lies 130 units left of the point where the counter was placed, at the same height.
  const uint8_t* heart = At(counter, {-430, 700});
  EXPECT_GT(heart[0], 200) << Describe(heart);
  // Cream or white would pass the check on red as well, so green has to be low too.
  EXPECT_LT(heart[1], 140) << "the heart is red: " << Describe(heart);
  refs_->ShowLoading(true);
  Shot("LevelLoading");
  // The language changes while the menu is hidden, so the picture shows whether its texts catch up
  // on being shown.
  Localization::LoadLanguage(Localization::kChinese);
  refs_->ShowLoading(false);
  refs_->Show(MenuRole::kMenuComplete);
  Shot("MenuComplete_Chinese");
}

}  // namespace
}  // namespace tb::testing
