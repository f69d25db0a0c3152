/*
 * Builds the level flow's menus in code as trees of named nodes. Small helpers make the shared
 * pieces (card, title, stars, switches, buttons), the Build functions assemble one menu from them,
 * and Finish hides it and attaches its animation. BuildLevelMenus runs the builders in drawing
 * order and hands the results to a MenuReferences component, through which they are looked up by
 * role. No button gets an action here, so the node names and paths are the contract with the code
 * that fills in and drives the menus. Texts carry a number and an English fallback, and the
 * numbers shown at first are placeholders.
 */
#include "kit/menus/level_menus.h"

#include <string>
#include <utility>
#include <vector>

#include "assets/gen/theme.h"
#include "engine/node.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/toggle_group.h"
#include "engine/world.h"
#include "kit/menus/menu_animation.h"
#include "kit/menus/menu_references.h"
#include "kit/text/localized_text.h"
#include "kit/ui/layout.h"

namespace tb {
namespace {

// Brown at 60% opacity, for lettering on the header strips and for the offer line; kDeepShadow
// below is what Lettering uses when no shadow is given.
constexpr Color kTitleShadow = {0.55f, 0.2f, 0.05f, 0.6f};
constexpr Color kDeepShadow = {0.25f, 0.1f, 0.45f, 0.7f};
// Tints the heart of the three losing menus (MenuFailed, MenuPreGameOver, MenuGameOver), so a
// change here shows in all of them.
constexpr Color kGrayHeart = {0.78f, 0.76f, 0.84f, 1};

// These three styles are also handed out by MenuTextStyle, so changing one restyles callers
// outside this unit too.
const ui::LabelStyle kBody = {.size = 40, .color = theme::kTextDark};
const ui::LabelStyle kCaption = {.size = 34, .color = theme::kTextMuted, .bold = true};
const ui::LabelStyle kReason = {.size = 56, .color = theme::kRibbonDark, .bold = true};

// Bold text with a shadow, for words that stand on coloured or busy ground. Dark text on a card
// uses a plain LabelStyle instead.
ui::LabelStyle Lettering(int size, Color color = theme::kTextLight, Color shadow = kDeepShadow) {
  return {.size = size, .color = color, .bold = true, .shadow = shadow};
}

// A menu's root: full screen, hidden until the kit shows it.
Node* MenuRoot(Node* parent, const char* name) { return ui::Screen(parent, name); }
// Hides the menu and gives it its animation (added hidden, so nothing plays at build time).
// A menu with a way out (its close button, or the button at `close`) is a modal screen: the
// back key leaves it that way.
Node* Finish(Node* menu, MenuAnimation::Kind kind = MenuAnimation::Kind::kPopIn,
             const char* part = "Image", const char* close = "Image/Close") {
  // The check matters because the banners and praise words have no node at the default path
  // "Image/Close": they are left non-modal. The path is looked up now, so the way out must be
  // built before Finish is called.
  if (menu->Find(close)) ui::MakeModal(menu, close);
  menu->SetActive(false);
  // A null part means that no child is singled out for the animation, as the praise words ask;
  // otherwise the part is a path below the menu, such as "Image" or "Banner".
  menu->AddComponent<MenuAnimation>(kind, part ? menu->Find(part) : nullptr);
  return menu;
}

// The menu's card "Image" with its ribbon title.
Node* Card(Node* menu, Vec2 at, Vec2 size, int number, std::string title,
           std::vector<std::string> args = {}, const char* name = "Image") {
  // The title is a single blank, which gives the panel its ribbon and "Title" node without showing
  // a word; Localize then puts the numbered text on that node.
  Node* card = &ui::AddPanel(menu, name, at, size,
                             {.title = " ", .ribbon_width = 680, .title_size = theme::kFontTitle})
                    ->node();
  Localize(card->Get("Title"), number, std::move(title), std::move(args));
  return card;
}

// Puts the button in the card's top right corner. The name "Close" matters: on a card named
// "Image" it completes the path "Image/Close", by which Finish finds the menu's way out.
Button* CloseButton(Node* card) {
  // Positions count from the card's centre, hence the halves: a 940 by 1200 card gets its button
  // at (420, 540), with its right edge at 472, just past the card's own edge at 470.
  const Vec2 size = card->size();
  return ui::AddButton(card, "Close", "button_close", "", {size.x / 2 - 50, size.y / 2 - 60},
                       {104, 104});
}

// The large button for a menu's main choices, with the caption in the common button size. The
// caption is the fallback for text `number`; `name` is what lookups use and need not match the
// caption.
Button* MainButton(Node* parent, const char* name, const char* sprite, int number,
                   std::string caption, Vec2 at, Vec2 size = {440, 150}) {
  return AddLocalizedButton(parent, name, sprite, number, std::move(caption), at, size,
                            {.font_size = theme::kFontButton});
}

// Three star places; with `filled`, a star over each ("Star1".."Star3").
void Stars(Node* parent, float y, bool filled) {
  // The outer two sit 40 lower and are smaller and tilted in opposite directions, which makes an
  // arch: with y 390 the centres are at 350, 390 and 350.
  const Vec2 spots[3] = {{-220, y - 40}, {0, y}, {220, y - 40}};
  const float sizes[3] = {170, 210, 170};
  const float tilt[3] = {14, 0, -14};
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    Node* back =
        &ui::AddImage(parent, "StarBack" + n, "star_empty", spots[i], {sizes[i], sizes[i]})->node();
    back->set_local_rotation(tilt[i]);
    // Without `filled` no "Star1".."Star3" nodes exist at all, so code that lights stars can count
    // on them in MenuComplete but not in MenuPlay.
    if (!filled) continue;
    Node* star = &ui::AddImage(parent, "Star" + n, "star", spots[i], {sizes[i], sizes[i]})->node();
    star->set_local_rotation(tilt[i]);
  }
}

// A sound or music switch: a round button whose child "Image" is the off marker.
void Switch(Node* menu, const char* name, const char* glyph, int number, std::string label,
            Vec2 at) {
  // The button is a child of `menu`, so its path is "Sound" or "Music" and not "Image/Sound", and
  // `at` counts from the menu's centre rather than the card's.
  Button* button = ui::AddButton(menu, name, "button_round_blue", "", at, {150, 150});
  Node* b = &button->node();
  // The off-marker takes the place of the button's own disc (hidden while off), under the
  // symbol, so a switch that is off still looks like a button.
  ui::AddImage(b, "Image", "switch_off", {0, 0}, {150, 150})->set_raycast_target(false);
  ui::AddLabel(b, "Glyph", glyph, {0, 6}, {150, 150},
               Lettering(76, theme::kTextLight, {0.05f, 0.2f, 0.5f, 0.5f}));
  // Off only once the settings say so (the handler prepares the switches when shown).
  b->Get("Image").SetActive(false);
  // The disc reaches 75 below its centre, so a caption centred at -112 and 56 high starts at -84,
  // clear of it.
  AddLocalizedLabel(b, "Label", number, std::move(label), {0, -112}, {260, 56}, kCaption);
}

// A small round button with a symbol on it (the boosts' and the tutorial's "?").
Button* RoundGlyphButton(Node* parent, const char* name, const char* glyph, Vec2 at) {
  // Made without a caption of its own; the symbol is a separate "Glyph" label, raised by 4 and not
  // localised, since it is the same in both languages.
  Button* button = ui::AddButton(parent, name, "button_round_blue", "", at, {96, 96});
  ui::AddLabel(&button->node(), "Glyph", glyph, {0, 4}, {96, 96},
               Lettering(56, theme::kTextLight, {0.05f, 0.2f, 0.5f, 0.5f}));
  return button;
}

// The level goal line: "Score {0} points" with the target filled in by the handler.
Node* GoalLine(Node* parent, Vec2 at, float width) {
  Node* goal = AddLocalizedLabel(parent, "TargetScore", 1006, "Score {0} points", at, {width, 80},
                                 Lettering(54, theme::kTextLight, kTitleShadow));
  // A placeholder without an argument stays as it is, so this keeps a raw "{0}" off the screen
  // until the real target is set.
  goal->Require<LocalizedText>().set_args({"0"});
  return goal;
}

// One "Continue?" offer: the reason for the loss, what is offered, two ways to accept it, and a
// countdown with a way to decline. PreFailed holds two of these with the same child names, so a
// path below one banner also works below the other.
Node* ContinueBanner(Node* menu, const char* name, int reason, std::string reason_text,
                     const char* icon) {
  // The card takes the banner's name instead of "Image", so Finish finds no "Image/Close" in
  // PreFailed and does not make it modal.
  Node* banner = Card(menu, {0, 60}, {920, 1160}, 1039, "Continue?", {}, name);
  AddLocalizedLabel(banner, "Reason", reason, std::move(reason_text), {0, 400}, {820, 90}, kReason);
  ui::AddImage(banner, "Glow", "glow", {0, 200}, {360, 360},
               ui::WithAlpha(theme::kGoldLight, 0.8f));
  ui::AddImage(banner, "Icon", icon, {0, 200}, {230, 230})->set_preserve_aspect(true);
  Node* offer = AddLocalizedLabel(banner, "Offer", 1049, "+{0} moves", {0, 30}, {700, 100},
                                  Lettering(72, theme::kTextGold, kTitleShadow));
  // Shows as "+5 moves" until other arguments are set.
  offer->Require<LocalizedText>().set_args({"5"});

  // Two buttons 400 wide centred at -205 and 205 leave a gap of 10 and fit the group's 840: they
  // span -405 to -5 and 5 to 405.
  Node* buttons = ui::AddGroup(banner, "Buttons", {0, -160}, {840, 190});
  // The caption is lifted by 28 to make room for the icon, which sits 42 below the button's
  // centre.
  const ui::ButtonStyle style = {.font_size = 30, .caption_lift = 28};
  Button* video = AddLocalizedButton(buttons, "Video", "button_purple", 2,
                                     "Continue the game({0}/{1})", {-205, 0}, {400, 180}, style);
  // The localised text sits on the button's child "Text", not on the button itself. With these
  // arguments it reads "Continue the game(0/2)".
  video->node().Get("Text").Require<LocalizedText>().set_args({"0", "2"});
  ui::AddImage(&video->node(), "Icon", "icon_video", {0, -42}, {72, 72});
  Button* buy = AddLocalizedButton(buttons, "Buy", "button_green", 150, "Continue the game{0}",
                                   {205, 0}, {400, 180}, style);
  // The blank before 900 belongs to the argument because the text has none before its "{0}";
  // without it the caption would read "Continue the game900".
  buy->node().Get("Text").Require<LocalizedText>().set_args({" 900"});
  ui::AddImage(&buy->node(), "Icon", "glodcoin", {0, -42}, {68, 68});

  Node* clock = ui::AddGroup(banner, "SandClock", {0, -400}, {840, 160});
  ui::AddImage(clock, "Back", "circle", {-300, 0}, {130, 130},
               ui::WithAlpha(theme::kRibbon, 0.25f));
  ui::AddImage(clock, "Clock", "sandclock", {-300, 0}, {72, 104});
  // The running sand over the glass: the bulbs empty and fill, the grain stream runs down to y 74
  // of "Glass".
  Node* glass = ui::AddGroup(clock, "Glass", {-300, -74}, {72, 104});
  // "Glass" lies 74 below the clock's centre, so the bulbs at 100 and 48 land at 26 above and 26
  // below it, one in each half of the glass.
  for (const char* bulb : {"Top", "Below"}) {
    Image* sand = ui::AddImage(glass, bulb, "circle", {0, bulb[0] == 'T' ? 100.f : 48.f}, {40, 30},
                               theme::kGoldLight);
    // Filling from the bottom lets one fill amount serve both bulbs: lowering it sinks the sand's
    // surface in "Top", raising it lifts the surface in "Below".
    sand->set_fill_method(Image::FillMethod::kVertical);
    sand->set_fill_origin(Image::FillOrigin::kBottom);
  }
  ui::AddImage(glass, "Water", "circle", {0, 96}, {8, 30}, theme::kGoldLight);
  // A plain label, since it holds bare seconds; 10 is the text it has until the countdown writes
  // to it.
  ui::AddLabel(clock, "Time", "10", {-180, 0}, {120, 100},
               {.size = 60, .color = theme::kRibbonDark, .bold = true});
  AddLocalizedButton(clock, "NoThanks", "button_gray", 135, "give up", {120, 0}, {380, 120},
                     {.font_size = 44});
  return banner;
}

// A banner menu's strip "Banner" with its star, across the board.
Node* StarBanner(Node* menu) {
  // At 1040 wide the strip nearly spans the 1080 of the layout. Its name is the path PrePlay and
  // PreComplete pass to Finish as the part to animate.
  Node* banner = &ui::AddImage(menu, "Banner", "panel_header", {0, 80}, {1040, 330})->node();
  ui::AddImage(banner, "Star", "star", {0, 150}, {170, 170});
  return banner;
}

}  // namespace

// Announces the target score before play. It has no button, so Finish leaves it non-modal and the
// player has nothing to press.
Node* BuildPrePlay(Node* parent) {
  Node* menu = MenuRoot(parent, "PrePlay");
  Node* banner = StarBanner(menu);
  AddLocalizedLabel(banner, "Text", 1005, "Target", {0, 40}, {900, 80},
                    Lettering(52, theme::kTextLight, kTitleShadow));
  GoalLine(banner, {0, -50}, 960);
  return Finish(menu, MenuAnimation::Kind::kBanner, "Banner");
}

// The level-start card: level number, target, boosts to pick and the Play button. The level "1",
// the target "0" and the boost counts "0" are placeholders to be replaced before it is shown.
Node* BuildMenuPlay(Node* parent) {
  Node* menu = MenuRoot(parent, "MenuPlay");
  Node* card = Card(menu, {0, 30}, {940, 1200}, 1003, "Level {0}", {"1"});
  CloseButton(card);
  Stars(card, 390, /*filled=*/false);
  AddLocalizedLabel(card, "Target", 1005, "Target", {0, 200}, {700, 60}, kCaption);
  // The same text as GoalLine, built apart because this one is dark lettering on a light card and
  // has no shadow.
  AddLocalizedLabel(card, "TargetScore", 1006, "Score {0} points", {0, 130}, {840, 80},
                    {.size = 54, .color = theme::kRibbonDark, .bold = true})
      ->Require<LocalizedText>()
      .set_args({"0"});
  AddLocalizedLabel(card, "Goal", 1042, "Reach the target score before you run out of moves",
                    {0, 40}, {780, 100}, {.size = 36, .color = theme::kTextMuted});

  // The well is only the backdrop and title of the boosts; the "?" and the boosts are children of
  // the card, so their paths start at "Image" and not at "BoostWell".
  Node* well = &ui::AddImage(card, "BoostWell", "panel_inset", {0, -200}, {820, 330})->node();
  AddLocalizedLabel(well, "BoostersTitle", 1026, "Pick your boosts", {0, 120}, {600, 60},
                    {.size = 40, .color = theme::kRibbonDark, .bold = true});
  // On the line of the well's title: the well's centre at -200 plus the title's 120 gives the same
  // -80.
  RoundGlyphButton(card, "Info", "?", {350, -80});
  Node* boosters = ui::AddGroup(card, "Boosters", {0, -230}, {780, 220});
  // The order defines "Boost1" to "Boost3" and matches the rows of BuildBoostInfo; change both
  // together, or the guide will number the boosts differently.
  const char* icons[3] = {"boost_MulticolorCandy", "boost_Stripes", "boost_Marmalade"};
  for (int i = 0; i < 3; ++i) {
    // The centres come out at -250, 0 and 250; with discs 190 wide that leaves 60 between
    // neighbours.
    Node* boost = &ui::AddImage(boosters, "Boost" + std::to_string(i + 1), "circle",
                                {-250.f + i * 250.f, 0}, {190, 190}, Color::Rgba(255, 255, 255))
                       ->node();
    auto* toggle = boost->AddComponent<Toggle>();
    ui::AddImage(boost, "Icon", icons[i], {0, 0}, {150, 150})->set_preserve_aspect(true);
    Node* count =
        &ui::AddImage(boost, "Count", "circle", {64, -62}, {64, 64}, theme::kRedBottom)->node();
    ui::AddLabel(count, "Text", "0", {0, 1}, {64, 64}, {.size = 34, .bold = true});
    Node* check =
        &ui::AddImage(boost, "Check", "circle", {64, 62}, {64, 64}, theme::kGreenBottom)->node();
    ui::AddLabel(check, "Text", "✔", {0, 2}, {64, 64}, {.size = 40, .bold = true});
    // Ties the tick to the toggle's state, so that it marks a picked boost; the stock count in the
    // opposite corner is independent of it.
    toggle->set_checkmark(check);
  }
  MainButton(card, "Play", "button_green", 1004, "Play", {0, -480}, {520, 160});
  return Finish(menu);
}

namespace {

// The pause and settings menus share their switches and their card.
Node* SettingsLike(Node* parent, const char* name, int title, std::string title_text) {
  // Returns the menu unfinished: the caller adds its own buttons to the card "Image" and must then
  // call Finish, which hides the menu and makes it modal through the close button added here.
  Node* menu = MenuRoot(parent, name);
  Node* card = Card(menu, {0, 40}, {900, 980}, title, std::move(title_text));
  CloseButton(card);
  // Given in the menu's space: the card's centre is at y 40, so 300 here is 260 above the middle
  // of the card.
  Switch(menu, "Sound", "♪", 1018, "Sound", {-150, 300});
  Switch(menu, "Music", "♬", 1019, "Music", {150, 300});
  AddLocalizedButton(card, "Language", "button_blue", 1020, "Language", {0, -20}, {520, 130},
                     {.font_size = 48});
  return menu;
}

}  // namespace

Node* BuildMenuPause(Node* parent) {
  Node* menu = SettingsLike(parent, "MenuPause", 1015, "Paused");
  // SettingsLike returns the menu and not the card, so the card is fetched again by its name.
  Node* card = &menu->Get("Image");
  AddLocalizedButton(card, "Map", "button_yellow", 1021, "Map", {0, -170}, {520, 130},
                     {.font_size = 48});
  MainButton(card, "Play", "button_green", 1016, "Resume", {0, -340}, {520, 150});
  // The tutorial plays again from here.
  const Vec2 size = card->size();
  // The top left corner, opposite the close button: on the 900 by 980 card this is (-360, 380).
  RoundGlyphButton(card, "Tutorial", "?", {-size.x / 2 + 90, size.y / 2 - 110});
  return Finish(menu);
}

// Shares the layout of the pause menu, with "Rate" and "Quit" in the places that "Map" and "Play"
// have there.
Node* BuildSettings(Node* parent) {
  Node* menu = SettingsLike(parent, "Settings", 1017, "Settings");
  Node* card = &menu->Get("Image");
  AddLocalizedButton(card, "Rate", "button_yellow", 1046, "Rate us", {0, -170}, {520, 130},
                     {.font_size = 48});
  MainButton(card, "Quit", "button_red", 1053, "Quit game", {0, -340}, {520, 150});
  return Finish(menu);
}

Node* BuildBoostInfo(Node* parent) {
  Node* menu = MenuRoot(parent, "BoostInfo");
  // The level-start card's size and place: the guide covers it whole.
  Node* card = Card(menu, {0, 30}, {940, 1200}, 1182, "Boosts");
  CloseButton(card);
  struct Row {
    const char* icon;
    int number;
    const char* text;
  };
  // In the order of the boosts on the level-start card; the row index also gives the node names
  // "Boost1" to "Boost3".
  const Row rows[] = {
      {"boost_MulticolorCandy", 1183,
       "A multicolour piece on the board: swap it to clear one colour"},
      {"boost_Stripes", 1184, "A striped piece on the board: it clears a row or a column"},
      {"boost_Marmalade", 1185, "A wrapped piece on the board: it clears the cells around it"},
  };
  // Rows 200 high, 250 apart, at 290, 40 and -210. The last ends at -310, which leaves room for
  // the hint, whose top is at -405; a fourth row would run into it.
  for (int i = 0; i < 3; ++i) {
    Node* row =
        ui::AddGroup(card, "Boost" + std::to_string(i + 1), {0, 290.f - i * 250.f}, {840, 200});
    ui::AddImage(row, "Icon", rows[i].icon, {-330, 0}, {160, 160})->set_preserve_aspect(true);
    AddLocalizedLabel(row, "Text", rows[i].number, rows[i].text, {90, 0}, {620, 190}, kBody);
  }
  AddLocalizedLabel(card, "Hint", 1186, "Pick them before you play; each uses one from your stock",
                    {0, -460}, {820, 110}, kCaption);
  return Finish(menu);
}

// The short banner of a won level. Like PrePlay it has no button and is not modal.
Node* BuildPreComplete(Node* parent) {
  Node* menu = MenuRoot(parent, "PreComplete");
  Node* banner = StarBanner(menu);
  AddLocalizedLabel(banner, "Text", 1187, "Well done!", {0, 10}, {900, 120},
                    Lettering(80, theme::kTextLight, kTitleShadow));
  return Finish(menu, MenuAnimation::Kind::kBanner, "Banner");
}

Node* BuildMenuComplete(Node* parent) {
  Node* menu = MenuRoot(parent, "MenuComplete");
  // Added before the card, so the rays lie behind it, and only their outer parts show around its
  // edges.
  ui::AddImage(menu, "Rays", "rays", {0, 420}, {1400, 1400}, {1, 1, 1, 0.4f});
  Node* card = Card(menu, {0, 0}, {940, 1160}, 1010, "Level complete!");
  Stars(card, 380, /*filled=*/true);
  AddLocalizedLabel(card, "ScoreTitle", 1009, "Score", {0, 190}, {600, 60}, kCaption);
  // A plain label: the score is a bare number, with its title in the localised "ScoreTitle" above.
  ui::AddLabel(card, "Score", "0", {0, 115}, {700, 110},
               Lettering(92, theme::kRibbon, {0.45f, 0.15f, 0.02f, 0.7f}));
  Node* gold =
      AddLocalizedLabel(card, "GoldText", 145, "Congratulations  Gain{0}Gold Bricks", {0, -10},
                        {840, 70}, {.size = 40, .color = theme::kTextDark, .bold = true});
  gold->Require<LocalizedText>().set_args({"0"});
  ui::AddImage(card, "GoldGlow", "glow", {0, -120}, {260, 200},
               ui::WithAlpha(theme::kGoldLight, 0.8f));
  ui::AddImage(card, "GoldBar", "goldbar", {0, -115}, {170, 128});
  Node* account =
      &AddLocalizedButton(card, "Account", "button_round_purple", 1052, "Account", {-370, 470},
                          {120, 120},
                          {.font_size = 28, .text_color = theme::kTextDark, .shadow = {0, 0, 0, 0}})
           ->node();
  ui::AddImage(account, "Icon", "goldbar", {0, 4}, {84, 63});
  // The caption sits under the round button.
  account->Get("Text").set_local_position({0, -84, 0});
  // The icon was added after the caption; moving the caption to the end of the children draws it
  // last, over the icon.
  account->Get("Text").SetAsLastSibling();

  // The buttons are grouped, so their paths are "Image/Buttons/GetReward" and
  // "Image/Buttons/Next"; the second is repeated in the Finish call below and has to change with
  // it.
  Node* buttons = ui::AddGroup(card, "Buttons", {0, -360}, {860, 360});
  Button* reward = AddLocalizedButton(
      buttons, "GetReward", "levelrewardbutton", 1024, "Claim reward", {0, 70}, {600, 150},
      {.font_size = theme::kFontButton - 4, .shadow = {0.5f, 0.25f, 0.0f, 0.55f}});
  ui::AddImage(&reward->node(), "Image", "icon_video", {-215, 4}, {84, 84});
  // Moves the caption 40 to the right to balance the video icon on the left side of the button.
  reward->node().Get("Text").set_local_position({40, 4, 0});
  MainButton(buttons, "Next", "button_green", 1022, "Next", {0, -100}, {460, 140});
  // Left by going on to the next level.
  return Finish(menu, MenuAnimation::Kind::kPopIn, "Image", "Image/Buttons/Next");
}

Node* BuildMenuFailed(Node* parent) {
  Node* menu = MenuRoot(parent, "MenuFailed");
  Node* card = Card(menu, {0, 20}, {900, 1000}, 1011, "Level failed");
  CloseButton(card);
  ui::AddImage(card, "Heart", "heart", {0, 230}, {240, 240}, kGrayHeart);
  AddLocalizedLabel(card, "Reason", 1012, "Out of moves!", {0, 40}, {820, 90}, kReason);
  AddLocalizedLabel(card, "Text", 1044, "Don't give up, try again!", {0, -50}, {780, 70}, kBody);
  Node* buttons = ui::AddGroup(card, "Buttons", {0, -300}, {840, 160});
  // The node is named "Play" although its caption is "Map"; in MenuGameOver the button with this
  // caption is named "Map". Handlers find it by the node name, so go by that and not by the
  // caption.
  MainButton(buttons, "Play", "button_blue", 1021, "Map", {-200, 0}, {360, 140});
  MainButton(buttons, "Again", "button_green", 1023, "Retry", {200, 0}, {360, 140});
  return Finish(menu);
}

// The last chance before a level is lost, with one banner for running out of moves and one for an
// exploded bomb, both in the same place.
Node* BuildPreFailed(Node* parent) {
  Node* menu = MenuRoot(parent, "PreFailed");
  ui::AddImage(menu, "Light", "rays", {0, 300}, {1400, 1400}, {1, 1, 1, 0.35f});
  ContinueBanner(menu, "Banner", 1012, "Out of moves!", "boost_ExtraMoves");
  // Starts hidden because it covers the same spot as "Banner"; whoever shows the menu for a bomb
  // has to switch the two.
  ContinueBanner(menu, "BombBanner", 1014, "The bomb exploded!", "bomb")->SetActive(false);
  // The offer waits half-way for the player's choice.
  Finish(menu, MenuAnimation::Kind::kBanner, "Banner")
      ->Require<MenuAnimation>()
      .set_hold_at_pause_point(true);
  return menu;
}

// A smaller card than MenuGameOver, with a close button and a single "Resume"; the back key leaves
// it through "Close".
Node* BuildMenuPreGameOver(Node* parent) {
  Node* menu = MenuRoot(parent, "MenuPreGameOver");
  Node* card = Card(menu, {0, 20}, {880, 760}, 1025, "Game over");
  CloseButton(card);
  ui::AddImage(card, "Heart", "heart", {0, 130}, {220, 220}, kGrayHeart);
  AddLocalizedLabel(card, "Text", 1044, "Don't give up, try again!", {0, -70}, {760, 80}, kBody);
  MainButton(card, "Play", "button_green", 1016, "Resume", {0, -230}, {440, 140});
  return Finish(menu);
}

Node* BuildMenuGameOver(Node* parent) {
  Node* menu = MenuRoot(parent, "MenuGameOver");
  // Brings its own dimming, because BuildLevelMenus places this menu under "Canvas" while the
  // shared "DarkBackground" lies in "CanvasGlobal".
  ui::AddDim(menu);
  Node* card = Card(menu, {0, 20}, {900, 900}, 1025, "Game over");
  ui::AddImage(card, "Heart", "heart", {0, 190}, {240, 240}, kGrayHeart);
  AddLocalizedLabel(card, "Text", 1044, "Don't give up, try again!", {0, -10}, {780, 80}, kBody);
  Node* buttons = ui::AddGroup(card, "Buttons", {0, -240}, {840, 160});
  MainButton(buttons, "Map", "button_blue", 1021, "Map", {-200, 0}, {360, 140});
  MainButton(buttons, "Again", "button_green", 1023, "Retry", {200, 0}, {360, 140});
  // Left for the map.
  return Finish(menu, MenuAnimation::Kind::kPopIn, "Image", "Image/Buttons/Map");
}

// Tells the player that the board is being shuffled. It needs no answer, so it has no button and
// is not modal.
Node* BuildNoMoreMatches(Node* parent) {
  Node* menu = MenuRoot(parent, "NoMoreMatches");
  Node* banner = &ui::AddImage(menu, "Banner", "panel_header", {0, 0}, {1040, 280})->node();
  AddLocalizedLabel(banner, "Text", 1001, "No more matches!", {0, 30}, {960, 100},
                    Lettering(70, theme::kTextLight, kTitleShadow));
  AddLocalizedLabel(banner, "Sub", 1002, "Shuffling…", {0, -60}, {900, 60},
                    Lettering(40, theme::kGoldLight, kTitleShadow));
  return Finish(menu, MenuAnimation::Kind::kBanner, "Banner");
}

// One praise word, built in a group of its own size rather than as a full screen, since it only
// flashes over the board.
Node* BuildGratzWord(Node* parent, int index) {
  static const char* const kWords[4] = {"Great!", "Superb!", "Amazing!", "Fantastic!"};
  // Turns the 1-based index into 0..3 and clamps it: 0 gives the first word, 2 gives "Superb!", 7
  // gives the last. The clamped value also sets the node's name and the text number, 1027 to 1030,
  // so the three agree.
  const int i = index < 1 ? 0 : index > 4 ? 3 : index - 1;
  Node* word = ui::AddGroup(parent, "gratzWord" + std::to_string(i + 1), {0, 200}, {1000, 300});
  ui::AddImage(word, "Glow", "glow", {0, 0}, {900, 320}, ui::WithAlpha(theme::kGoldLight, 0.55f));
  AddLocalizedLabel(word, "Word", 1027 + i, kWords[i], {0, 0}, {1000, 200},
                    Lettering(128, theme::kTextGold, {0.6f, 0.15f, 0.35f, 0.85f}));
  return Finish(word, MenuAnimation::Kind::kWord, nullptr);
}

Node* BuildSettingsButton(Node* parent) {
  // Beside the map's Play button: the top corners hold the map's counters.
  Button* button =
      ui::AddButton(parent, "SettingsButton", "button_round_purple", "", {-430, -830}, {130, 130});
  // The picture takes no taps itself, so a tap on it reaches the button beneath.
  ui::AddImage(&button->node(), "Image", "icon_settings", {0, 4}, {80, 80})
      ->set_raycast_target(false);
  return &button->node();
}

// A canvas of its own on another draw layer, so it does not depend on the menus' canvas. It skips
// Finish and hides itself: it has no animation and no way out for the back key.
Node* BuildLoadingPanel() {
  Node* root = ui::CanvasRoot("LevelLoading", DrawLayer::kLink);
  ui::AddImage(root, "Background", "background", {0, 0}, {1080, 1920});
  ui::AddImage(root, "Glow", "glow", {0, 120}, {520, 520}, ui::WithAlpha(theme::kGoldLight, 0.5f));
  Image* ring = ui::AddImage(root, "Ring", "circle", {0, 120}, {220, 220}, theme::kGold);
  ring->set_fill_method(Image::FillMethod::kRadial360);
  ring->set_fill_origin(Image::FillOrigin::kTop);
  // Seven tenths of a turn leaves a visible gap in the ring. The "Inner" disc, 180 across on 220,
  // covers the middle and leaves a band 20 wide.
  ring->set_fill_amount(0.7f);
  ui::AddImage(root, "Inner", "circle", {0, 120}, {180, 180}, Color::Rgba(60, 50, 140));
  ui::AddImage(root, "Clock", "sandclock", {0, 120}, {80, 116});
  AddLocalizedLabel(root, "Text", 181, "Loading…", {0, -60}, {800, 90},
                    Lettering(56, theme::kTextLight));
  root->SetActive(false);
  return root;
}

// Opens the file-local helpers to menus built elsewhere. The card is named "Image" here, so a
// close button on it lies at the usual "Image/Close".
Node* MenuCard(Node* menu, Vec2 at, Vec2 size, int number, std::string title) {
  return Card(menu, at, size, number, std::move(title));
}
Button* MenuCloseButton(Node* card) { return CloseButton(card); }
Button* MenuMainButton(Node* parent, const char* name, const char* sprite, int number,
                       std::string caption, Vec2 at, Vec2 size) {
  return MainButton(parent, name, sprite, number, std::move(caption), at, size);
}
// The switch has no default, so a compiler can warn when a new kind is added; kReason, and a value
// outside the enum, end at the return below.
ui::LabelStyle MenuTextStyle(MenuText kind) {
  switch (kind) {
    case MenuText::kBody:
      return kBody;
    case MenuText::kCaption:
      return kCaption;
    case MenuText::kReason:
      break;
  }
  return kReason;
}
// The same colour as the glows in ContinueBanner and BuildMenuComplete, which spell it out
// themselves; change them together.
Color MenuGlowColor() { return ui::WithAlpha(theme::kGoldLight, 0.8f); }

// Call it once per world: it builds a new set of menus each time, and only "Canvas" is looked up
// before being made. The returned component belongs to the "CanvasGlobal" node and must not be
// used after that node is gone.
MenuReferences& BuildLevelMenus() {
  World& world = World::Current();
  Node* global = ui::CanvasRoot("CanvasGlobal", DrawLayer::kLevelMenus);
  // The order of the calls is the order of the children, and later ones draw over earlier ones:
  // the settings button and the dark background come first, so the menus lie on top of them.
  BuildSettingsButton(global);
  Node* tutorials = ui::AddGroup(global, "Tutorials", {0, 0}, {1080, 1920});
  tutorials->SetActive(false);
  Node* dark = &ui::AddDim(global, "DarkBackground")->node();
  dark->SetActive(false);
  Node* pre_play = BuildPrePlay(global);
  Node* no_more = BuildNoMoreMatches(global);
  // These get no role below; their names, "gratzWord1" to "gratzWord4", are the handle to them.
  for (int i = 1; i <= 4; ++i) BuildGratzWord(global, i);
  Node* play = BuildMenuPlay(global);
  Node* pause = BuildMenuPause(global);
  Node* settings = BuildSettings(global);
  Node* complete = BuildMenuComplete(global);
  Node* failed = BuildMenuFailed(global);
  Node* pre_failed = BuildPreFailed(global);
  Node* pre_game_over = BuildMenuPreGameOver(global);
  // Has to come after MenuPlay, whose card it covers.
  Node* boost_info = BuildBoostInfo(global);
  Node* pre_complete = BuildPreComplete(global);

  // The scene may already have this canvas, in which case the game over menu joins it; otherwise
  // one is made on the layer above the menus.
  Node* canvas = world.Find("Canvas");
  if (!canvas) canvas = ui::CanvasRoot("Canvas", DrawLayer::kOverMenus);
  Node* game_over = BuildMenuGameOver(canvas);
  Node* loading = BuildLoadingPanel();

  // The component sits on the canvas node, which stays active while the menus under it are hidden.
  // A new menu needs its role registered here to be found by role.
  auto* refs = global->AddComponent<MenuReferences>();
  refs->Register(MenuRole::kPrePlay, pre_play);
  refs->Register(MenuRole::kNoMoreMatches, no_more);
  refs->Register(MenuRole::kMenuPlay, play);
  refs->Register(MenuRole::kMenuPause, pause);
  refs->Register(MenuRole::kSettings, settings);
  refs->Register(MenuRole::kMenuComplete, complete);
  refs->Register(MenuRole::kMenuFailed, failed);
  refs->Register(MenuRole::kPreFailed, pre_failed);
  refs->Register(MenuRole::kMenuPreGameOver, pre_game_over);
  refs->Register(MenuRole::kMenuGameOver, game_over);
  refs->Register(MenuRole::kBoostInfo, boost_info);
  refs->Register(MenuRole::kPreComplete, pre_complete);
  refs->set_dark_background(dark);
  refs->set_tutorials(tutorials);
  refs->set_loading_panel(loading);
  return *refs;
}

}  // namespace tb
